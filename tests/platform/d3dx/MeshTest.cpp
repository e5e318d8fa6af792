/*
 * Exercises mesh creation, cloning to another vertex format, sorting faces by attribute and
 * computing normals, by writing into the locked buffers and reading results back. Fan supplies the
 * clone and sort tests with triangles whose vertices carry their own index in several fields, so a
 * misplaced vertex shows in the values. The normals test fills its own mesh.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3dx/Mesh.h"
#include "platform/gfx/D3D9Constants.h"

using namespace gfx;

namespace {

constexpr uint32_t kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;  // 36 bytes

// Must match kFvf byte for byte, in the order Direct3D lays the components out: 12 + 12 + 4 + 8 =
// 36.
struct Vertex {
    float position[3];
    float normal[3];
    uint32_t diffuse;
    float uv[2];
};

// Makes `faces` triangles around vertex 0, face f having corners 0, f + 1 and f + 2; `attributes`
// must hold one id per face.
std::unique_ptr<d3dx::Mesh> Fan(const uint32_t* attributes, uint32_t faces) {
    auto mesh = d3dx::Mesh::Create(faces, faces + 2, 0, kFvf);
    auto* v = reinterpret_cast<Vertex*>(mesh->LockVertexBuffer());
    for (uint32_t i = 0; i < faces + 2; ++i) v[i] = {{float(i), float(i % 2), 0}, {0, 0, 0}, 0xFF000000u | i, {0.5f, float(i)}};
    for (uint32_t f = 0; f < faces; ++f) {
        uint16_t* corner = mesh->LockIndexBuffer() + f * 3;
        corner[0] = 0;
        corner[1] = uint16_t(f + 1);
        corner[2] = uint16_t(f + 2);
    }
    std::memcpy(mesh->LockAttributeBuffer(), attributes, faces * 4);
    return mesh;
}

TEST(D3dxMesh, CreateRefusesWhatIndicesCannotAddress) {
    // 16-bit indices reach 65536 vertices; this asks for 65537.
    EXPECT_EQ(d3dx::Mesh::Create(1, 0x10001, 0, kFvf), nullptr);
    EXPECT_EQ(d3dx::Mesh::Create(1, 3, 0, D3DFVF_XYZRHW), nullptr);
    EXPECT_EQ(d3dx::Mesh::Create(1, 3, 0, kFvf)->GetNumBytesPerVertex(), 36u);
}

TEST(D3dxMesh, CloneKeepsSharedComponentsAndZeroesTheRest) {
    const uint32_t attributes[1] = {0};
    auto mesh = Fan(attributes, 1);
    auto clone = mesh->CloneMeshFVF(0, 0x252);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetNumBytesPerVertex(), 44u);
    // Vertex 2 of the clone: diffuse at byte 24, the first texture pair at 28 and the added pair
    // at 36, which brings the size to 44.
    const uint8_t* v = clone->LockVertexBuffer() + 2 * 44;
    float x, u, v1, u1;
    uint32_t diffuse;
    std::memcpy(&x, v, 4);
    std::memcpy(&diffuse, v + 24, 4);
    std::memcpy(&u, v + 28, 4);
    std::memcpy(&v1, v + 32, 4);
    std::memcpy(&u1, v + 36, 4);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(diffuse, 0xFF000002u);
    EXPECT_EQ(u, 0.5f);
    EXPECT_EQ(v1, 2.0f);
    EXPECT_EQ(u1, 0.0f);  // the second set is new
}

TEST(D3dxMesh, AttributeSortIsStableAndTablesTheRanges) {
    const uint32_t attributes[5] = {3, 1, 3, 1, 1};
    auto sorted = Fan(attributes, 5)->OptimizeAttributeSort();
    ASSERT_NE(sorted, nullptr);
    const uint16_t* i = sorted->LockIndexBuffer();
    // A fan face's second corner is its number plus one, so it tells which face landed where.
    const uint16_t expectedSecond[5] = {2, 4, 5, 1, 3};  // faces 1, 3, 4 then 0, 2
    for (int f = 0; f < 5; ++f) EXPECT_EQ(i[f * 3 + 1], expectedSecond[f]) << f;
    ASSERT_EQ(sorted->GetAttributeTable(nullptr, 0), 2u);
    d3dx::AttributeRange table[2];
    sorted->GetAttributeTable(table, 2);
    EXPECT_EQ(table[0].attribId, 1u);
    EXPECT_EQ(table[0].faceStart, 0u);
    EXPECT_EQ(table[0].faceCount, 3u);
    EXPECT_EQ(table[0].vertexStart, 0u);
    // The range runs from the lowest to the highest index used: faces 1, 3 and 4 span 0 to 6, and
    // vertex 1 counts though none of them uses it.
    EXPECT_EQ(table[0].vertexCount, 7u);
    EXPECT_EQ(table[1].attribId, 3u);
    EXPECT_EQ(table[1].faceStart, 3u);
    EXPECT_EQ(table[1].faceCount, 2u);
    EXPECT_EQ(table[1].vertexCount, 5u);
}

TEST(D3dxMesh, ComputeNormalsAveragesFaceNormals) {
    // Two triangles folded along x: one in the z = 0 plane, one in the y = 0 plane.
    auto mesh = d3dx::Mesh::Create(2, 4, 0, kFvf);
    // One coordinate is set per vertex; the others rely on Create handing out zeroed vertices.
    auto* v = reinterpret_cast<Vertex*>(mesh->LockVertexBuffer());
    v[0].position[0] = 0;
    v[1].position[0] = 1;
    v[2].position[1] = 1;
    v[3].position[2] = 1;
    const uint16_t indices[6] = {0, 2, 1, 0, 1, 3};
    std::memcpy(mesh->LockIndexBuffer(), indices, sizeof indices);
    ASSERT_TRUE(mesh->ComputeNormals());
    // (b - a) x (c - a): -z for the first face, -y for the second.
    EXPECT_NEAR(v[2].normal[2], -1.0f, 1e-6f);
    EXPECT_NEAR(v[3].normal[1], -1.0f, 1e-6f);
    // Vertex 0 is in both faces, so it gets their sum (0, -1, -1) normalised.
    EXPECT_NEAR(v[0].normal[1], -0.70710678f, 1e-6f);
    EXPECT_NEAR(v[0].normal[2], -0.70710678f, 1e-6f);
    EXPECT_FALSE(d3dx::Mesh::Create(1, 3, 0, D3DFVF_XYZ)->ComputeNormals());
}

}  // namespace
