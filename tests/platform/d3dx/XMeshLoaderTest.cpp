// Meshes of .X files as the skinned-mesh loader gives them: vertices split where a position
// meets several normals, the material buffer, the skin over the split vertices, and the
// indexed, blended mesh made from them.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3dx/XMeshLoader.h"
#include "platform/gfx/D3D9Constants.h"
#include "tests/platform/d3dx/Corpora.h"

using namespace d3dx;

namespace {

// The fixture's mesh: a quad facing -z and a pentagon facing +z that shares three of its
// corners, a two-bone skin, all faces of material 1.
XMesh FixtureMesh() {
    XFileScene scene;
    std::string file = corpora::ReadBytes(std::filesystem::path(GM_TEST_DATA_DIR) / "xfiles" / "cube.x");
    EXPECT_TRUE(ReadXFile(file.data(), file.size(), &scene));
    return scene.frames.at(0).children.at(0).meshes.at(0);
}

template <typename T>
T At(const Mesh& mesh, uint32_t vertex, uint32_t offset) {
    T value;
    std::memcpy(&value, const_cast<Mesh&>(mesh).LockVertexBuffer() + vertex * mesh.GetNumBytesPerVertex() + offset,
                sizeof value);
    return value;
}

}  // namespace

TEST(XMeshLoader, VerticesSplitWhereAPositionMeetsAnotherNormal) {
    LoadedXMesh out;
    ASSERT_TRUE(LoadSkinMeshFromX(FixtureMesh(), 0x110, &out));
    const Mesh& mesh = *out.mesh;
    EXPECT_EQ(mesh.GetFVF(), gfx::D3DFVF_XYZ | gfx::D3DFVF_NORMAL | gfx::D3DFVF_DIFFUSE | gfx::D3DFVF_TEX1);
    EXPECT_EQ(mesh.GetOptions(), 0x110u);
    // Positions 3, 2 and 0 of the pentagon were first met with the quad's normal: copies 6, 7, 8.
    ASSERT_EQ(mesh.GetNumVertices(), 9u);
    ASSERT_EQ(mesh.GetNumFaces(), 5u);
    const uint16_t expected[5][3] = {{0, 1, 2}, {0, 2, 3}, {6, 7, 4}, {6, 4, 5}, {6, 5, 8}};
    for (uint32_t f = 0; f < 5; ++f) {
        for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(const_cast<Mesh&>(mesh).LockIndexBuffer()[f * 3 + c], expected[f][c]) << f;
        EXPECT_EQ(const_cast<Mesh&>(mesh).LockAttributeBuffer()[f], 1u);
    }
    struct VertexCase {
        uint32_t vertex;
        float x, y, normalZ;
        uint32_t colour;
        float u;
    } cases[] = {{3, 0, 1, -1, 0xFFFFFFFF, 0},   {6, 0, 1, 1, 0xFFFFFFFF, 0}, {1, 1, 0, -1, 0xFF00FF00, 1},
                 {4, 0.5f, 2, 1, 0x800000FF, 0.5f}, {8, 0, 0, 1, 0xFFFFFFFF, 0}};
    for (const VertexCase& c : cases) {
        SCOPED_TRACE(c.vertex);
        EXPECT_EQ(At<float>(mesh, c.vertex, 0), c.x);
        EXPECT_EQ(At<float>(mesh, c.vertex, 4), c.y);
        EXPECT_EQ(At<float>(mesh, c.vertex, 20), c.normalZ);
        EXPECT_EQ(At<uint32_t>(mesh, c.vertex, 24), c.colour);
        EXPECT_EQ(At<float>(mesh, c.vertex, 28), c.u);
    }
    ASSERT_EQ(out.materials.size(), 2u);
    EXPECT_EQ(out.materials[0].textureFile, "tex\\red.bmp");
    // The copies carry the skin weights of their positions.
    ASSERT_EQ(out.skin->BoneCount(), 2u);
    ASSERT_EQ(out.skin->Influences(7).size(), 2u);
    EXPECT_EQ(out.skin->Influences(7)[0].bone, 0u);
    EXPECT_EQ(out.skin->Influences(8).at(0).bone, 0u);
    EXPECT_EQ(out.skin->Influences(6).size(), 0u);
}

