#include "engine/render/SkyBox.h"

#include <gtest/gtest.h>

#include "engine/render/Frame.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshData.h"
#include "engine/render/ModelMgr.h"
#include "platform/gfx/D3D9Types.h"

namespace {

// Each face's four vertices lie on its plane, its normal points into the cube, and its
// material shows the image of the table.
TEST(SkyBox, FacesMapToTheirImagesAndPointInwards) {
    CModelMgr models(nullptr);
    CSkyBox* sky = models.CreateSkyBox("Sky");
    ASSERT_NE(sky, nullptr);
    const float h = 1000.0f * 1.1546666f * 0.5f;
    ASSERT_EQ(sky->GetMeshCount(), 1);
    CMesh* mesh = sky->GetMesh(0);
    EXPECT_STREQ(mesh->GetName(), "Mesh_SkyBox");
    EXPECT_STREQ(sky->GetRootFrame()->GetName(), "Frame_SkyBox");
    ASSERT_EQ(mesh->GetVertexCount(), 24u);
    ASSERT_EQ(mesh->GetIndexCount(), 36u);
    ASSERT_EQ(mesh->GetMaterialCount(), 6u);
    struct Face {
        int axis;
        float side;
        int image;
    } faces[6] = {{2, -1, 3}, {0, -1, 4}, {2, 1, 1}, {0, 1, 2}, {1, 1, 5}, {1, -1, 6}};
    const MeshVertex* v = mesh->GetVertices();
    const uint16_t* idx = mesh->GetIndices();
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(CSkyBox::kFaceImages[k], faces[k].image);
        for (int i = 4 * k; i < 4 * k + 4; ++i) {
            EXPECT_FLOAT_EQ(v[i].position[faces[k].axis], faces[k].side * h);
            EXPECT_FLOAT_EQ(v[i].normal[faces[k].axis], -faces[k].side);
            EXPECT_EQ(v[i].tex1[0], v[i].tex0[0]);
            EXPECT_EQ(v[i].diffuse, 0xFFFFFFFFu);
        }
        const uint16_t b = uint16_t(4 * k);
        const uint16_t expected[6] = {b, uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 1), uint16_t(b + 2),
                                      uint16_t(b + 3)};
        EXPECT_TRUE(std::equal(expected, expected + 6, idx + 6 * k));
    }
    // Face 0 (z = -h): its first vertex shows the image's top right corner.
    EXPECT_FLOAT_EQ(v[0].position[0], -h);
    EXPECT_FLOAT_EQ(v[0].tex0[0], 1.0f);
    EXPECT_FLOAT_EQ(v[0].tex0[1], 0.0f);
    // The top face's first vertex (-h, h, h) shows (0, 1).
    EXPECT_FLOAT_EQ(v[16].position[2], h);
    EXPECT_FLOAT_EQ(v[16].tex0[1], 1.0f);

    const uint8_t colour[4] = {0x33, 0x66, 0x99, 0xFF};  // blue, green, red, alpha
    sky->SetColor(colour);
    gfx::D3DMATERIAL9 m;
    mesh->GetFirstMaterial()->GetMaterial(&m);
    EXPECT_FLOAT_EQ(m.Emissive.r, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(m.Emissive.g, 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(m.Emissive.b, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(m.Emissive.a, 1.0f);
    sky->Release();
}

}  // namespace
