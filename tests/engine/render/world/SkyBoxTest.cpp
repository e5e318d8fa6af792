#include "engine/render/SkyBox.h"

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/Frame.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshData.h"
#include "engine/render/ModelMgr.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/D3D9Types.h"
#include "platform/gfx/Device.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/support/TempFolder.h"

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

// The sky drawn through a render context, under a camera of the context's.
class SkyBoxDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolder(folder.Path());
        ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc()));
    }
    void TearDown() override {
        if (sky) sky->Release();
        platform::SetProgramFolder({});
    }
    // A camera the manager keeps and releases.
    CCamera* PlaceCamera(const CVector3& eye, const CVector3& target, float far) {
        CCamera* camera = f.context->GetCameraMgr()->CreateCamera();
        camera->SetPerspective(60, 1, far, 0);
        camera->LookAt(&eye, &target, nullptr);
        camera->Update();
        f.context->GetCameraMgr()->SetCamera(camera);
        return camera;
    }

    CTempFolder folder;
    ContextFixture f;
    CSkyBox* sky = nullptr;
};

// The sky is drawn with a far plane of its own; the camera and the device's projection are
// the camera's own again afterwards, for the terrain and units drawn next.
TEST_F(SkyBoxDrawTest, SkyBoxGivesTheCameraItsFarPlaneBack) {
    CCamera* camera = PlaceCamera(CVector3(0, 5, -20), CVector3(0, 5, 0), 5000.0f);
    sky = f.context->GetModelMgr()->CreateSkyBox("Data\\Sky");
    ASSERT_NE(sky, nullptr);
    CMatrix expected;
    camera->GetProjection(&expected);
    for (int frame = 0; frame < 2; ++frame) {
        sky->Draw();
        EXPECT_EQ(camera->GetFar(), 5000.0f);
        gfx::D3DMATRIX projection{};
        ASSERT_EQ(f.context->GetDevice()->GetTransform(gfx::D3DTS_PROJECTION, &projection), gfx::D3D_OK);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(projection.m[r][c], expected.Get(r + 1, c + 1)) << r << c;
    }
}

// In a fogged world the sky is drawn without fog, as made; its meshes' own fog switch is what
// the drawing follows.
TEST_F(SkyBoxDrawTest, SkyIsDrawnWithoutFogInAFoggedWorld) {
    PlaceCamera(CVector3(0, 5, -20), CVector3(0, 5, 0), 5000.0f);
    f.context->SetFogEnable(true);
    sky = f.context->GetModelMgr()->CreateSkyBox("Data\\Sky");
    ASSERT_NE(sky, nullptr);
    struct Case {
        const char* name;
        int fog;  // -1: as made
        uint32_t drawn;
    } cases[] = {{"as made", -1, 0}, {"fog switched on", 1, 1}, {"fog switched off again", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fog >= 0) sky->SetFog(c.fog == 1, -1);
        sky->Draw();
        uint32_t fog = 7;
        ASSERT_EQ(f.context->GetDevice()->GetRenderState(gfx::D3DRS_FOGENABLE, &fog), gfx::D3D_OK);
        EXPECT_EQ(fog, c.drawn);
    }
}

}  // namespace
