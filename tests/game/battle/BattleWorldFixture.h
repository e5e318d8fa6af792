#pragma once
// A program folder and mission data for battle-world tests: the sample unit list with
// submarine and map-object records (units that exist without a window), the sample weapon
// list, and helpers that lay out squads in a CMissionData.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/battle/BattleWorld.h"
#include "game/battle/MissionData.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/data/WeaponData.h"
#include "game/units/Unit.h"
#include "tests/game/units/UnitTestSupport.h"

namespace world_test {

// A member slot with no unit, no weapons and an inert controller.
inline MissionMember EmptyMember(const char* name = "") {
    MissionMember m;
    std::strncpy(m.Name, name, sizeof m.Name - 1);
    m.ControllerKind = kControllerInert;
    m.Unit.Reg = -1;
    for (MissionWeaponSlot& w : m.Unit.Weapons) w = {0, -1, 0};
    return m;
}

// A member driving submarine record reg of country 0 at (x, 0, z).
inline MissionMember SubMember(const char* name, int32_t kind, int32_t reg = 0, float x = 0, float z = 0) {
    MissionMember m = EmptyMember(name);
    m.ControllerKind = kind;
    std::strncpy(m.ControllerName, name, sizeof m.ControllerName - 1);
    m.Unit.Country = 0;
    m.Unit.Type = kUnitSubmarine;
    m.Unit.Reg = reg;
    m.Unit.Position = CVector3(x, 0, z);
    return m;
}

inline MissionSquad Squad(int32_t type, int32_t country, const char* name) {
    MissionSquad s;
    std::strncpy(s.Name, name, sizeof s.Name - 1);
    s.Type = type;
    s.Country = country;
    for (int m = 0; m < kMissionSquadMembers; ++m) s.Members[m] = EmptyMember();
    return s;
}

class WorldFolder : public unit_test::UnitFolder {
public:
    WorldFolder() {
        unit_test::RecordDesc sub;
        sub.name = "Sub";
        sub.durability = 1000;
        WriteUnitList({sub, sub, sub}, {sub});
        WriteWeaponList();
    }

    void WriteWeaponList() {
        std::string text = CTempFolder::Read(std::filesystem::path(GM_SAMPLE_DATA_DIR) / "lists" / "武器リスト.txt");
        Write("Data/Weapon/weapons.txt", platform::Utf8ToCp932(text));
        CWeaponData list;
        ASSERT_TRUE(list.Load("Data\\Weapon\\weapons.txt"));
        ASSERT_TRUE(list.Save(platform::Utf8ToCp932("Data\\Weapon\\武器リスト.dat").c_str()));
    }
};

// A world on the folder with the mission laid out by the test.
class WorldTest : public ::testing::Test {
protected:
    // Single play: the player's squad (Type 0) with a player submarine in slot 0 and two
    // more submarines, and an enemy squad with one.
    void UseStandardMission() {
        MissionSquad fox = Squad(kSquadSingle, 0, "Fox");
        fox.Members[0] = SubMember("Fox 1", kControllerPlayer, 0, 100, 100);
        fox.Members[1] = SubMember("Fox 2", kControllerAi, 1, 120, 100);
        fox.Members[2] = SubMember("Fox 3", kControllerAi, 2, 140, 100);
        MissionSquad enemy = Squad(5, 1, "Enemy");
        enemy.Members[0] = SubMember("Enemy 1", kControllerAi, 0, 500, 500);
        data.Squads() = {fox, enemy};
    }

    CBattleWorld& Build(CNetGame* net = nullptr) {
        world = std::make_unique<CBattleWorld>(nullptr, nullptr, net, ".");
        world->SetupMission(&data);
        return *world;
    }

    void Step(int n) {
        for (int i = 0; i < n; ++i) world->Update();
    }

    WorldFolder folder;
    CMissionData data;
    std::unique_ptr<CBattleWorld> world;
};

}  // namespace world_test
