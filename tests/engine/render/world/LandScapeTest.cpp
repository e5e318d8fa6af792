/*
 * Builds terrains from height images made in memory and checks the draw tree, collision tree,
 * patch meshes, height queries and segment hits against numbers worked out from the same samples.
 * The fixture writes an image into a temporary program folder, and its model manager loads it back
 * through the ordinary file path. A terrain that loads belongs to the test until its Release at
 * the end. Tile naming needs neither file nor terrain and is tested without the fixture.
 */
#include "engine/render/LandScape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "engine/render/Mesh.h"
#include "engine/render/MeshData.h"
#include "engine/render/ModelMgr.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace {

// A height image whose sample at file row fr, column c comes from the function.
template <class Sample>
std::string HeightImage(int side, Sample sample) {
    // Two bytes per sample, so side 256 gives 131072 bytes; the file has no header, and a loader
    // has only its length to tell the side from.
    std::string bytes(size_t(side) * side * 2, '\0');
    for (int fr = 0; fr < side; ++fr)
        for (int c = 0; c < side; ++c) {
            uint16_t s = sample(fr, c);
            // Low byte first: sample 0x1234 is stored as 34 12.
            bytes[(size_t(fr) * side + c) * 2] = char(s & 0xFF);
            bytes[(size_t(fr) * side + c) * 2 + 1] = char(s >> 8);
        }
    return bytes;
}

class LandScapeTest : public ::testing::Test {
protected:
    // The program folder is global state, so TearDown clears it again and no later test looks into
    // a deleted folder.
    void SetUp() override { platform::SetProgramFolder(folder.Path()); }
    void TearDown() override { platform::SetProgramFolder({}); }

    // With the default scale of 65536 one sample step is one unit of height, so sample 1000 stands
    // at 1000.0. Returns null when the image is rejected; otherwise the caller releases the
    // terrain.
    CLandScape* Create(const std::string& bytes, float heightScale = 65536.0f) {
        LandScapeDesc desc;
        folder.Write("Landscape/Heightmap.raw", bytes);
        // Differs from the written name in its separator and in the case of one letter, so each
        // load here also relies on the path lookup accepting both.
        std::strncpy(desc.heightMap, "Landscape\\heightmap.raw", sizeof desc.heightMap - 1);
        std::strncpy(desc.tilePrefix, "T", sizeof desc.tilePrefix - 1);
        desc.heightScale = heightScale;
        return models.CreateLandScape(desc);
    }

    // Declared before the manager so that it is destroyed after it.
    CTempFolder folder;
    // No render context: the terrains here are built and queried on the CPU alone.
    CModelMgr models{nullptr};
};

// Every patch is drawn by exactly one leaf and every 2 x 2-cell block has exactly one
// collision leaf, whatever the allowed size (768 samples make nodes of odd size).
TEST_F(LandScapeTest, TreesCoverEveryPatchAndBlockForEveryAllowedSize) {
    for (int side : {256, 512, 768, 1024}) {
        SCOPED_TRACE(side);
        CLandScape* land = Create(HeightImage(side, [](int fr, int c) { return uint16_t(fr * 7 + c); }));
        ASSERT_NE(land, nullptr);
        // A patch is 64 cells of 4 units, 256 units wide. Side 768 gives p = 12, 144 meshes and an
        // extent of 3072.
        const int p = side / 64;
        EXPECT_EQ(land->GetPatchCount(), p);
        EXPECT_EQ(land->GetMeshCount(), p * p);
        EXPECT_EQ(land->GetSamplesX(), side);
        EXPECT_FLOAT_EQ(land->GetSizeX(), float(p) * 256.0f);

        // A multiset keeps duplicates, so a patch drawn by two leaves shows up in the counts below
        // instead of merging into one entry.
        std::multiset<int> patches;
        for (const CTreeFrame& node : land->GetDrawTree())
            if (node.patchIndex >= 0) {
                patches.insert(node.patchIndex);
                EXPECT_EQ(node.mesh, land->GetMesh(node.patchIndex));
            }
        ASSERT_EQ(patches.size(), size_t(p * p));
        for (int i = 0; i < p * p; ++i) EXPECT_EQ(patches.count(i), 1u) << i;
        const CTreeFrame& root = land->GetDrawTree().front();
        EXPECT_FLOAT_EQ(root.boxMax.x, float(p) * 256.0f);
        EXPECT_FLOAT_EQ(root.boxMax.z, float(p) * 256.0f);

        // Keyed by the low corner of each leaf: if two leaves covered the same block, the set
        // would end up smaller than the leaf count.
        std::set<std::pair<float, float>> blocks;
        size_t leaves = 0;
        // A negative child index means no child, and only a node lacking all four counts as a
        // leaf.
        for (const CLandNode& node : land->GetCollisionTree())
            if (node.children[0] < 0 && node.children[1] < 0 && node.children[2] < 0 && node.children[3] < 0) {
                ++leaves;
                blocks.insert({node.boxMin.x, node.boxMin.z});
                EXPECT_FLOAT_EQ(node.boxMax.x - node.boxMin.x, 8.0f);
            }
        // One leaf per 2 x 2 cells, each 8 units wide: side 256 gives 128 * 128 = 16384.
        EXPECT_EQ(leaves, size_t(side / 2) * (side / 2));
        EXPECT_EQ(blocks.size(), leaves);
        const CLandNode& top = land->GetCollisionTree().front();
        EXPECT_FLOAT_EQ(top.boxMax.x, 4.0f * float(side));
        EXPECT_FLOAT_EQ(top.boxMax.z, 4.0f * float(side));
        land->Release();
    }
}

