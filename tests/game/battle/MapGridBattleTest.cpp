// Map data files without a cell grid (W = H = 0) take their cells from the terrain and build
// a battle; a sector table count below 1 ends that block and leaves the map without the
// table, and a wall count below 1 ends the file with no walls; a grid that is present must
// still fit the terrain.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MapData.h"
#include "game/battle/MissionMgr.h"
#include "game/data/ByteCodec.h"
#include "tests/game/battle/SampleGameFolder.h"

using namespace sample_game;

namespace {

constexpr uint32_t kSteepBits = 0x30000;
constexpr float kSector = 16.0f;

std::string I32(int32_t value) {
    CByteWriter out;
    out.I32(value);
    return out.Data();
}

// Bytes of a sector table: its count and every list.
size_t TableBytes(const SectorTable& table) {
    size_t bytes = 4;
    for (const std::vector<int32_t>& list : table) bytes += 4 + 4 * list.size();
    return bytes;
}

// The middle of the first sector whose list in the table is not empty.
bool FirstListedSector(const SectorTable& table, int32_t sectorsPerRow, float& x, float& z) {
    for (size_t s = 0; s < table.size(); ++s) {
        if (table[s].empty()) continue;
        x = float(int32_t(s) % sectorsPerRow) * kSector + kSector / 2;
        z = float(int32_t(s) / sectorsPerRow) * kSector + kSector / 2;
        return true;
    }
    return false;
}

// The terrain's height at the highest of the cell's four corners.
float HighestCorner(const CBattleMap& map, int32_t col, int32_t row) {
    float highest = map.GetGroundHeight(float(col) * 4.0f, float(row) * 4.0f);
    for (auto [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
        highest = std::max(highest, map.GetGroundHeight(float(col + dc) * 4.0f, float(row + dr) * 4.0f));
    }
    return highest;
}

class MapGridBattleTest : public SampleGameFolder {
protected:
    void SetUp() override {
        SampleGameFolder::SetUp();
        good = Read("Data/Mission/Map00.dat");
        ASSERT_TRUE(sample.Decode(good));
        ASSERT_GT(sample.GetSectorCount(), 0);
        ASSERT_FALSE(sample.Walls().empty());
    }

    // One mission-list entry per map file, each with the sample mission.
    void WriteMaps(const std::vector<std::pair<std::string, std::string>>& maps) {
        std::vector<std::pair<std::string, std::string>> entries;
        for (const auto& [file, bytes] : maps) {
            temp.Write("Data/Mission/" + file, bytes);
            entries.push_back({"Mission00.dat", file});
        }
        WriteMissionList(entries);
    }

    std::string good;
    CMapData sample;
};

TEST_F(MapGridBattleTest, AMapWithoutACellGridIsBuiltIntoABattleWithCellsFromItsTerrain) {
    CMapData noGrid = sample;
    noGrid.SetGrid(0, 0);
    CMapData oneSide = sample;
    oneSide.SetGrid(0, sample.GetHeight());
    CMapData half = sample;
    half.SetGrid(sample.GetWidth() / 2, sample.GetHeight() / 2);
    WriteMaps({{"NoGrid.dat", noGrid.Encode()}, {"NoColumns.dat", oneSide.Encode()}, {"Half.dat", half.Encode()}});

    CMissionMgr manager(nullptr, nullptr, nullptr, ".");
    CBattleWorld* world = manager.BuildMission(0, 0, nullptr);
    ASSERT_NE(world, nullptr);
    const CBattleMap* map = world->GetMap();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->GetCellsX(), sample.GetWidth());
    ASSERT_EQ(map->GetCellsZ(), sample.GetHeight());
    // The file's cells carry the sample's own blocked flags; the computed ones only the steep
    // bits, never on the border, and the height of the cell's highest corner.
    int32_t highest = 0;
    for (int32_t row = 0; row < map->GetCellsZ(); ++row) {
        for (int32_t col = 0; col < map->GetCellsX(); ++col) {
            const MapCell* cell = map->GetCellPtrAt(col, row);
            ASSERT_NE(cell, nullptr);
            ASSERT_EQ(cell->Flags & ~kSteepBits, 0u) << col << ", " << row;
            const bool border = col == 0 || row == 0 || col == map->GetCellsX() - 1 || row == map->GetCellsZ() - 1;
            if (!border) {
                // Truncated: within one unit below it (the query's interpolation rounds).
                ASSERT_NEAR(float(cell->Height), HighestCorner(*map, col, row), 1.0f) << col << ", " << row;
            }
            if (cell->Flags & kSteepBits) { ASSERT_FALSE(border) << col << ", " << row; }
            highest = std::max(highest, cell->Height);
        }
    }
    EXPECT_GT(highest, 10) << "the sample terrain has hills";
    for (int i = 0; i < 30; ++i) world->Update();
    EXPECT_EQ(world->GetFrame(), 30u);

    // A grid that is present must fit the terrain.
    EXPECT_EQ(manager.BuildMission(0, 1, nullptr), nullptr) << "a grid without columns";
    EXPECT_EQ(manager.BuildMission(0, 2, nullptr), nullptr) << "a grid of half the terrain's side";
}

TEST_F(MapGridBattleTest, ASectorTableCountBelowOneLeavesTheMapWithoutThatTable) {
    const size_t objectTable = CMapData::kHeaderBytes + sample.Placements().size() * CMapData::kPlacementBytes + 8 +
                               sample.Cells().size() * CMapData::kCellBytes;
    const size_t wallCount = objectTable + TableBytes(sample.SectorObjects());
    const size_t wallTable = wallCount + 4 + sample.Walls().size() * CMapData::kWallBytes;
    ASSERT_EQ(good.size(), wallTable + TableBytes(sample.SectorWalls()));
    const std::string withoutObjects = good.substr(0, objectTable);
    const std::string afterObjects = good.substr(wallCount);
    const std::string withoutWallTable = good.substr(0, wallTable);
    const struct {
        const char* file;
        std::string bytes;
        bool objects, walls;  // the tables the map keeps
        bool wallList = true;  // whether it keeps its walls
    } cases[] = {
        {"ObjectsMinusOne.dat", withoutObjects + I32(-1) + afterObjects, false, true},
        {"ObjectsZero.dat", withoutObjects + I32(0) + afterObjects, false, true},
        {"ObjectsMinimum.dat", withoutObjects + I32(INT32_MIN) + afterObjects, false, true},
        {"WallsZero.dat", withoutWallTable + I32(0), true, false},
        {"WallsMinusOne.dat", withoutWallTable + I32(-1), true, false},
        {"Neither.dat", withoutObjects + I32(0) + good.substr(wallCount, wallTable - wallCount) + I32(0), false, false},
        // A wall count below 1 ends the file: no walls and no sector wall table.
        {"NoWalls.dat", good.substr(0, wallCount) + I32(0), true, false, false},
        {"WallCountMinusOne.dat", good.substr(0, wallCount) + I32(-1), true, false, false},
        {"WallCountMinimum.dat", withoutObjects + I32(0) + I32(INT32_MIN), false, false, false},
    };
    std::vector<std::pair<std::string, std::string>> maps;
    for (const auto& c : cases) maps.push_back({c.file, c.bytes});
    maps.push_back({"Map00.dat", good});
    WriteMaps(maps);

    const int32_t sectorsPerRow = sample.GetWidth() / 4;
    float objectX = 0, objectZ = 0, wallX = 0, wallZ = 0;
    ASSERT_TRUE(FirstListedSector(sample.SectorObjects(), sectorsPerRow, objectX, objectZ));
    ASSERT_TRUE(FirstListedSector(sample.SectorWalls(), sectorsPerRow, wallX, wallZ));
    CMissionMgr manager(nullptr, nullptr, nullptr, ".");
    for (size_t i = 0; i < maps.size(); ++i) {
        SCOPED_TRACE(maps[i].first);
        const bool whole = i == std::size(cases);
        CMapData data;
        ASSERT_TRUE(data.Decode(maps[i].second));
        EXPECT_EQ(data.SectorObjects().empty(), !whole && !cases[i].objects);
        EXPECT_EQ(data.SectorWalls().empty(), !whole && !cases[i].walls);
        const bool wallList = whole || cases[i].wallList;
        EXPECT_EQ(data.Walls().size(), wallList ? sample.Walls().size() : 0u);

        CBattleWorld* world = manager.BuildMission(0, int32_t(i), nullptr);
        ASSERT_NE(world, nullptr);
        const CBattleMap* map = world->GetMap();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetSectorObjects(objectX, objectZ) != nullptr, whole || cases[i].objects);
        EXPECT_EQ(map->GetSectorEntry(wallX, wallZ) != nullptr, whole || cases[i].walls);
        EXPECT_EQ(map->GetWallCount(), wallList ? int32_t(sample.Walls().size()) : 0);
        for (int frame = 0; frame < 5; ++frame) world->Update();
    }
}

}  // namespace