TEST(XMeshLoader, PlainMeshesAndMeshesItRefuses) {
    XMesh triangle;
    triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangle.triangles = {{0, 1, 2}};
    triangle.triangleFaces = {0};
    LoadedXMesh out;
    ASSERT_TRUE(LoadSkinMeshFromX(triangle, 0, &out));
    EXPECT_EQ(out.mesh->GetFVF(), gfx::D3DFVF_XYZ);
    EXPECT_EQ(out.mesh->GetNumVertices(), 3u);
    ASSERT_EQ(out.materials.size(), 1u);  // no material list: one white material
    EXPECT_EQ(out.materials[0].diffuse.g, 1.0f);
    EXPECT_EQ(out.skin->BoneCount(), 0u);

    XMesh empty;
    EXPECT_FALSE(LoadSkinMeshFromX(empty, 0, &out));
    EXPECT_EQ(out.mesh, nullptr);
    XMesh huge = triangle;
    huge.positions.resize(0x10001);
    huge.triangles = {{0, 1, 0x10000}};
    EXPECT_FALSE(LoadSkinMeshFromX(huge, 0, &out));
}

TEST(XMeshLoader, IndexedBlendedMeshCarriesWeightsAndPaletteSlots) {
    LoadedXMesh loaded;
    ASSERT_TRUE(LoadSkinMeshFromX(FixtureMesh(), 0, &loaded));
    IndexedBlendedMesh out;
    ASSERT_TRUE(loaded.skin->ConvertToIndexedBlendedMesh(*loaded.mesh, 0, 2, &out));
    const Mesh& mesh = *out.mesh;
    EXPECT_EQ(mesh.GetFVF(), 0x115Au);  // XYZB3 | LASTBETA_UBYTE4 | NORMAL | DIFFUSE | TEX1
    EXPECT_EQ(out.maxVertexInfluences, 2u);
    ASSERT_EQ(out.combinations.size(), 1u);
    EXPECT_EQ(out.combinations[0].attribute, 1u);
    ASSERT_EQ(mesh.GetNumFaces(), 5u);
    for (uint32_t f = 0; f < 5; ++f) EXPECT_EQ(const_cast<Mesh&>(mesh).LockAttributeBuffer()[f], 0u);
    // Vertices come in the order the faces first use them, each with its position and normal.
    const uint32_t sources[9] = {0, 1, 2, 3, 6, 7, 4, 5, 8};
    ASSERT_EQ(mesh.GetNumVertices(), 9u);
    for (uint32_t v = 0; v < 9; ++v) {
        EXPECT_EQ(At<float>(mesh, v, 4), At<float>(*loaded.mesh, sources[v], 4)) << v;
        EXPECT_EQ(At<float>(mesh, v, 32), At<float>(*loaded.mesh, sources[v], 20)) << v;
    }
    // Vertex 2 (half Body, half Arm) blends both bones.
    uint8_t slots[4];
    std::memcpy(slots, const_cast<Mesh&>(mesh).LockVertexBuffer() + 2 * mesh.GetNumBytesPerVertex() + 20, 4);
    EXPECT_EQ(out.combinations[0].bones[slots[0]], 0u);
    EXPECT_EQ(out.combinations[0].bones[slots[1]], 1u);
    EXPECT_FLOAT_EQ(At<float>(mesh, 2, 12), 0.5f);
    EXPECT_FLOAT_EQ(At<float>(mesh, 2, 16), 0.5f);

    EXPECT_FALSE(loaded.skin->ConvertToIndexedBlendedMesh(*loaded.mesh, 0, 1, &out));
    EXPECT_EQ(out.mesh, nullptr);
    std::unique_ptr<Mesh> other = Mesh::Create(1, 3, 0, gfx::D3DFVF_XYZ);
    EXPECT_FALSE(loaded.skin->ConvertToIndexedBlendedMesh(*other, 0, 2, &out));
}