TEST_F(LandScapeTest, RejectsMissingFilesAndSizesThatAreNotAllowed) {
    // 600000 bytes are 300000 samples, which lies between 512 * 512 = 262144 and 768 * 768 =
    // 589824 and is no allowed square.
    EXPECT_EQ(Create(std::string(600000, '\1')), nullptr);
    EXPECT_EQ(Create(std::string()), nullptr);
    // One byte short of a 256 x 256 image.
    EXPECT_EQ(Create(std::string(131071, '\1')), nullptr);
    LandScapeDesc desc;
    std::strncpy(desc.heightMap, "Landscape\\none.raw", sizeof desc.heightMap - 1);
    EXPECT_EQ(models.CreateLandScape(desc), nullptr);
    // A failed load must leave nothing linked in the manager's list.
    EXPECT_EQ(models.GetHead(), nullptr);
}

// Grid row k is file row side - k; the first file row, row 0 and the far edge are 0.
TEST_F(LandScapeTest, PatchVerticesFollowTheFileRowsFromTheFarEdge) {
    const int side = 256;
    // The sample encodes its own position, so a flipped row or shifted column gives a different
    // height. The largest, 1000 + 25500 + 255 = 26755, fits in 16 bits.
    CLandScape* land = Create(HeightImage(side, [](int fr, int c) { return uint16_t(1000 + fr * 100 + c); }), 65536.0f);
    ASSERT_NE(land, nullptr);
    struct Case {
        int column, row;
        float height;
    } cases[] = {
        {0, 0, 0.0f},                           // grid row 0
        {5, 1, 1000 + 255 * 100 + 5},           // the file's last row
        {70, 64, 1000 + 192 * 100 + 70},        // a vertex shared by patch rows
        {255, 255, 1000 + 1 * 100 + 255},       // the file's second row
        {100, 256, 0.0f},                       // grid row side
        {256, 10, 0.0f},                        // grid column side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        // Column or row 256 would give patch 4, which does not exist; the clamp reads it as the
        // last vertex, local index 64, of patch 3.
        int px = std::min(c.column / 64, 3), pz = std::min(c.row / 64, 3);
        CMesh* mesh = land->GetMesh(pz * 4 + px);
        // Patches have 65 vertices a side because neighbours repeat their shared edge. Column 70,
        // row 64 is in mesh 1 * 4 + 1 = 5, at vertex 0 * 65 + 6 = 6.
        const MeshVertex& v = mesh->GetVertices()[(c.row - pz * 64) * 65 + c.column - px * 64];
        EXPECT_FLOAT_EQ(v.position[0], 4.0f * float(c.column));
        EXPECT_FLOAT_EQ(v.position[2], 4.0f * float(c.row));
        EXPECT_FLOAT_EQ(v.position[1], c.height);
    }
    CMesh* first = land->GetMesh(0);
    // 65 * 65 vertices, and 64 * 64 cells with two triangles of three indices each.
    EXPECT_EQ(first->GetVertexCount(), 4225u);
    EXPECT_EQ(first->GetIndexCount(), 24576u);
    const uint16_t* idx = first->GetIndices();
    // Both triangles share the edge from vertex 1 to vertex 65. The height queries must split
    // cells along this same diagonal, or objects would float above or sink into the drawn ground.
    const uint16_t cell[6] = {65, 1, 0, 66, 1, 65};
    EXPECT_TRUE(std::equal(cell, cell + 6, idx));
    EXPECT_STREQ(first->GetName(), "HightField_00_0_0");
    // Mesh 6 is column 2 of row 1 in a grid four patches wide; the name gives the column first.
    EXPECT_STREQ(land->GetMesh(6)->GetName(), "HightField_00_2_1");
    // Vertex 4224 is the patch's far corner: the first texture's v is 0 there, at the far edge.
    // The second texture's u reaches 16 across one patch.
    EXPECT_FLOAT_EQ(first->GetVertices()[65 * 64 + 64].tex0[1], 0.0f);
    EXPECT_FLOAT_EQ(first->GetVertices()[64].tex1[0], 16.0f);
    land->Release();
}

