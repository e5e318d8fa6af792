// A map data file with a position, a wall end, the height scale or a light angle that is not a
// finite number is damaged: it is refused where it is read. A mission whose unit stands at a
// position that is not a finite number builds no battle; unit positions, the route points of
// stored orders and the positions of empty slots are read whatever they hold.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "game/battle/BattleWorld.h"
#include "game/battle/MapData.h"
#include "game/battle/MissionData.h"
#include "game/battle/MissionMgr.h"
#include "tests/game/battle/mends-data/SampleGameFolder.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// The fuzzer's value: a NaN with the sign bit set.
const float kNegativeNaN = std::copysign(std::numeric_limits<float>::quiet_NaN(), -1.0f);

template <class Data>
struct SpoilCase {
    const char* name;
    std::function<void(Data&)> spoil;
};

// The image of make() reads back as it was; each case's spoilt image is refused and leaves the
// data it was read into as it was.
template <class Data, size_t N>
void ExpectEachRefused(Data (*make)(), const SpoilCase<Data> (&cases)[N]) {
    const std::string good = make().Encode();
    Data copy;
    ASSERT_TRUE(copy.Decode(good));
    EXPECT_EQ(copy.Encode(), good);
    for (const SpoilCase<Data>& c : cases) {
        SCOPED_TRACE(c.name);
        Data spoilt = make();
        c.spoil(spoilt);
        Data read = make();
        EXPECT_FALSE(read.Decode(spoilt.Encode()));
        EXPECT_EQ(read.Encode(), good) << "a refused image leaves the data as it was";
    }
}

// One squad with a member whose unit and orders are set, as the campaign's files have them.
CMissionData SmallMission() {
    CMissionData data;
    MissionSquad squad;
    squad.Members[0].Unit.Reg = 0;
    squad.Members[0].Unit.Position = CVector3(100.0f, 5.0f, 200.0f);
    squad.Members[0].Order.Route[0] = {1, CVector3(120.0f, 0.0f, 220.0f)};
    squad.Order.Route[3] = {1, CVector3(300.0f, 0.0f, 400.0f)};
    data.Squads().push_back(squad);
    return data;
}

// A unit position is checked where the unit would be made, not where the file is read.
TEST(MissionFileFloats, UnitPositionsAreReadWhateverTheyHold) {
    const auto squad = [](CMissionData& data) -> MissionSquad& { return data.Squads()[0]; };
    const struct {
        const char* name;
        std::function<void(CMissionData&)> spoil;
    } cases[] = {
        {"unit x a negative NaN", [&](CMissionData& d) { squad(d).Members[0].Unit.Position.x = kNegativeNaN; }},
        {"unit y infinite", [&](CMissionData& d) { squad(d).Members[0].Unit.Position.y = kInf; }},
        {"unit z minus infinity", [&](CMissionData& d) { squad(d).Members[0].Unit.Position.z = -kInf; }},
        {"unit x the largest float", [&](CMissionData& d) { squad(d).Members[0].Unit.Position.x = -3.0e38f; }},
        {"an empty member",
         [&](CMissionData& d) {
             squad(d).Members[3].Unit.Reg = -1;
             squad(d).Members[3].Unit.Position.x = kNegativeNaN;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMissionData spoilt = SmallMission();
        c.spoil(spoilt);
        CMissionData read;
        ASSERT_TRUE(read.Decode(spoilt.Encode()));
        EXPECT_EQ(read.Encode(), spoilt.Encode());
    }
    CMissionData copy;
    // Damage and scan values outside their ranges are read (they are taken to their nearest
    // ends where used); the stored orders are carried, never used, whatever their route points
    // hold.
    CMissionData odd = SmallMission();
    odd.Squads()[0].Members[0].Unit.Damage = kNegativeNaN;
    odd.Squads()[0].Members[0].InitialScan = kInf;
    odd.Squads()[0].Members[0].Order.Route[0].Position.z = kInf;
    odd.Squads()[0].Members[1].Order.Route[4].Position.x = kNegativeNaN;
    odd.Squads()[0].Order.Route[3].Position.y = -kInf;
    EXPECT_TRUE(copy.Decode(odd.Encode()));
    EXPECT_EQ(copy.Encode(), odd.Encode());
}

using mends_data::SampleGameFolder;

// The fuzzer's file: the sample's first mission with the player's unit at a negative NaN.
TEST_F(SampleGameFolder, NoBattleIsBuiltOnAMissionWithANaNPosition) {
    CMissionData data;
    ASSERT_TRUE(data.Read("Data\\Mission\\Mission00.dat"));
    ASSERT_TRUE(data.Save("Data\\Mission\\Good.dat"));
    MissionMember* first = nullptr;
    for (MissionSquad& squad : data.Squads())
        for (MissionMember& member : squad.Members)
            if (!first && member.Unit.Reg >= 0) first = &member;
    ASSERT_NE(first, nullptr);
    first->Unit.Position.x = kNegativeNaN;
    ASSERT_TRUE(data.Save("Data\\Mission\\NaN.dat"));
    WriteMissionList({{"Good.dat", "Map00.dat"}, {"NaN.dat", "Map00.dat"}});
    CMissionMgr manager(nullptr, nullptr, nullptr, ".");
    EXPECT_NE(manager.BuildMission(0, 0, nullptr), nullptr);
    EXPECT_EQ(manager.BuildMission(0, 1, nullptr), nullptr);
}

// A 4 x 4-cell map with one building and one wall in its one sector.
CMapData SmallMap() {
    CMapData map;
    map.Placements().resize(1);
    map.Placements()[0].Position = CVector3(8.0f, 0.0f, 8.0f);
    map.SetGrid(4, 4);
    map.SectorObjects() = {{0}};
    map.Walls() = {{1.0f, 1.0f, 9.0f, 1.0f}};
    map.SectorWalls() = {{0}};
    return map;
}

TEST(MapFileFloats, APositionWallOrSettingThatIsNotFiniteMakesTheFileDamaged) {
    const SpoilCase<CMapData> cases[] = {
        {"placement x", [](CMapData& m) { m.Placements()[0].Position.x = kNegativeNaN; }},
        {"placement y", [](CMapData& m) { m.Placements()[0].Position.y = kInf; }},
        {"wall start", [](CMapData& m) { m.Walls()[0].X1 = kNegativeNaN; }},
        {"wall end", [](CMapData& m) { m.Walls()[0].Z2 = -kInf; }},
        {"height scale", [](CMapData& m) { m.Environment().HeightScale = kInf; }},
        {"light angle", [](CMapData& m) { m.Environment().LightAngleB = kNegativeNaN; }},
    };
    ExpectEachRefused(SmallMap, cases);
    CMapData copy;
    // A building's damage is taken to its nearest end where it is used; fog and sky values are
    // checked where they would reach the picture.
    CMapData damaged = SmallMap();
    damaged.Placements()[0].Damage = kNegativeNaN;
    EXPECT_TRUE(copy.Decode(damaged.Encode()));
}

}  // namespace
