// The campaign's battle data: every mission and map file of the mission list is written by the
// steps and read back by the game's own readers, with the squads the mission scripts need, map
// objects the map-object list knows and whose models exist, and cells on the terrain.
#include "apps/mkdata/BattleDataSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "apps/mkdata/BattleMaps.h"
#include "apps/mkdata/ListSteps.h"
#include "engine/render/LandScape.h"
#include "engine/render/ModelCache.h"
#include "engine/render/ModelMgr.h"
#include "game/battle/MapData.h"
#include "game/battle/MissionData.h"
#include "game/data/MapObjectList.h"
#include "game/data/MissionList.h"
#include "game/data/UnitData.h"
#include "game/data/WeaponData.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace {

// The members with a unit that each squad must have, by mission-list index, as the scripts
// watch, switch and route them.
const std::vector<std::vector<int>> kSquadMembers = {
    {4, 4, 4, 4, 2},                       // 0
    {4, 4, 1},                             // 1
    {4, 4, 1, 2, 4, 4, 2, 1, 2},           // 2
    {4, 4, 2, 1, 4, 4, 4, 4},              // 3
    {4, 4, 2, 2, 2, 4, 2},                 // 4
    {4, 4, 2, 1, 1, 4, 2, 2, 2, 4},        // 5
    {4, 4, 4, 2, 4, 3, 1},                 // 6
    {4, 4, 2, 2, 2, 2, 4, 2, 1, 1, 2, 3},  // 7
    {4, 4, 4, 4, 2, 2, 2, 4, 2, 2},        // 8
    {4, 1, 1, 1, 1, 4, 1, 2, 1, 2},        // 9
    {4, 4, 3, 2},                          // 10
};

// Each test runs the steps it reads into a folder of its own.
class BattleDataStepsTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetProgramFolder(folder_.Path()); }
    void TearDown() override { platform::SetProgramFolder({}); }

    void Run(std::initializer_list<const char*> names) {
        const BuildContext context{GM_SAMPLE_DATA_DIR, folder_.Path()};
        std::vector<BuildStep> steps = ListBuildSteps();
        for (const BuildStep& step : BattleDataBuildSteps()) steps.push_back(step);
        for (const BuildStep& step : steps) {
            for (const char* name : names) {
                if (std::strcmp(step.name, name) == 0) {
                    ASSERT_TRUE(step.run(context)) << name;
                }
            }
        }
        platform::SetProgramFolder(folder_.Path());
    }

    CTempFolder folder_;
};

TEST_F(BattleDataStepsTest, TheMissionListNamesTheWrittenFiles) {
    Run({"mission list"});
    CMissionList list;
    ASSERT_TRUE(list.Load(SJIS("Data\\Mission\\ミッションリスト.dat")));
    ASSERT_EQ(list.GetCount(0), kCampaignMissions);
    for (int index = 0; index < kCampaignMissions; ++index) {
        const MissionListRecord* record = list.GetData(ListKey{0, index});
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(std::string(record->MissionFile), CampaignMissionFile(index)) << index;
        EXPECT_EQ(std::string(record->MapFile), CampaignMapFile(index)) << index;
    }
    EXPECT_FALSE(FillCampaignMission(11, *std::make_unique<CMissionData>()));
    EXPECT_FALSE(FillCampaignMap(-1, *std::make_unique<CMapData>()));
}

TEST_F(BattleDataStepsTest, MissionsHoldTheSquadsTheirScriptsUse) {
    Run({"unit list", "weapon list", "mission data"});
    CUnitData units;
    ASSERT_TRUE(units.Load(SJIS("Data\\Unit\\ユニットリスト.dat")));
    CWeaponData weapons;
    ASSERT_TRUE(weapons.Load(SJIS("Data\\Weapon\\武器リスト.dat")));
    for (int index = 0; index < kCampaignMissions; ++index) {
        SCOPED_TRACE(index);
        CMissionData mission;
        ASSERT_TRUE(mission.Read(("Data\\Mission\\" + CampaignMissionFile(index)).c_str()));
        EXPECT_EQ(mission.GetMissionType(), kMissionSingle);
        const std::vector<int>& expected = kSquadMembers[size_t(index)];
        ASSERT_EQ(mission.GetSquadCount(), int32_t(expected.size()));
        EXPECT_EQ(mission.Squads()[0].Type, 0) << "the player's squad";
        EXPECT_EQ(mission.Squads()[0].Members[0].ControllerKind, kControllerPlayer);
        for (size_t s = 0; s < expected.size(); ++s) {
            const MissionSquad& squad = mission.Squads()[s];
            for (int m = 0; m < kMissionSquadMembers; ++m) {
                const UnitSetup& unit = squad.Members[m].Unit;
                EXPECT_EQ(unit.Reg >= 0, m < expected[s]) << "squad " << s << " member " << m;
                if (unit.Reg < 0) continue;
                const UnitKey key{unit.Country, unit.Type, unit.Reg};
                EXPECT_NE(units.GetData(&key), nullptr) << "squad " << s << " member " << m;
                EXPECT_EQ(unit.Country, squad.Country);
                EXPECT_GT(unit.Position.x, 0.0f);
                EXPECT_LT(unit.Position.x, 2048.0f);
                for (const MissionWeaponSlot& slot : unit.Weapons) {
                    if (slot.Type < 0) continue;
                    EXPECT_NE(weapons.GetData(WeaponKey{unit.Country, slot.Type, slot.Reg}), nullptr)
                        << "squad " << s << " member " << m << " weapon type " << slot.Type;
                }
            }
        }
    }
}

