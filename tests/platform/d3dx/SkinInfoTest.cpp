// Skin information of .X meshes: influences per vertex and the indexed, blended conversion.
#include <gtest/gtest.h>

#include "platform/d3dx/SkinInfo.h"
#include "tests/platform/d3dx/Corpora.h"

using namespace d3dx;

namespace {

// A strip of triangles over vertices 0..n+1, each vertex moved by the bones given.
XMesh Strip(const std::vector<std::vector<BoneInfluence>>& vertexBones, std::vector<uint32_t> materials = {}) {
    XMesh mesh;
    mesh.positions.resize(vertexBones.size());
    for (uint32_t i = 0; i + 2 < vertexBones.size(); ++i) mesh.triangles.push_back({i, i + 1, i + 2});
    mesh.triangleMaterials = std::move(materials);
    uint32_t bones = 0;
    for (const auto& list : vertexBones)
        for (const BoneInfluence& b : list) bones = std::max(bones, b.bone + 1);
    mesh.skinWeights.resize(bones);
    for (uint32_t b = 0; b < bones; ++b) mesh.skinWeights[b].boneName = "bone" + std::to_string(b);
    for (uint32_t v = 0; v < vertexBones.size(); ++v)
        for (const BoneInfluence& b : vertexBones[v]) {
            mesh.skinWeights[b.bone].vertices.push_back(v);
            mesh.skinWeights[b.bone].weights.push_back(b.weight);
        }
    return mesh;
}

}  // namespace

TEST(SkinInfo, FixtureBonesAndInfluences) {
    XFileScene scene;
    std::string file = corpora::ReadBytes(std::filesystem::path(GM_TEST_DATA_DIR) / "xfiles" / "cube.x");
    ASSERT_TRUE(ReadXFile(file.data(), file.size(), &scene));
    SkinInfo skin(scene.frames.at(0).children.at(0).meshes.at(0));
    ASSERT_EQ(skin.BoneCount(), 2u);
    EXPECT_EQ(skin.BoneName(1), "Arm");
    EXPECT_EQ(skin.BoneOffsetMatrix(1).m[3][2], -3.0f);
    EXPECT_EQ(skin.MaxVertexInfluences(), 2u);
    // Vertex 2: equal weights, the lower bone first.
    ASSERT_EQ(skin.Influences(2).size(), 2u);
    EXPECT_EQ(skin.Influences(2)[0].bone, 0u);
    EXPECT_EQ(skin.Influences(5)[0].bone, 1u);
    EXPECT_TRUE(skin.Influences(3).empty());

    BlendedMesh out;
    ASSERT_TRUE(skin.ConvertToIndexedBlended(2, &out));
    ASSERT_EQ(out.combinations.size(), 1u);
    EXPECT_EQ(out.combinations[0].attribute, 1u);
    EXPECT_EQ(out.combinations[0].faceCount, 5u);
    EXPECT_EQ(out.combinations[0].vertexCount, 6u);
    // A face with both bones cannot fit a palette of one.
    EXPECT_FALSE(skin.ConvertToIndexedBlended(1, &out));
    EXPECT_TRUE(out.combinations.empty());
}

