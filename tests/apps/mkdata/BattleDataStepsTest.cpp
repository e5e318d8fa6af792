// The campaign's battle data: every mission and map file of the mission list is written by the
// steps and read back by the game's own readers, with the squads the mission scripts need, and
// each mission's battlefield with map objects the map-object list knows and whose models exist,
// and cells on its terrain.
#include "apps/mkdata/BattleDataSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "apps/mkdata/BattleMaps.h"
#include "apps/mkdata/Battlefields.h"
#include "apps/mkdata/ListSteps.h"
#include "engine/render/LandScape.h"
#include "engine/render/ModelCache.h"
#include "engine/render/ModelMgr.h"
#include "game/battle/MapData.h"
#include "game/battle/MissionData.h"
#include "game/battle/Squad.h"
#include "game/data/BgmData.h"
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
    {4, 4, 3, 1, 4, 4, 4, 4},              // 3
    {4, 4, 2, 2, 2, 4, 2},                 // 4
    {4, 4, 2, 1, 1, 3, 1, 1, 2, 2},        // 5
    {4, 4, 4, 2, 4, 3, 1},                 // 6
    {4, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1},  // 7
    {4, 4, 4, 2, 1, 2, 2, 4, 1, 2},        // 8
    {4, 1, 1, 1, 1, 4, 1, 2, 1, 2, 2},     // 9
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
                EXPECT_EQ(unit.Damage, 0.0f) << "squad " << s << " member " << m << " starts whole";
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

// Every mission has a battlefield of its own: its terrain (no two alike), the map-object list
// and models in its folder, placements the list knows, cells that follow its ground, and no
// unit of the mission that moves starting on a blocked cell (in a building, a tree or the water).
TEST_F(BattleDataStepsTest, EveryMissionHasItsOwnBattlefield) {
    Run({"map-object list", "battle scenery", "map-object models", "map data", "unit list", "mission data"});
    std::vector<std::string> heightImages;
    for (int index = 0; index < kCampaignMissions; ++index) {
        SCOPED_TRACE(index);
        const std::string folder = "Data\\Map\\" + CampaignField(index).folder;
        CMapObjectList objects;
        ASSERT_TRUE(objects.LoadMapObjectList(platform::Utf8ToCp932(folder + "\\MapObject\\マップオブジェクトリスト.txt").c_str()));
        CModelMgr models(nullptr);
        LandScapeDesc desc;
        std::snprintf(desc.heightMap, sizeof desc.heightMap, "%s\\Landscape\\Heightmap.raw", folder.c_str());
        std::snprintf(desc.tilePrefix, sizeof desc.tilePrefix, "%s\\Landscape\\T", folder.c_str());
        desc.heightScale = MapEnvironment{}.HeightScale;
        CLandScape* land = models.CreateLandScape(desc);
        ASSERT_NE(land, nullptr);
        EXPECT_EQ(land->GetSizeX(), 2048.0f);
        heightImages.push_back(CTempFolder::Read(folder_.Path() / "Data" / "Map" / CampaignField(index).folder / "Landscape" / "Heightmap.raw"));

        CMapData map;
        ASSERT_TRUE(map.Read(("Data\\Mission\\" + CampaignMapFile(index)).c_str()));
        EXPECT_EQ(map.GetMapFolder(), folder);
        ASSERT_EQ(map.GetWidth(), kBattleMapSide);
        ASSERT_EQ(map.GetHeight(), kBattleMapSide);
        ASSERT_FALSE(map.Placements().empty());
        for (const MapObjectPlacement& p : map.Placements()) {
            const CMapObjectListItem* item = objects.GetAt(p.Type, p.Reg);
            ASSERT_NE(item, nullptr) << p.Name;
            CModelCache image;
            const std::string file = item->GetFileName();
            EXPECT_TRUE(image.Read((folder + "\\MapObject\\" + file).c_str())) << file;
        }
        ASSERT_EQ(map.SectorObjects().size(), size_t(map.GetSectorCount()));
        if (!map.Walls().empty()) { ASSERT_EQ(map.SectorWalls().size(), size_t(map.GetSectorCount())); }
        size_t listed = 0;
        for (const auto& sector : map.SectorObjects()) listed += sector.size();
        EXPECT_GE(listed, map.Placements().size()) << "every object stands in a sector";
        for (int c : {40, 200, 300, 460}) {
            const MapCell& cell = map.Cells()[size_t(c) * kBattleMapSide + size_t(c)];
            EXPECT_NEAR(float(cell.Height), land->GetHeightAt(float(c) * 4.0f, float(c) * 4.0f, nullptr), 1.5f) << c;
        }
        land->Release();

        CMissionData mission;
        ASSERT_TRUE(mission.Read(("Data\\Mission\\" + CampaignMissionFile(index)).c_str()));
        for (const MissionSquad& squad : mission.Squads()) {
            for (const MissionMember& member : squad.Members) {
                // Units that never move (the submarine in the water, containers) may stand anywhere.
                if (member.Unit.Reg < 0 || member.ControllerKind == kControllerInert) continue;
                const int column = int(member.Unit.Position.x / 4), row = int(member.Unit.Position.z / 4);
                EXPECT_EQ(map.Cells()[size_t(row) * kBattleMapSide + size_t(column)].Flags & 0x00FF0000, 0u)
                    << "a unit starts on a blocked cell at " << member.Unit.Position.x << ", " << member.Unit.Position.z;
            }
        }
    }
    for (size_t a = 0; a < heightImages.size(); ++a) {
        for (size_t b = a + 1; b < heightImages.size(); ++b) EXPECT_NE(heightImages[a], heightImages[b]) << a << " " << b;
    }
}