TEST_F(BattleDataStepsTest, TheDefendedSubmarineIsUnit21) {
    CMissionData mission;
    ASSERT_TRUE(FillCampaignMission(6, mission));
    int units = 0;
    for (int s = 0; s < 6; ++s) {
        for (const MissionMember& member : mission.Squads()[size_t(s)].Members) units += member.Unit.Reg >= 0 ? 1 : 0;
    }
    EXPECT_EQ(units, 21);
}

TEST_F(BattleDataStepsTest, MapsPlaceKnownObjectsWithTheirModelsOnTheTerrain) {
    Run({"map-object list", "battle scenery", "map-object models", "map data"});
    CMapObjectList objects;
    ASSERT_TRUE(objects.LoadMapObjectList(SJIS("Data\\Map\\Field01\\MapObject\\マップオブジェクトリスト.txt")));
    CModelMgr models(nullptr);
    LandScapeDesc desc;
    std::strcpy(desc.heightMap, "Data\\Map\\Field01\\Landscape\\Heightmap.raw");
    std::strcpy(desc.tilePrefix, "Data\\Map\\Field01\\Landscape\\T");
    desc.heightScale = MapEnvironment{}.HeightScale;
    CLandScape* land = models.CreateLandScape(desc);
    ASSERT_NE(land, nullptr);
    EXPECT_EQ(land->GetSizeX(), 2048.0f);

    int containers = 0, supplies = 0;
    for (int index = 0; index < kCampaignMissions; ++index) {
        SCOPED_TRACE(index);
        CMapData map;
        ASSERT_TRUE(map.Read(("Data\\Mission\\" + CampaignMapFile(index)).c_str()));
        EXPECT_EQ(map.GetMapFolder(), "Data\\Map\\Field01");
        ASSERT_EQ(map.GetWidth(), kBattleMapSide);
        ASSERT_EQ(map.GetHeight(), kBattleMapSide);
        ASSERT_FALSE(map.Placements().empty());
        for (const MapObjectPlacement& p : map.Placements()) {
            ASSERT_NE(objects.GetAt(p.Type, p.Reg), nullptr) << p.Name;
            containers += index == 4 && p.Type == 2 && p.Reg == 3 && p.Destructible ? 1 : 0;
            supplies += index == 7 && p.Type == 2 && p.Reg == 4 && p.Destructible ? 1 : 0;
        }
        EXPECT_FALSE(map.Walls().empty());
        ASSERT_EQ(map.SectorObjects().size(), size_t(map.GetSectorCount()));
        ASSERT_EQ(map.SectorWalls().size(), size_t(map.GetSectorCount()));
        size_t listed = 0;
        for (const auto& sector : map.SectorObjects()) listed += sector.size();
        EXPECT_GE(listed, map.Placements().size()) << "every object stands in a sector";
        // Cell heights follow the terrain; a building's cells are blocked.
        for (int c : {40, 200, 300, 460}) {
            const MapCell& cell = map.Cells()[size_t(c) * kBattleMapSide + size_t(c)];
            EXPECT_NEAR(float(cell.Height), land->GetHeightAt(float(c) * 4.0f, float(c) * 4.0f, nullptr), 1.5f) << c;
        }
        const MapCell& warehouse = map.Cells()[size_t(1000 / 4) * kBattleMapSide + size_t(1200 / 4)];
        EXPECT_NE(warehouse.Flags & 0x00FF0000, 0u);
    }
    EXPECT_GT(containers, 0) << "mission 4 has containers to destroy";
    EXPECT_GT(supplies, 0) << "mission 7 has supplies to keep";
    land->Release();

    for (const MapObjectShape& shape : MapObjectShapes()) {
        std::vector<std::string> files = {shape.file};
        if (shape.destructible) files.push_back(shape.file.substr(0, shape.file.rfind('.')) + "_B.yxf");
        for (const std::string& file : files) {
            CModelCache image;
            ASSERT_TRUE(image.Read(("Data\\Map\\Field01\\MapObject\\" + file).c_str())) << file;
            ASSERT_FALSE(image.groups.empty());
            EXPECT_FALSE(image.groups[0].levels.at(0).collisionFaces.empty()) << file;
        }
    }
}

TEST_F(BattleDataStepsTest, TheDataIsTheSameOnEveryRun) {
    for (int index : {4}) {
        CMapData a, b;
        ASSERT_TRUE(FillCampaignMap(index, a));
        ASSERT_TRUE(FillCampaignMap(index, b));
        EXPECT_EQ(a.Encode(), b.Encode());
        CMissionData m, n;
        ASSERT_TRUE(FillCampaignMission(index, m));
        ASSERT_TRUE(FillCampaignMission(index, n));
        EXPECT_EQ(m.Encode(), n.Encode());
    }
}

}  // namespace