TEST_F(LandScapeTest, HeightsAndNormalsOnTheSurface) {
    const int side = 256;
    // Height rises by 2 per unit of x (8 per sample) and is flat along z, away from the edges.
    CLandScape* land = Create(HeightImage(side, [](int, int c) { return uint16_t(c * 8); }), 65536.0f);
    ASSERT_NE(land, nullptr);
    // x = 40 is column 10, whose sample is 80; x = 41 adds a quarter of the 8-unit step to the
    // next column.
    EXPECT_FLOAT_EQ(land->GetHeightAt(40.0f, 40.0f, nullptr), 80.0f);
    EXPECT_FLOAT_EQ(land->GetHeightAt(41.0f, 42.5f, nullptr), 82.0f);
    CVector3 n;
    land->GetHeightAt(300.5f, 500.5f, &n);
    const float len = std::sqrt(5.0f);
    // A slope of 2 along x gives the normal (-2, 1, 0), divided by its length, the square root of
    // 5.
    EXPECT_NEAR(n.x, -2.0f / len, 1e-5f);
    EXPECT_NEAR(n.y, 1.0f / len, 1e-5f);
    EXPECT_NEAR(n.z, 0.0f, 1e-5f);
    CVector3 n1, n2;
    float top = 0.0f;
    land->GetCellNormals(300.5f, 500.5f, &n1, &n2, &top);
    EXPECT_NEAR(n1.y, 1.0f / len, 1e-5f);
    EXPECT_NEAR(n2.x, -2.0f / len, 1e-5f);
    // x = 300.5 lies in the cell from 300 to 304, and the result is the height of its higher edge,
    // 608.
    EXPECT_FLOAT_EQ(top, 2.0f * 304.0f);
    // Outside the terrain.
    n = CVector3(7, 7, 7);
    EXPECT_EQ(land->GetHeightAt(-1.0f, 10.0f, &n), 0.0f);
    // The far edge itself, x = 1024, already counts as outside. Outside, the height is 0 and the
    // caller's normal keeps its old value, here 7.
    EXPECT_EQ(land->GetHeightAt(4.0f * side, 10.0f, &n), 0.0f);
    EXPECT_EQ(n.x, 7.0f);
    EXPECT_EQ(land->GetHeight(side, 0), 0.0f);
    EXPECT_EQ(land->GetHeight(-1, 3), 0.0f);
    // Cell 10 reports 88, the height at its column 11 edge, not the 80 of vertex 10.
    EXPECT_FLOAT_EQ(land->GetHeight(10, 10), 2.0f * 44.0f);
    land->Release();
}

// At a cell centre the surface is the mean of the corners on the (c + 1, r)-(c, r + 1) diagonal.
TEST_F(LandScapeTest, CellCentreLiesOnTheDiagonal) {
    // The remainder keeps samples within 16 bits: 255 * 31 + 255 * 255 = 72930 would overflow.
    CLandScape* land = Create(HeightImage(256, [](int fr, int c) { return uint16_t((fr * 31 + c * c) % 4096); }));
    ASSERT_NE(land, nullptr);
    for (auto [c, r] : {std::pair{3, 5}, std::pair{64, 64}, std::pair{200, 130}}) {
        // Reads all corners from the patch that holds (c, r), where c + 1 and r + 1 reach at most
        // local index 64. The init-captures are there because a lambda cannot capture structured
        // bindings before C++20.
        auto vertex = [&, c = c, r = r](int cc, int rr) {
            int px = std::min(c / 64, 3), pz = std::min(r / 64, 3);
            return land->GetMesh(pz * 4 + px)->GetVertices()[(rr - pz * 64) * 65 + cc - px * 64].position[1];
        };
        float h10 = vertex(c + 1, r);
        float h01 = vertex(c, r + 1);
        EXPECT_NEAR(land->GetHeightAt(4.0f * c + 2.0f, 4.0f * r + 2.0f, nullptr), (h10 + h01) / 2, 1e-2f);
        EXPECT_NEAR(land->GetHeightAt(4.0f * c, 4.0f * r, nullptr), vertex(c, r), 1e-2f);
    }
    land->Release();
}