TEST(SkinInfo, StrongestThreeBonesKeptAndScaled) {
    XMesh mesh = Strip({{{0, 0.1f}, {1, 0.4f}, {2, 0.2f}, {3, 0.3f}}, {{1, 2.0f}, {1, 2.0f}}, {{2, -1.0f}}});
    SkinInfo skin(mesh);
    EXPECT_EQ(skin.MaxVertexInfluences(), 4u);
    ASSERT_EQ(skin.Influences(1).size(), 1u);  // the same bone twice: summed
    EXPECT_FLOAT_EQ(skin.Influences(1)[0].weight, 4.0f);
    EXPECT_TRUE(skin.Influences(2).empty());  // negative weight left out

    BlendedMesh out;
    ASSERT_TRUE(skin.ConvertToIndexedBlended(4, &out));
    EXPECT_EQ(out.maxVertexInfluences, 3u);
    ASSERT_EQ(out.sourceVertex, (std::vector<uint32_t>{0, 1, 2}));
    const auto& bones = out.combinations.at(0).bones;
    auto boneAt = [&](uint32_t vertex, int i) { return bones.at(out.paletteIndices[vertex][i]); };
    // Bones 1, 3, 2 (0.4, 0.3, 0.2 of 0.9); the third weight is implicit.
    EXPECT_EQ(boneAt(0, 0), 1u);
    EXPECT_EQ(boneAt(0, 1), 3u);
    EXPECT_EQ(boneAt(0, 2), 2u);
    EXPECT_NEAR(out.weights[0][0], 0.4f / 0.9f, 1e-6);
    EXPECT_NEAR(out.weights[0][1], 0.3f / 0.9f, 1e-6);
    EXPECT_FLOAT_EQ(out.weights[1][0], 1.0f);
    EXPECT_FLOAT_EQ(out.weights[2][0], 0.0f);  // no bones: all on slot 0
    EXPECT_EQ(out.paletteIndices[2][2], 0u);
}

TEST(SkinInfo, PalettesSplitFacesAndCopySharedVertices) {
    // Four triangles over six vertices; each vertex has its own bone.
    XMesh mesh = Strip({{{0, 1}}, {{1, 1}}, {{2, 1}}, {{3, 1}}, {{4, 1}}, {{5, 1}}});
    BlendedMesh out;
    ASSERT_TRUE(SkinInfo(mesh).ConvertToIndexedBlended(4, &out));
    // Faces 0 and 1 use bones 0-3; face 2 adds 4, so a new part starts.
    ASSERT_EQ(out.combinations.size(), 2u);
    EXPECT_EQ(out.combinations[0].faceCount, 2u);
    EXPECT_EQ(out.combinations[0].bones, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(out.combinations[1].faceStart, 2u);
    EXPECT_EQ(out.combinations[1].bones, (std::vector<uint32_t>{2, 3, 4, 5}));
    // Vertices 2 and 3 appear in both parts, so they are copied.
    EXPECT_EQ(out.sourceVertex, (std::vector<uint32_t>{0, 1, 2, 3, 2, 3, 4, 5}));
    EXPECT_EQ(out.combinations[1].vertexStart, 4u);
    EXPECT_EQ(out.combinations[1].vertexCount, 4u);
    EXPECT_EQ(out.triangles[2], (std::array<uint32_t, 3>{4, 5, 6}));
    // A palette larger than the bones fills with unused entries.
    ASSERT_TRUE(SkinInfo(mesh).ConvertToIndexedBlended(8, &out));
    ASSERT_EQ(out.combinations.size(), 1u);
    EXPECT_EQ(out.combinations[0].bones[6], kUnusedPaletteEntry);
    EXPECT_FALSE(SkinInfo(mesh).ConvertToIndexedBlended(0, &out));
    EXPECT_FALSE(SkinInfo(mesh).ConvertToIndexedBlended(257, &out));
}

TEST(SkinInfo, FacesGroupedByMaterial) {
    XMesh mesh = Strip({{{0, 1}}, {{0, 1}}, {{0, 1}}, {{0, 1}}, {{0, 1}}}, {1, 0, 1});
    BlendedMesh out;
    ASSERT_TRUE(SkinInfo(mesh).ConvertToIndexedBlended(2, &out));
    ASSERT_EQ(out.combinations.size(), 2u);
    EXPECT_EQ(out.combinations[0].attribute, 0u);
    EXPECT_EQ(out.combinations[0].faceCount, 1u);
    EXPECT_EQ(out.combinations[1].attribute, 1u);
    EXPECT_EQ(out.combinations[1].faceCount, 2u);
    EXPECT_EQ(out.triangles[0], (std::array<uint32_t, 3>{0, 1, 2}));  // face 1: vertices 1, 2, 3
    EXPECT_EQ(out.sourceVertex[0], 1u);
}