// The network missions of the mission list have their files: Fox (and Hound in versus play,
// of the other country) for the players, on a battlefield the campaign built.
TEST_F(BattleDataStepsTest, NetworkMissionsHaveTheirFiles) {
    Run({"mission list", "map data", "mission data"});
    CMissionList list;
    ASSERT_TRUE(list.Load(SJIS("Data\\Mission\\ミッションリスト.dat")));
    for (int number = 0; number < kNetworkMissions; ++number) {
        SCOPED_TRACE(number);
        const int32_t section = number < 2 ? 1 : 2;
        const MissionListRecord* record = list.GetData(ListKey{section, number % 2});
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(std::string(record->MissionFile), NetworkMissionFile(number));
        EXPECT_EQ(std::string(record->MapFile), NetworkMapFile(number));
        CMissionData mission;
        ASSERT_TRUE(mission.Read(("Data\\Mission\\" + NetworkMissionFile(number)).c_str()));
        EXPECT_EQ(mission.GetMissionType(), section == 1 ? kMissionCooperative : kMissionVersus);
        ASSERT_GE(mission.GetSquadCount(), 2);
        EXPECT_EQ(mission.Squads()[0].Type, kSquadNetFox);
        if (section == 2) {
            EXPECT_EQ(mission.Squads()[1].Type, kSquadNetHound);
            EXPECT_NE(mission.Squads()[1].Country, mission.Squads()[0].Country);
        } else {
            EXPECT_NE(mission.Squads()[1].Country, mission.Squads()[0].Country) << "squad 1 is the enemy the script watches";
        }
        CMapData map;
        ASSERT_TRUE(map.Read(("Data\\Mission\\" + NetworkMapFile(number)).c_str()));
        EXPECT_EQ(map.GetMapFolder(), "Data\\Map\\" + CampaignField(NetworkMissionField(number)).folder);
    }
}

// The two missions that count the standing map objects count only what they name: the
// containers to destroy, the supplies to keep. Elsewhere buildings break.
TEST_F(BattleDataStepsTest, CountedObjectsAreTheOnlyDestructibleOnes) {
    const struct {
        int index;
        int32_t counted;  // building item, -1 for none
    } kCases[] = {{4, kContainer}, {7, kSupply}, {8, -1}, {10, -1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.index);
        CMapData map;
        ASSERT_TRUE(FillCampaignMap(c.index, map));
        int counted = 0, others = 0;
        for (const MapObjectPlacement& p : map.Placements()) {
            if (!p.Destructible) continue;
            (p.Type == kBuildingObject && p.Reg == c.counted ? counted : others) += 1;
        }
        if (c.counted >= 0) {
            EXPECT_GT(counted, 0);
            EXPECT_EQ(others, 0);
        } else {
            EXPECT_GT(others, 0);
        }
    }
}

// Water is blocked to units except where a bridge crosses it, whose deck lies level with the
// banks.
TEST_F(BattleDataStepsTest, BridgesCrossTheRiver) {
    const int kBridgehead = 0;
    CMapData map;
    ASSERT_TRUE(FillCampaignMap(kBridgehead, map));
    const Battlefield& field = CampaignField(kBridgehead);
    ASSERT_TRUE(field.water);
    int bridges = 0;
    auto blocked = [&](float x, float z) {
        return (map.Cells()[size_t(z / 4) * kBattleMapSide + size_t(x / 4)].Flags & 0x00FF0000) != 0;
    };
    for (const MapObjectPlacement& p : map.Placements()) {
        if (p.Type != kBridgeObject) continue;
        ++bridges;
        ASSERT_TRUE(field.water(p.Position.x, p.Position.z)) << "the bridge stands over water";
        EXPECT_FALSE(blocked(p.Position.x, p.Position.z));
        EXPECT_TRUE(blocked(p.Position.x + 30, p.Position.z)) << "the river beside it";
        EXPECT_NEAR(p.Position.y + 4.0f, BattleGroundHeight(kBridgehead, p.Position.x, p.Position.z + 30), 1.0f);
        EXPECT_NEAR(p.Position.y + 4.0f, BattleGroundHeight(kBridgehead, p.Position.x, p.Position.z - 30), 1.0f);
    }
    EXPECT_EQ(bridges, 2);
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

// A list source is read as far as what becomes a text the game's list loader takes: a music list
// with 17 MiB of notes before its first header is built; a source a byte past the most is
// refused by its size.
TEST(ListSources, ASourceIsReadAsFarAsTheGamesListLoaderReads) {
    CTempFolder source;
    CTempFolder out;
    namespace fs = std::filesystem;
    fs::copy(fs::path(GM_SAMPLE_DATA_DIR) / "lists", source.Path() / "lists", fs::copy_options::recursive);
    const fs::path music = source.Path() / "lists" / "ＢＧＭリスト.txt";
    const std::string text = CTempFolder::Read(music);
    std::string notes;
    while (notes.size() < (size_t{17} << 20)) notes += "# " + std::string(61, 'x') + "\n";
    const auto build = [&] {
        for (const BuildStep& step : ListBuildSteps()) {
            if (std::strcmp(step.name, "music list") == 0) return step.run(BuildContext{source.Path(), out.Path()});
        }
        return false;
    };
    source.Write(fs::relative(music, source.Path()), notes + text);
    ASSERT_TRUE(build());
    platform::SetProgramFolder(out.Path());
    CBgmData list;
    ASSERT_TRUE(list.Load(SJIS("Data\\BGM\\ＢＧＭリスト.dat")));
    EXPECT_GT(list.GetCount(0), 0);
    EXPECT_GT(list.GetCount(1), 0);
    platform::SetProgramFolder({});
    source.Write(fs::relative(music, source.Path()), "");
    fs::resize_file(music, kMaxListSourceBytes + 1);
    EXPECT_FALSE(build());
}

}  // namespace
