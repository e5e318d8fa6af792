/*
 * Builds small meshes on a render context and compares what CMesh makes of them with values worked
 * out by hand: buffer bytes, bounds, normals, material order, LOD links, ray hits, lit colours and
 * device state. Each test starts from a fixture whose context is initialised first. Meshes go
 * through Keep, which hands their reference to a list that is released once the test body ends.
 * The device is read back after drawing, so the checks cover what reached it as well as what the
 * mesh stores. Lights are not in that list, so a test that creates them releases them itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "MeshFixture.h"
#include "engine/render/Light.h"
#include "engine/render/LightMgr.h"
#include "platform/d3dx/Mesh.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/VertexBuffer.h"

using namespace gfx;

namespace {

class MeshTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(f.Initialize(ContextFixture::GameDesc())); }
    // Runs before the fixture's members are destroyed, so the context in f still exists while the
    // meshes are released.
    void TearDown() override {
        for (CMesh* mesh : meshes) mesh->Release();
    }
    // Takes over the reference that creation gave. Keep a mesh once only, because each entry in
    // the list costs one Release.
    CMesh* Keep(CMesh* mesh) {
        meshes.push_back(mesh);
        return mesh;
    }
    // Makes four vertices and two triangles in the plane z = 0, with corners one unit from the
    // axes and normals along -z. Many expected numbers below rest on these values.
    CMesh* Square(uint32_t kinds = CMesh::BASIC_VERTEX) {
        std::vector<MeshVertex> v;
        std::vector<uint16_t> i;
        SquareInto(&v, &i, 1.0f, 0.0f);
        return Keep(MakeMesh(f.context.get(), v, i, kinds));
    }
    CMesh* Bare() { return Keep(new CMesh(f.context.get())); }
    CY3DVisualContext* Context() { return f.context.get(); }
    uint32_t RenderState(uint32_t state) {
        uint32_t value = 0;
        Context()->GetDevice()->GetRenderState(state, &value);
        return value;
    }

    ContextFixture f;
    std::vector<CMesh*> meshes;
};

// The size is the bytes of one vertex over all its streams, while the stride covers the main
// stream alone.
struct KindCase {
    uint32_t kinds;
    uint32_t size;
    uint32_t stride;
};

TEST_F(MeshTest, VertexKindSizes) {
    // Kinds are bits and their sizes add up: 5 is 1 + 4, so 44 + 24 = 68. The stride comes from a
    // single main kind, where 1 goes before 2 and 2 before 16: 18 is 2 + 16 and gives 60. Kinds 4
    // and 8 live in streams of their own, so alone they have a main stride of 0.
    for (const KindCase& c : {KindCase{1, 44, 44}, KindCase{2, 60, 60}, KindCase{16, 32, 32}, KindCase{5, 68, 44},
                              KindCase{3, 104, 44}, KindCase{18, 92, 60}, KindCase{8, 36, 0}, KindCase{4, 24, 0}}) {
        EXPECT_EQ(CMesh::VertexSizeOf(c.kinds), c.size) << c.kinds;
        EXPECT_EQ(CMesh::MainStride(c.kinds), c.stride) << c.kinds;
    }
}

TEST_F(MeshTest, MorphTargetAddsAStreamAndTheMorphFlag) {
    CMesh* mesh = Square();
    std::vector<MeshVertex> v;
    std::vector<uint16_t> i;
    SquareInto(&v, &i, 2.0f, 5.0f);
    CMesh* target = Keep(MakeMesh(Context(), v, i));
    // Leaves three vertices against the square's four. A morph target must match the mesh vertex
    // for vertex, so this one is refused.
    v.pop_back();
    CMesh* shorter = Keep(MakeMesh(Context(), v, {0, 1, 2}));
    EXPECT_FALSE(mesh->SetMorphTarget(shorter));
    ASSERT_TRUE(mesh->SetMorphTarget(target));
    EXPECT_EQ(mesh->GetVertexKinds(), CMesh::BASIC_VERTEX | CMesh::MORPH_VERTEX);
    EXPECT_EQ(mesh->GetVertexSize(), 68u);
    // The vertices take 4 x 68 = 272 bytes, the six 16-bit indices 12, and a constant 252 comes on
    // top: 536 in all.
    EXPECT_EQ(mesh->GetMemorySize(), 4u * 68 + 6 * 2 + 252);
    EXPECT_EQ(mesh->GetShaderKey()->morph, 1);
    ASSERT_NE(mesh->GetMorphBuffer(), nullptr);
    EXPECT_EQ(mesh->GetMorphBuffer()->GetLength(), 4u * 24);
    EXPECT_EQ(mesh->GetMorphVertices()[1].position[0], 2.0f);
    // The bounds take in the morph positions.
    CVector3 high;
    mesh->GetBoxMax(&high);
    // The square itself lies at z = 0 and reaches only x = 1, so 5 and 2 can come from the morph
    // target alone.
    EXPECT_EQ(high.z, 5.0f);
    EXPECT_EQ(high.x, 2.0f);
}

TEST_F(MeshTest, BoneAndFieldBuffersHoldTheirLayouts) {
    CMesh* bone = Square(CMesh::BONE_VERTEX);
    BoneWeight weights[4] = {};
    // One weight entry per vertex. The entries change nothing in the vertex buffer until
    // UpdateBuffer writes them out.
    bone->GetMeshData()->boneWeights.assign(weights, weights + 4);
    bone->GetMeshData()->boneWeights[2] = {0.25f, 0.75f, {1, 2, 3, 4}};
    ASSERT_TRUE(bone->UpdateBuffer());
    ASSERT_EQ(bone->GetMainBuffer()->GetLength(), 4u * 60);
    EXPECT_EQ(bone->GetMainBuffer()->GetFVF(), CMesh::kBoneFvf);
    // Start of the third vertex at 60 bytes each. Its fields are read with memcpy because the
    // buffer is plain bytes: position at 0, second weight at 16, bone indices at 20, normal z at
    // 32, the indices again at 36 and the colour at 40.
    const uint8_t* v2 = bone->GetMainBuffer()->GetData() + 2 * 60;
    float x, w1, nz;
    uint32_t first, second, diffuse;
    std::memcpy(&x, v2, 4);
    std::memcpy(&w1, v2 + 16, 4);
    std::memcpy(&first, v2 + 20, 4);
    std::memcpy(&nz, v2 + 32, 4);
    std::memcpy(&second, v2 + 36, 4);
    std::memcpy(&diffuse, v2 + 40, 4);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(w1, 0.75f);
    // The index bytes 1, 2, 3, 4 read as one little-endian word. The same four must stand in both
    // places.
    EXPECT_EQ(first, 0x04030201u);
    EXPECT_EQ(second, 0x04030201u);
    EXPECT_EQ(nz, -1.0f);
    EXPECT_EQ(diffuse, 0xFFFFFFFFu);

    CMesh* field = Square(CMesh::FIELD_VERTEX | CMesh::BUMP_VERTEX);
    ASSERT_EQ(field->GetMainBuffer()->GetLength(), 4u * 32);
    float u;
    // Skips one 32-byte vertex to reach the second, whose colour is at 12 and texture u at 16.
    // There is no normal between position and colour in this layout.
    std::memcpy(&diffuse, field->GetMainBuffer()->GetData() + 32 + 12, 4);
    std::memcpy(&u, field->GetMainBuffer()->GetData() + 32 + 16, 4);
    EXPECT_EQ(diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(u, 1.0f);
    ASSERT_NE(field->GetBumpBuffer(), nullptr);
    // The bump data has its own buffer of 36 bytes per vertex, so the main buffer checked above
    // stays at 32.
    EXPECT_EQ(field->GetBumpBuffer()->GetLength(), 4u * 36);
    EXPECT_EQ(field->GetIndexBuffer()->GetLength(), 12u);
}

TEST_F(MeshTest, BoundsAndTheEmptyMesh) {
    CMesh* empty = Bare();
    empty->CalcBounds();
    // Starts at 9 so that the zeros checked below must have been written by the getters.
    CVector3 low(9, 9, 9), centre(9, 9, 9);
    empty->GetBoxMin(&low);
    empty->GetCenter(&centre);
    EXPECT_EQ(low.x, 0.0f);
    EXPECT_EQ(centre.z, 0.0f);
    EXPECT_EQ(empty->GetRadius(), 0.0f);

    // The box runs from (-1, -2, 2) to (3, 4, 8), which puts its centre at (1, 1, 5).
    std::vector<MeshVertex> v = {Vertex(-1, 0, 2), Vertex(3, 4, 2), Vertex(0, -2, 8)};
    CMesh* mesh = Keep(MakeMesh(Context(), v, {0, 1, 2}));
    mesh->GetCenter(&centre);
    EXPECT_EQ(centre.x, 1.0f);
    EXPECT_EQ(centre.y, 1.0f);
    EXPECT_EQ(centre.z, 5.0f);
    // The radius is the mean of the three half extents: (2 + 3 + 3) / 3 = 16 / 6, about 2.67. It
    // is not the distance to the farthest vertex.
    EXPECT_FLOAT_EQ(mesh->GetRadius(), (4 + 6 + 6) * 0.16666667f);
}

TEST_F(MeshTest, ComputeNormalsWeighsByCornerAngle) {
    // Two faces of a cube corner at the origin: the shared vertices point between them.
    std::vector<MeshVertex> v = {Vertex(0, 0, 0), Vertex(0, 1, 0), Vertex(1, 0, 0), Vertex(0, 0, 1)};
    CMesh* mesh = Keep(MakeMesh(Context(), v, {0, 1, 2, 0, 3, 1}));
    mesh->ComputeNormals();
    const MeshVertex* out = mesh->GetVertices();
    EXPECT_NEAR(out[2].normal[2], -1.0f, 1e-6f);  // only in the z = 0 face
    EXPECT_NEAR(out[3].normal[0], -1.0f, 1e-6f);  // only in the x = 0 face
    // The corner at the origin is a right angle in both faces, so (0, 0, -1) and (-1, 0, 0) weigh
    // the same and their sum is normalised to -0.7071 on x and z.
    EXPECT_NEAR(out[0].normal[0], -0.70710678f, 1e-5f);
    EXPECT_NEAR(out[0].normal[2], -0.70710678f, 1e-5f);
    EXPECT_NEAR(out[1].normal[1], 0.0f, 1e-6f);
}

TEST_F(MeshTest, GenerateMeshSortsFacesAndPrunesUnusedMaterials) {
    // Position, normal and one texture pair make 12 + 12 + 8 = 32 bytes, or eight floats, which is
    // the step used to fill in x below.
    std::unique_ptr<d3dx::Mesh> source = d3dx::Mesh::Create(4, 4, 0, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    ASSERT_NE(source, nullptr);
    float* xyz = reinterpret_cast<float*>(source->LockVertexBuffer());
    for (int i = 0; i < 4; ++i) xyz[i * 8] = float(i);  // x of each 32-byte vertex
    const uint16_t indices[12] = {0, 1, 2, 1, 2, 3, 2, 3, 0, 3, 0, 1};
    std::memcpy(source->LockIndexBuffer(), indices, sizeof indices);
    // One attribute per face: faces 1 and 3 use material 0, faces 0 and 2 use material 2. No face
    // uses material 1, so it must go.
    const uint32_t attributes[4] = {2, 0, 2, 0};
    std::memcpy(source->LockAttributeBuffer(), attributes, sizeof attributes);
    CMesh* mesh = Bare();
    D3DMATERIAL9 colours[3] = {};
    XMaterial materials[3];
    for (int i = 0; i < 3; ++i) {
        // Gives each material its own red, 0, 0.25 and 0.5, so the survivors can be told apart
        // once their positions have changed.
        colours[i].Diffuse = {float(i) / 4, 0, 0, 1};
        materials[i] = {&colours[i], nullptr};
    }
    mesh->LoadMaterials(3, materials, "");
    std::unique_ptr<d3dx::Mesh> out;
    ASSERT_TRUE(mesh->GenerateMesh(source.get(), nullptr, &out));
    ASSERT_EQ(mesh->GetMaterialCount(), 2u);
    CMaterial* first = mesh->GetFirstMaterial();
    CMaterial* second = static_cast<CMaterial*>(first->GetNext());
    EXPECT_EQ(first->GetMaterialPointer()->Diffuse.r, 0.0f);
    EXPECT_EQ(first->GetMaterialPointer()->Ambient.r, 0.0f);
    EXPECT_EQ(second->GetMaterialPointer()->Ambient.r, 0.5f);  // ambient takes the diffuse colour
    EXPECT_EQ(first->GetStartIndex(), 0u);
    EXPECT_EQ(first->GetPrimitiveCount(), 2u);
    // The first group has two faces of three indices, so the second starts at index 6.
    EXPECT_EQ(second->GetStartIndex(), 6u);
    EXPECT_EQ(second->GetPrimitiveCount(), 2u);
    EXPECT_EQ(out->GetFVF(), CMesh::kBasicFvf);
    // Faces of attribute 0 first, each group in its old order.
    EXPECT_EQ(out->LockIndexBuffer()[0], 1);
    // The sorted face order is 1, 3, 0, 2. Index 3 therefore begins old face 3, which is {3, 0,
    // 1}, and index 6 begins old face 0.
    EXPECT_EQ(out->LockIndexBuffer()[3], 3);
    EXPECT_EQ(out->LockIndexBuffer()[6], 0);

    // BuildFromMesh takes the counts the loader set.
    mesh->SetVertexKinds(CMesh::BASIC_VERTEX);
    // Only the sizes matter here: four vertices and twelve indices, all zero. The checks after
    // BuildFromMesh find the source's values in their place.
    mesh->SetVertices(std::vector<MeshVertex>(4), std::vector<uint16_t>(12));
    ASSERT_TRUE(mesh->BuildFromMesh(out.get()));
    EXPECT_EQ(mesh->GetVertices()[3].position[0], 3.0f);
    EXPECT_EQ(mesh->GetIndices()[0], 1);
    CVector3 high;
    mesh->GetBoxMax(&high);
    EXPECT_EQ(high.x, 3.0f);
}

TEST_F(MeshTest, LodChainKeepsKeysAscending) {
    CMesh* head = Bare();
    CMesh* levels[4] = {Bare(), Bare(), Bare(), Bare()};
    // Key 0 belongs to the head itself, so no level can be added under it and FindLod(0) returns
    // the head.
    EXPECT_FALSE(head->AddLod(0, levels[0]));
    EXPECT_EQ(head->GetLodCount(), 1u);
    EXPECT_EQ(head->FindLod(0), head);
    // Added in the order 20, 10, 30, so the levels must be put in at the front, in the middle and
    // at the end to come out ascending.
    EXPECT_TRUE(head->AddLod(20, levels[0]));
    EXPECT_TRUE(head->AddLod(10, levels[1]));
    EXPECT_TRUE(head->AddLod(30, levels[2]));
    EXPECT_EQ(head->GetLodCount(), 4u);
    EXPECT_EQ(head->GetNextLod(), levels[1]);
    EXPECT_EQ(levels[1]->GetNextLod(), levels[0]);
    EXPECT_EQ(levels[0]->GetNextLod(), levels[2]);
    // One reference is held by the fixture's list and one by the chain. Replacing the level below
    // gives back the chain's.
    EXPECT_EQ(levels[0]->GetRefCount(), 2);
    // The same key replaces the level and keeps the order.
    EXPECT_TRUE(head->AddLod(20, levels[3]));
    EXPECT_EQ(levels[0]->GetRefCount(), 1);
    EXPECT_EQ(levels[1]->GetNextLod(), levels[3]);
    EXPECT_EQ(levels[3]->GetNextLod(), levels[2]);
    EXPECT_EQ(head->FindLod(30), levels[2]);
    EXPECT_EQ(head->FindLod(20), levels[3]);
    // The key must match exactly; there is no fallback to the nearest level.
    EXPECT_EQ(head->FindLod(25), nullptr);
    EXPECT_TRUE(head->RemoveLod(10));
    EXPECT_FALSE(head->RemoveLod(10));
    EXPECT_EQ(head->GetNextLod(), levels[3]);
    EXPECT_EQ(head->GetLodCount(), 3u);
}

// Keys 1 and 3 linked; a level of the chain given again is not linked a second time: the chain
// stays as it was (a level under its own key counts as added), while a new mesh beside it joins.
TEST_F(MeshTest, LodChainTakesNoLevelItAlreadyHolds) {
    const struct {
        const char* name;
        int32_t key;
        // Used as an index into given[], except for 3, which picks the variable three.
        int given;  // 0 the head, 1 and 3 its levels, 2 a new mesh
        bool added;
        std::vector<int32_t> keys;  // along the chain after the head
    } cases[] = {
        {"a level under its own key", 1, 1, true, {1, 3}},
        {"a level before itself", 2, 1, false, {1, 3}},
        {"a level past its successor", 4, 1, false, {1, 3}},
        {"the last level before its predecessor", 1, 3, false, {1, 3}},
        {"the head", 1, 0, false, {1, 3}},
        {"a new mesh between them", 2, 2, true, {1, 2, 3}},
        {"a new mesh in a level's place", 3, 2, true, {1, 3}},
    };
    for (const auto& c : cases) {
        CMesh* head = Bare();
        // The levels are held by the chain alone, as the model loader leaves them.
        CMesh* one = new CMesh(Context());
        CMesh* three = new CMesh(Context());
        head->AddLod(1, one);
        head->AddLod(3, three);
        // With these releases the chain holds the last reference. An AddLod that dropped a level
        // before linking it again would destroy the mesh it was handed.
        one->Release();
        three->Release();
        CMesh* given[3] = {head, one, Bare()};
        CMesh* mesh = c.given == 3 ? three : given[c.given];
        EXPECT_EQ(head->AddLod(c.key, mesh), c.added) << c.name;
        std::vector<int32_t> keys;
        // Stops after four keys, one more than the longest chain expected, so that a chain linked
        // into a ring fails the comparison and does not loop for ever.
        for (CMesh* level = head->GetNextLod(); level && keys.size() < 4; level = level->GetNextLod())
            keys.push_back(level->GetLodKey());
        EXPECT_EQ(keys, c.keys) << c.name;
    }
}

struct HitCase {
    const char* name;
    CVector3 a, b, c, origin, direction;
    bool hit;
};

TEST_F(MeshTest, IntersectTriangleCases) {
    CMesh* mesh = Bare();
    // A hit means that the whole line through the origin meets the triangle, edges included. The
    // triangle at z = -5 is met at t = -5 and still counts, so a caller that wants only what lies
    // ahead must look at t. The outside case with the negative normal crosses the plane at x = 5,
    // past the triangle's largest x of 4.
    const HitCase cases[] = {
        {"through the middle", {0, 0, 5}, {0, 4, 5}, {4, 0, 5}, {1, 1, 0}, {0, 0, 1}, true},
        {"beside it", {0, 0, 5}, {0, 4, 5}, {4, 0, 5}, {3, 3, 0}, {0, 0, 1}, false},
        {"on an edge", {0, 0, 5}, {0, 4, 5}, {4, 0, 5}, {2, 2, 0}, {0, 0, 1}, true},
        {"behind the origin", {0, 0, -5}, {0, 4, -5}, {4, 0, -5}, {1, 1, 0}, {0, 0, 1}, true},
        // The normal's largest component is negative: a signed choice of axis gives a hit here.
        {"negative normal, outside", {0, 0, 0}, {4, 0, 0}, {0, -4, 1}, {5, -5, -10}, {0, 0.1f, 1}, false},
        {"negative normal, inside", {0, 0, 0}, {4, 0, 0}, {0, -4, 1}, {1, -2, -10}, {0, 0.1f, 1}, true},
    };
    for (const HitCase& c : cases) {
        CVector3 point;
        float t = 0;
        EXPECT_EQ(mesh->IntersectTriangle(&c.origin, &c.direction, &c.a, &c.b, &c.c, &point, &t), c.hit) << c.name;
    }
    // The direction runs parallel to the plane z = 5, so there is no crossing. The sevens show
    // that the point and t are set to zero on this miss.
    CVector3 a(0, 0, 5), b(0, 4, 5), c(4, 0, 5), origin(0, 0, 0), along(1, 0, 0), point(7, 7, 7);
    float t = 7;
    EXPECT_FALSE(mesh->IntersectTriangle(&origin, &along, &a, &b, &c, &point, &t));
    EXPECT_EQ(point.x, 0.0f);
    EXPECT_EQ(t, 0.0f);
    CVector3 down(0, 0, 1);
    // Passes b and c the other way round from the first cases, so the facing of the triangle does
    // not decide the hit. The line goes exactly through corner a, which counts too.
    ASSERT_TRUE(mesh->IntersectTriangle(&origin, &down, &a, &c, &b, &point, &t));
    EXPECT_EQ(t, 5.0f);
}

TEST_F(MeshTest, CollisionCopiesPositionsAndFaces) {
    CMesh* mesh = Square();
    CMesh* other = Bare();
    EXPECT_FALSE(other->BuildCollision(nullptr));
    ASSERT_TRUE(other->BuildCollision(mesh));
    EXPECT_EQ(other->GetCollisionVertexCount(), 4u);
    EXPECT_EQ(other->GetCollisionFaceCount(), 2u);
    EXPECT_EQ(other->GetCollisionVertices()[2].y, -1.0f);
    // The faces are a flat list of three indices each, so entry 5 is the last corner of the second
    // face.
    EXPECT_EQ(other->GetCollisionFaces()[5], 3);
}

TEST_F(MeshTest, SoftwareLightingWithFloorAndNoLights) {
    LightMgr* lights = Context()->GetLightMgr();
    lights->SetShadeFloor(0.5f);
    CMesh* mesh = Square();
    CMatrix world;
    world.Identity();
    mesh->ApplySoftwareLighting(world);
    // The floor scales the colour of a light. With no light there is nothing to scale, and the
    // vertex turns black with full alpha.
    EXPECT_EQ(mesh->GetVertices()[0].diffuse, 0xFF000000u);

    CLight* facing = lights->CreateLight(3);
    CLight* away = lights->CreateLight(3);
    // A direction is the way the light travels, so +z meets a face whose normal points to -z.
    CVector3 into(0, 0, 1), outOf(0, 0, -1);
    facing->SetDirection(&into);  // shines on the -z face
    away->SetDirection(&outOf);
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 0.5f, 1};
    facing->SetDiffuse(red);
    away->SetDiffuse(blue);
    facing->SetEnable(1);
    away->SetEnable(1);
    mesh->ApplySoftwareLighting(world);
    // Red at full strength; blue faces away and gets the floor: 0.5 x 0.5 x 255 = 63.
    EXPECT_EQ(mesh->GetVertices()[0].diffuse, 0xFFFF003Fu);
    const uint8_t* built = mesh->GetMainBuffer()->GetData();
    uint32_t diffuse;
    // The colour follows position and normal in the basic vertex, at 12 + 12 = 24.
    std::memcpy(&diffuse, built + 24, 4);
    EXPECT_EQ(diffuse, 0xFFFF003Fu);  // the buffers were rebuilt
    // The world turn is taken back out of the light direction: turned half round, the face
    // looks away from the red light.
    world.RotationY(32768);
    mesh->ApplySoftwareLighting(world);
    // Red now falls to the floor: 0.5 x 255 = 127.5, cut to 127 or 0x7F. The mask leaves out blue,
    // which changes as well because its light now meets the face.
    EXPECT_EQ(mesh->GetVertices()[0].diffuse & 0xFF0000u, 0x7F0000u);
    lights->ReleaseLight(facing);
    lights->ReleaseLight(away);
}

// The normal is given to every vertex of a square; the colour is the one expected at the first
// vertex, as alpha, red, green, blue.
struct LitNormalCase {
    float normal[3];
    uint32_t diffuse;
};

// Each channel is light x strength truncated to a byte, at most 255; a normal that gives no
// number (NaN from the file, or infinity times zero) leaves the vertex unlit.
TEST_F(MeshTest, SoftwareLightingOfEveryNormal) {
    LightMgr* lights = Context()->GetLightMgr();
    lights->SetShadeFloor(0.5f);
    CLight* light = lights->CreateLight(3);
    CVector3 into(0, 0, 1);
    light->SetDirection(&into);
    const float colour[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    light->SetDiffuse(colour);
    light->SetEnable(1);
    // The expected result for these is black and not the floor colour 0xFF7F3F1F, so a comparison
    // that quietly turns NaN into the floor would fail here.
    const float nan = std::nanf(""), inf = INFINITY;
    // Facing the light, green is 0.5 x 255 = 127 (7F) and blue 0.25 x 255 = 63 (3F). The floor
    // halves each channel before the cut, so blue becomes 31 (1F). At length 4 even blue reaches 4
    // x 0.25 x 255 = 255.
    const LitNormalCase cases[] = {
        {{0, 0, -1}, 0xFFFF7F3Fu},    // facing the light
        {{0, 0, 1}, 0xFF7F3F1Fu},     // facing away: the floor
        {{0, 0, -4}, 0xFFFFFFFFu},    // longer than 1: every channel at most 255
        {{nan, 0, -1}, 0xFF000000u},
        {{inf, 0, -1}, 0xFF000000u},  // inf x 0 in the dot product
        {{0, 0, -inf}, 0xFF000000u},  // inf x 0 against the empty light slots
    };
    CMatrix world;
    world.Identity();
    for (const LitNormalCase& c : cases) {
        std::vector<MeshVertex> v;
        std::vector<uint16_t> i;
        SquareInto(&v, &i, 1.0f, 0.0f);
        for (MeshVertex& vertex : v) std::copy(c.normal, c.normal + 3, vertex.normal);
        CMesh* mesh = Keep(MakeMesh(Context(), v, i));
        mesh->ApplySoftwareLighting(world);
        EXPECT_EQ(mesh->GetVertices()[0].diffuse, c.diffuse) << c.normal[0] << " " << c.normal[2];
    }
    lights->ReleaseLight(light);
}

TEST_F(MeshTest, DrawSetsLightsFogAndSubsets) {
    LightMgr* lights = Context()->GetLightMgr();
    CLight* made[3];
    for (CLight*& light : made) {
        light = lights->CreateLight(3);
        light->SetEnable(1);
    }
    // Leaves the first and third lights on. They must fill device slots 0 and 1 without a gap,
    // which the loop over four slots checks.
    made[1]->SetEnable(0);
    lights->SetAmbient(0x404040);
    CMesh* mesh = Square();
    // The mesh asks for fog while the context has it off, and the context wins: the device state
    // stays 0 until fog is enabled there for the later draw.
    mesh->GetShaderKey()->fog = 1;
    Context()->SetFogEnable(false);
    // Sets a value other than 0 beforehand, so that a Draw that wrote this state without need
    // would show.
    Context()->GetDevice()->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
    uint32_t before = Context()->GetTriangleCount();
    CMatrix world;
    world.Identity();
    world.Translation(1, 2, 3);
    mesh->Draw(world);
    EXPECT_EQ(Context()->GetTriangleCount(), before + 2);
    int32_t enabled = -1;
    Device* device = Context()->GetDevice();
    for (uint32_t i = 0; i < 4; ++i) {
        device->GetLightEnable(i, &enabled);
        EXPECT_EQ(enabled, i < 2 ? 1 : 0) << i;
    }
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), 1u);
    EXPECT_EQ(RenderState(D3DRS_AMBIENT), 0x404040u);
    EXPECT_EQ(RenderState(D3DRS_FOGENABLE), 0u);
    uint32_t fvf = 0, index = 0;
    device->GetFVF(&fvf);
    EXPECT_EQ(fvf, CMesh::kBasicFvf);
    D3DMATRIX transform;
    device->GetTransform(D3DTS_WORLD, &transform);
    EXPECT_EQ(transform.m[3][1], 2.0f);
    device->GetTextureStageState(0, D3DTSS_TEXCOORDINDEX, &index);
    EXPECT_EQ(index, 1u);  // untouched without a texture offset

    // A morph stream beside the main one keeps the main kind's FVF.
    Context()->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    std::vector<MeshVertex> v;
    std::vector<uint16_t> i;
    SquareInto(&v, &i, 1.0f, 0.0f);
    // The context was just given another format, so the check passes only if Draw sets the mesh's
    // own again.
    Keep(MakeMesh(Context(), v, i, CMesh::BASIC_VERTEX | CMesh::MORPH_VERTEX))->Draw(world);
    device->GetFVF(&fvf);
    EXPECT_EQ(fvf, CMesh::kBasicFvf);

    Context()->SetFogEnable(true);
    mesh->GetShaderKey()->lighting = 0;
    mesh->GetFirstMaterial()->SetTextureOffset(0.5f, 0);
    mesh->Draw(world);
    EXPECT_EQ(RenderState(D3DRS_FOGENABLE), 1u);
    EXPECT_EQ(RenderState(D3DRS_LIGHTING), 0u);
    device->GetTextureStageState(0, D3DTSS_TEXCOORDINDEX, &index);
    EXPECT_EQ(index, 0u);
    device->GetTransform(D3DTS_TEXTURE0, &transform);
    // Direct3D takes a two-part texture coordinate as (u, v, 1), so the offset sits in the third
    // row, while the world translation above sits in the fourth.
    EXPECT_EQ(transform.m[2][0], 0.5f);
    for (CLight* light : made) lights->ReleaseLight(light);
}

TEST_F(MeshTest, MeshWithoutMaterialsDrawsNothingAndSilhouetteRestoresColours) {
    CMesh* bare = Bare();
    uint32_t before = Context()->GetTriangleCount();
    CMatrix world;
    world.Identity();
    bare->Draw(world);
    EXPECT_EQ(Context()->GetTriangleCount(), before);

    CMesh* mesh = Square();
    D3DMATERIAL9 colours = *mesh->GetFirstMaterial()->GetMaterialPointer();
    colours.Diffuse = {0.5f, 0.25f, 1, 1};
    mesh->GetFirstMaterial()->SetMaterial(colours);
    // Puts the real colours on the device first, so the black read back after the silhouette must
    // have been sent by it.
    mesh->Draw(world);
    mesh->DrawSilhouette(world);
    D3DMATERIAL9 sent;
    Context()->GetDevice()->GetMaterial(&sent);
    EXPECT_EQ(sent.Diffuse.r, 0.0f);
    EXPECT_EQ(sent.Emissive.a, 1.0f);
    // The silhouette's black goes to the device only; the material keeps its own 0.5.
    EXPECT_EQ(mesh->GetFirstMaterial()->GetMaterialPointer()->Diffuse.r, 0.5f);
    mesh->Draw(world);  // the real colours go out again
    Context()->GetDevice()->GetMaterial(&sent);
    EXPECT_EQ(sent.Diffuse.r, 0.5f);
}

TEST_F(MeshTest, MaterialValueByIndexOrAll) {
    CMesh* mesh = Square();
    CMaterial* second = new CMaterial(Context());
    mesh->AddMaterial(second);
    mesh->SetMaterialValue(3, 7, 1);
    EXPECT_EQ(second->GetValueTable()[3], 7u);
    EXPECT_EQ(mesh->GetFirstMaterial()->GetValueTable()[3], 255u);
    // Two materials have indices 0 and 1. The value 2 equals their count and so means all of them,
    // while 1 above touched the second alone and left 255 in the first.
    mesh->SetMaterialValue(4, 9, 2);
    EXPECT_EQ(mesh->GetFirstMaterial()->GetValueTable()[4], 9u);
    EXPECT_EQ(second->GetValueTable()[4], 9u);
    mesh->SetMaterialValue(256, 1, -1);  // beyond the table: ignored
}

}  // namespace
