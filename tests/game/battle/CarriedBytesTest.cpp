// What a battle never reads does not keep it from being built: the route points of the orders
// stored with squads and members and the position of an empty member slot, whatever they hold,
// and whatever follows a map file's last block. Each such file builds the very battle the
// sample's own file builds. The fields beside them that the battle does use are still checked.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/battle/BattleChecksum.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/MapData.h"
#include "game/battle/MissionData.h"
#include "game/battle/MissionMgr.h"
#include "tests/game/battle/FloatValues.h"
#include "tests/game/battle/SampleGameFolder.h"

using namespace sample_game;

namespace {

using namespace float_values;

// Offsets in a mission file: squad 0, its members and the fields inside a member.
constexpr size_t kSquad0 = CMissionData::kHeaderBytes;
constexpr size_t kSquadOrder = 2056;
constexpr size_t kRoutePoint0X = 32;  // after the message's seven values and the point's flag
constexpr size_t kRoutePointBytes = 16;
constexpr size_t Member(int slot) { return kSquad0 + 72 + CMissionData::kMemberBytes * size_t(slot); }
constexpr size_t kUnitPosition = 144 + 212;
constexpr size_t kInitialScan = 380;
constexpr size_t kMemberOrder = 384;

constexpr int kSteps = 60;

void PutF32(std::string& bytes, size_t offset, float value) { std::memcpy(bytes.data() + offset, &value, 4); }

class CarriedBytesTest : public SampleGameFolder {
protected:
    void SetUp() override {
        SampleGameFolder::SetUp();
        mission = Read("Data/Mission/Mission00.dat");
        map = Read("Data/Mission/Map00.dat");
        ASSERT_FALSE(mission.empty());
        ASSERT_FALSE(map.empty());
    }

    // The fingerprint after kSteps of the battle built on the two files; none when no battle
    // is built.
    std::optional<uint64_t> Battle(const std::string& missionBytes, const std::string& mapBytes,
                                   int32_t* walls = nullptr) {
        temp.Write("Data/Mission/M.dat", missionBytes);
        temp.Write("Data/Mission/P.dat", mapBytes);
        WriteMissionList({{"M.dat", "P.dat"}});
        CMissionMgr manager(nullptr, nullptr, nullptr, ".");
        CBattleWorld* world = manager.BuildMission(0, 0, nullptr);
        if (!world) return std::nullopt;
        if (walls) *walls = world->GetMap()->GetWallCount();
        for (int i = 0; i < kSteps; ++i) world->Update();
        return BattleChecksum::Compute(*world);
    }