TEST_F(LandScapeTest, SegmentStraightDownHitsTheGround) {
    CLandScape* land = Create(HeightImage(768, [](int, int) { return uint16_t(1000); }), 65536.0f);
    ASSERT_NE(land, nullptr);
    // 1030 and 2050 lie just past the patch borders at 1024 and 2048, so the search has to descend
    // into the right neighbour.
    for (auto [x, z] : {std::pair{100.0f, 100.0f}, std::pair{2900.0f, 1700.0f}, std::pair{1030.0f, 2050.0f}}) {
        CVector3 start(x, 5000.0f, z), down(0, -1, 0), hit;
        // The direction has length one while the ground is 4000 units below, so it sets the way
        // and not the reach.
        ASSERT_TRUE(land->HitSegment(&start, &down, nullptr, nullptr, &hit)) << x << "," << z;
        EXPECT_FLOAT_EQ(hit.y, 1000.0f);
        EXPECT_FLOAT_EQ(hit.x, x);
    }
    land->Release();
}

// A segment whose start or direction holds a coordinate that is not a number meets no
// collision box, so it hits no ground; ordinary segments beside it still do.
TEST_F(LandScapeTest, SegmentsWithANanCoordinateHitNoGround) {
    CLandScape* land = Create(HeightImage(256, [](int, int) { return uint16_t(1000); }), 65536.0f);
    ASSERT_NE(land, nullptr);
    // Ordered comparisons with NaN are false, so a box test that only rejects on a true comparison
    // would let such a segment through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        CVector3 start, direction;
        bool hits;
    } cases[] = {
        {"straight down", {100, 5000, 100}, {0, -1, 0}, true},
        {"slanting down", {100, 5000, 100}, {0.02f, -1, 0.01f}, true},
        {"start not a number", {nan, nan, nan}, {0, -1, 0}, false},
        {"start x not a number", {nan, 5000, 100}, {0, -1, 0}, false},
        {"start y not a number", {100, nan, 100}, {0, -1, 0}, false},
        {"direction not a number", {100, 5000, 100}, {nan, nan, nan}, false},
        {"direction x not a number", {100, 5000, 100}, {nan, -1, 0}, false},
        {"start infinitely high", {100, inf, 100}, {0, -1, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVector3 hit(7, 7, 7);
        EXPECT_EQ(land->HitSegment(&c.start, &c.direction, nullptr, nullptr, &hit), c.hits);
        // On the slanting case the 4000-unit drop moves the hit to x = 180, z = 140, still on the
        // flat part at 1000. After a miss the hit point is not checked.
        if (c.hits) {
            EXPECT_FLOAT_EQ(hit.y, 1000.0f);
        }
    }
    land->Release();
}

TEST(LandScapeTiles, TileNamesCountRowsFromTheFarEdge) {
    char name[260];
    ASSERT_TRUE(CLandScape::TileName("Map\\Landscape\\T", 0, 7, name));
    EXPECT_STREQ(name, "Map\\Landscape\\Tx00x07.dds");
    ASSERT_TRUE(CLandScape::TileName("T", 11, 3, name));
    EXPECT_STREQ(name, "Tx11x03.dds");
    std::string longPrefix(255, 'a');
    // 255 characters plus the ten of "x01x01.dds" exceed the 260-byte buffer, so the call must
    // fail rather than cut the name.
    EXPECT_FALSE(CLandScape::TileName(longPrefix.c_str(), 1, 1, name));
}

TEST_F(LandScapeTest, TileOfColumnIAndRowJLandsOnItsPatch) {
    // 524288 bytes are 512 x 512 samples, a grid of 8 x 8 patches.
    CLandScape* land = Create(std::string(524288, '\0'));
    ASSERT_NE(land, nullptr);
    struct Case {
        // Tile rows run against patch rows: the patch is (7 - j) * 8 + i, so tile (3, 5) lands on
        // 2 * 8 + 3 = 19.
        int i, j, patch;
    } cases[] = {{0, 7, 0}, {0, 0, 56}, {7, 0, 63}, {3, 5, 2 * 8 + 3}};
    for (const Case& c : cases) EXPECT_EQ(land->TilePatch(c.i, c.j), c.patch) << c.i << "," << c.j;
    land->Release();
}

}  // namespace
