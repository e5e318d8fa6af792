/*
 * Checks what loading a battle map takes from the terrain image and what from the map data object.
 * The tests write an image into the temporary program folder, set up the data, load the map and
 * query it; the missing terrain test writes no image. Cells are 4 units wide, so x = 200 falls in
 * column 50 and a side of 256 samples is 1024 units.
 */
#include "BattleMapFixture.h"

#include "game/battle/Obstacle.h"

namespace {

class MapLoadTest : public BattleMapFixture {
protected:
    // Ground 12.9 high with a cliff up to 412.9 from file column 100 on.
    void WriteCliff() {
        // A sample is scaled by HeightScale / 65536, here 0.1: 129 becomes 12.9 and 4129 becomes
        // 412.9.
        data.Environment().HeightScale = 6553.6f;
        WriteTerrain(HeightImage(kSide, [](int32_t, int32_t c) { return uint16_t(c >= 100 ? 4129 : 129); }));
    }
};

TEST_F(MapLoadTest, CellsComputedFromTheTerrainBlockSteepGroundAwayFromTheBorder) {
    WriteCliff();
    ASSERT_TRUE(map.Load(data, false));
    EXPECT_EQ(map.GetCellsX(), kSide);
    EXPECT_EQ(map.GetCellsZ(), kSide);
    EXPECT_EQ(map.GetSectorsX(), kSide / 4);
    EXPECT_EQ(map.GetPatchesX(), kSide / 64);
    MapCell cell{};
    ASSERT_TRUE(map.GetCellAt(50, 50, &cell));
    EXPECT_EQ(cell.Height, 12);  // 12.9 truncated
    EXPECT_EQ(cell.Flags, 0u);
    // The cliff blocks one column, 99, whose next column is 400 higher. Column 100 stays free
    // although the column before it is low.
    EXPECT_TRUE(map.IsBlockedCell(99, 50));
    ASSERT_TRUE(map.GetCellAt(99, 50, &cell));
    EXPECT_EQ(cell.Flags, CBattleMap::kSteepBits);
    EXPECT_FALSE(map.IsBlockedCell(98, 50));
    EXPECT_FALSE(map.IsBlockedCell(100, 50));
    EXPECT_FALSE(map.IsBlockedCell(99, 0));  // border cells never
    EXPECT_FALSE(map.IsBlockedCell(99, kSide - 1));
    ASSERT_EQ(map.GetObstacleCount(), 1);
    EXPECT_EQ(cell.Obstacle, 0);
    // The line runs from column 50 to column 150 across the cliff: height 20 is below its top, 420
    // passes over it.
    EXPECT_FALSE(map.HasLineOfSight(200.0f, 20.0f, 200.0f, 600.0f, 20.0f, 200.0f));
    EXPECT_TRUE(map.HasLineOfSight(200.0f, 420.0f, 200.0f, 600.0f, 420.0f, 200.0f));
    EXPECT_NEAR(map.GetGroundHeight(200.0f, 200.0f), 12.9f, 1e-3f);
}

TEST_F(MapLoadTest, FileGridIsUsedOnlyWhenItHasTheTerrainsSize) {
    WriteCliff();
    data.SetGrid(8, 8);  // another size: the cells come from the terrain
    // Were this grid used, cell (3, 3) would be blocked below.
    for (MapCell& c : data.Cells()) c.Flags = CBattleMap::kSteepBits;
    ASSERT_TRUE(map.Load(data, false));
    EXPECT_FALSE(map.IsBlockedCell(3, 3));
    EXPECT_TRUE(map.IsBlockedCell(99, 50));

    data.SetGrid(kSide, kSide);
    MapCell& stored = data.Cells()[size_t(3) * kSide + 3];
    stored = {CBattleMap::kSteepBits | 5u, 77, 40};  // a stale obstacle index is relabelled
    ASSERT_TRUE(map.Load(data, false));
    MapCell cell{};
    ASSERT_TRUE(map.GetCellAt(3, 3, &cell));
    EXPECT_EQ(cell.Flags, CBattleMap::kSteepBits | 5u);
    EXPECT_EQ(cell.Height, 40);
    EXPECT_EQ(cell.Obstacle, 0);
    // The stored grid replaces the computed cells, so the cliff no longer blocks.
    EXPECT_FALSE(map.IsBlockedCell(99, 50));
    EXPECT_EQ(map.GetObstacleCount(), 1);
}

TEST_F(MapLoadTest, MissingTerrainFailsAndLeavesAMapThatAnswersSafely) {
    // The fixture's SetUp writes no height image, so there is nothing to load.
    EXPECT_FALSE(map.Load(data, false));
    MapCell cell{};
    EXPECT_FALSE(map.GetCell(10.0f, 10.0f, &cell));
    EXPECT_TRUE(map.IsBlocked(10.0f, 10.0f));
    EXPECT_TRUE(map.HasLineOfSight(1.0f, 0.0f, 1.0f, 90.0f, 0.0f, 90.0f));
    EXPECT_EQ(map.FindBlockedCell(0, 0, 5, 5, nullptr, nullptr), 0);
    EXPECT_EQ(map.GetGroundHeight(10.0f, 10.0f), 0.0f);
    EXPECT_EQ(map.GetWorldSizeX(), 0.0f);
    EXPECT_EQ(map.GetFirstObstacle(), nullptr);
}

TEST_F(MapLoadTest, SizeClassFollowsTheTerrainsWorldSize) {
    WriteFlatTerrain(512);
    ASSERT_TRUE(map.Load(data, false));
    EXPECT_EQ(map.GetSizeClass(), 1);
    EXPECT_EQ(map.GetWorldSizeX(), 2048.0f);
    // x = 1500 would be past the edge of a map of 256 samples, 1024 units wide.
    CVector3 inside(1500.0f, 0.0f, 1000.0f);
    EXPECT_EQ(map.CheckArea(&inside), 0);
}

TEST_F(MapLoadTest, FixedPaletteKeepsTheFogModeOfTheFile) {
    WriteFlatTerrain();
    MapEnvironment& e = data.Environment();
    e.TerrainColor = 0xFF123456;
    e.FogMode = 1;
    e.FogColor = 0x00ABCDEF;
    e.FogStart = 100.0f;
    e.LightAngleA = 0.5f;
    ASSERT_TRUE(map.Load(data, false));
    EXPECT_EQ(map.GetTerrainColor(), 0xFF123456u);
    EXPECT_EQ(map.GetFogColor(), 0x00ABCDEFu);
    EXPECT_EQ(map.GetFogStart(), 100.0f);

    // The fixed palette replaces the colours and fog distances set above, while FogMode still
    // comes from the data.
    ASSERT_TRUE(map.Load(data, true));
    EXPECT_EQ(map.GetTerrainColor(), 0xFF004700u);
    EXPECT_EQ(map.GetFogColor(), 0x002300u);
    EXPECT_EQ(map.GetFogStart(), 400.0f);
    EXPECT_EQ(map.GetFogEnd(), 500.0f);
    EXPECT_EQ(map.GetFogMode(), 1);
}

}  // namespace