    std::string mission;
    std::string map;
};

TEST_F(CarriedBytesTest, StoredOrdersHoldingAnyValueBuildTheSameBattle) {
    const std::optional<uint64_t> sample = Battle(mission, map);
    ASSERT_TRUE(sample);
    CMissionData read;
    ASSERT_TRUE(read.Decode(mission));
    ASSERT_GE(read.Squads().size(), 1u);
    ASSERT_GE(read.Squads()[0].Members[1].Unit.Reg, 0) << "member 1 has a unit for the position row";
    size_t emptySlot = 0;  // the unit position of the first member slot without a unit
    for (size_t s = 0; s < read.Squads().size() && !emptySlot; ++s)
        for (int m = 0; m < kMissionSquadMembers && !emptySlot; ++m)
            if (read.Squads()[s].Members[m].Unit.Reg < 0) emptySlot = Member(m) + CMissionData::kSquadBytes * s + kUnitPosition;
    ASSERT_NE(emptySlot, 0u) << "the sample has an empty slot";

    enum Outcome { kSame, kBuilt, kRefused };
    const struct {
        const char* what;
        size_t offset;
        float value;
        Outcome battle;
    } cases[] = {
        {"squad 0's order, first point x, NaN", kSquad0 + kSquadOrder + kRoutePoint0X, kNaN, kSame},
        {"squad 0's order, last point z, -inf", kSquad0 + kSquadOrder + kRoutePoint0X + 4 * kRoutePointBytes + 8, -kInf,
         kSame},
        {"member 1's order, first point y, inf", Member(1) + kMemberOrder + kRoutePoint0X + 4, kInf, kSame},
        {"member 3's order, last point z, negative NaN", Member(3) + kMemberOrder + kRoutePoint0X + 4 * kRoutePointBytes + 8,
         kNegativeNaN, kSame},
        // The fields next to the orders that the battle uses.
        {"member 1's unit x, NaN", Member(1) + kUnitPosition, kNaN, kRefused},
        {"member 1's unit z, inf", Member(1) + kUnitPosition + 8, kInf, kRefused},
        {"member 1's initial scan, NaN (scans from 0)", Member(1) + kInitialScan, kNaN, kBuilt},
        {"an empty slot's unit y, NaN", emptySlot + 4, kNaN, kSame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = mission;
        PutF32(bytes, c.offset, c.value);
        CMissionData data;
        ASSERT_TRUE(data.Decode(bytes)) << "the file is read whole";
        EXPECT_EQ(data.Encode(), bytes) << "carried byte for byte";
        const std::optional<uint64_t> battle = Battle(bytes, map);
        EXPECT_EQ(battle.has_value(), c.battle != kRefused);
        if (c.battle == kSame) {
            EXPECT_EQ(battle, sample);
        }
    }
}

// Walls whose ends are not numbers stop nothing, a placement that names no item of the map
// object list makes nothing, and an object made at a position that is not a number stands
// nowhere: such a map builds the sample's battle.
TEST_F(CarriedBytesTest, WallsAndPlacementsThatStopOrMakeNothingBuildTheSameBattle) {
    const std::optional<uint64_t> sample = Battle(mission, map);
    ASSERT_TRUE(sample);
    CMapData read;
    ASSERT_TRUE(read.Decode(map));
    ASSERT_FALSE(read.Walls().empty());
    ASSERT_FALSE(read.Placements().empty());
    const auto unplaced = [](int32_t type, int32_t reg) {
        MapObjectPlacement p;
        p.Type = type;
        p.Reg = reg;
        p.Position = CVector3(kNaN, kNaN, kNaN);
        return p;
    };
    const struct {
        const char* what;
        std::function<void(CMapData&)> change;
    } cases[] = {
        {"every wall's start x NaN", [](CMapData& m) { for (MapWall& w : m.Walls()) w.X1 = kNaN; }},
        {"every wall's end z -inf", [](CMapData& m) { for (MapWall& w : m.Walls()) w.Z2 = -kInf; }},
        {"a building of record 9999 at NaN", [&](CMapData& m) { m.Placements().push_back(unplaced(2, 9999)); }},
        {"an object of category 7 at NaN", [&](CMapData& m) { m.Placements().push_back(unplaced(7, 0)); }},
        {"an object of record -1 at NaN", [&](CMapData& m) { m.Placements().push_back(unplaced(0, -1)); }},
        {"the first placement's x NaN", [](CMapData& m) { m.Placements()[0].Position.x = kNaN; }},
        {"the first placement's z inf", [](CMapData& m) { m.Placements()[0].Position.z = kInf; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMapData changed = read;
        c.change(changed);
        int32_t walls = -1;
        const std::optional<uint64_t> battle = Battle(mission, changed.Encode(), &walls);
        ASSERT_TRUE(battle.has_value());
        EXPECT_EQ(walls, int32_t(read.Walls().size()));
        EXPECT_EQ(battle, sample);
    }
}

TEST_F(CarriedBytesTest, BytesAfterAMapFilesLastBlockAreNotRead) {
    int32_t sampleWalls = 0;
    const std::optional<uint64_t> sample = Battle(mission, map, &sampleWalls);
    ASSERT_TRUE(sample);
    ASSERT_GT(sampleWalls, 0);
    CMapData data;
    ASSERT_TRUE(data.Decode(map));
    // The file ends with the wall count, the walls and the sector wall table.
    size_t wallCountAt = map.size() - 4 - data.Walls().size() * CMapData::kWallBytes - 4;
    for (const std::vector<int32_t>& list : data.SectorWalls()) wallCountAt -= 4 + 4 * list.size();
    std::string noWalls = map;
    const int32_t minusOne = -1;
    std::memcpy(noWalls.data() + wallCountAt, &minusOne, 4);

    const struct {
        const char* what;
        std::string bytes;
        std::optional<int32_t> walls;  // none: no battle
    } cases[] = {
        {"4 zero bytes after it", map + std::string(4, '\0'), sampleWalls},
        {"one byte after it", map + "\xFF", sampleWalls},
        {"a megabyte after it", map + std::string(1 << 20, '\x7F'), sampleWalls},
        {"a second copy after it", map + map, sampleWalls},
        {"a wall count of -1: the walls that follow are not read", noWalls, 0},
        {"the last 4 bytes missing", map.substr(0, map.size() - 4), std::nullopt},
        {"the last byte missing", map.substr(0, map.size() - 1), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t walls = -1;
        const std::optional<uint64_t> battle = Battle(mission, c.bytes, &walls);
        ASSERT_EQ(battle.has_value(), c.walls.has_value());
        if (!battle) continue;
        EXPECT_EQ(walls, *c.walls);
        if (walls == sampleWalls) {
            EXPECT_EQ(battle, sample);
        }
    }
}

}  // namespace
