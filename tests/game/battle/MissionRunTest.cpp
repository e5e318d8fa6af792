// Headless battles of the sample campaign: the mission manager builds each mission with its
// built-in script, the world steps, and units are destroyed, scanned or moved at given steps
// until the script ends the battle.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/BuildingObject.h"
#include "game/battle/MissionData.h"
#include "game/battle/MissionMgr.h"
#include "game/battle/SquadMember.h"
#include "game/interface/ConsoleSystem.h"
#include "game/units/Unit.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "ScriptActions.h"

namespace {


// One battle: which record of section 0 to build, what to do at which step, and what must have
// come of it after the last step.
struct RunCase {
    const char* what;
    int32_t index;
    std::vector<Action> actions;
    // The battle is stepped this far even when it ends sooner, so the states below must also hold
    // after the end.
    uint32_t last;
    int32_t endState;
    // First step after which the battle is no longer running; 0 means it never ended, which is
    // unambiguous because steps count from 1.
    uint32_t endStep;
    // One state per objective in table order; 3 is kScriptFired, the state an achieved objective
    // is left in.
    std::vector<int32_t> primary;
    std::vector<int32_t> secondary;
};


// The player's squad moved to the train mission's far west, away from the railway.
std::vector<Action> SquadAway(uint32_t step) {
    std::vector<Action> actions;
    // Members stand 16 apart along x, at 200, 216, 232 and 248, so they do not share one spot.
    for (int32_t m = 0; m < 4; ++m) actions.push_back({step, kMove, 0, m, 200.0f + 16.0f * float(m), 1600.0f});
    return actions;
}

// Each test parameter is an index into this list. Most end steps lie one past the deciding action:
// units killed at step 5 fire their trigger in that step, and a rule that tests it acts in the
// next, 6. The escape limit runs from the step after the scan: 5201 + 10800 = 16001, where 10800
// steps are three minutes at 60 a second.
const std::vector<RunCase>& Cases() {
    // Built on first use, so the list is ready when the suite below asks for its size, whatever
    // the order of static initialisation.
    static const std::vector<RunCase> cases = {
        {"10: enemy destroyed", 10, KillSquads(5, {1, 2, 3}), 10, kEndSuccess, 6, {3}, {3}},
        {"0: enemy destroyed", 0, KillSquads(5, {1, 2, 3, 4}), 10, kEndSuccess, 6, {3}, {3}},
        // The train comes on at 5100.
        {"1: train stopped and scanned, escape reached", 1,
         {{5200, kKill, 2, 0}, {5200, kScan, 2, 0}, {5300, kMove, 0, 0, 400, 1080}}, 5310, kEndSuccess, 5301,
         {3, 3, 3}, {0}},
        // In the long waits the player's squad stands far west of the railway, out of the
        // enemy's sight, and of the train's: the rules end it, not a fight.
        {"1: no escape within three minutes of the scan", 1,
         SquadAway(1) + std::vector<Action>{{5200, kKill, 2, 0}, {5200, kScan, 2, 0}}, 16100, kEndFailure, 5201 + 10800,
         {3, 3, 0}, {0}},
        {"2: enemy destroyed", 2, KillSquads(5, {1, 2, 3, 4, 5, 6, 8}), 10, kEndSuccess, 6, {3}, {3}},
        {"3: transport found, a trailer recovered", 3, {{5, kScan, 1, 0}, {10, kMove, 1, 0, 700, 200}}, 15,
         kEndSuccess, 11, {3, 3}, {0}},
        {"4: containers and trucks destroyed", 4,
         std::vector<Action>{{5, kDestroyMapObjects}} + KillSquads(5, {5}), 10, kEndSuccess, 6, {3}, {3}},
        {"5: scans complete, port cleared", 5,
         std::vector<Action>{{5, kScanSquad, 1}, {5, kScanSquad, 2}, {5, kScan, 3, 0}, {5, kScan, 4, 0}} +
             KillSquads(10, {4, 5, 6, 7, 8, 9}),
         15, kEndSuccess, 11, {3, 3}, {3}},
        {"6: attackers destroyed", 6, KillSquads(5, {1, 2, 3, 4, 5}), 10, kEndSuccess, 6, {3}, {3}},
        {"7: base cleared", 7, KillSquads(5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 10, kEndSuccess, 6, {3}, {3}},
        {"8: guns destroyed, missiles scanned", 8,
         KillSquads(5, {1}) + std::vector<Action>{{5, kScanSquad, 2}}, 10, kEndSuccess, 6, {3, 3}, {0}},
        {"9: launchers destroyed: no success", 9, KillSquads(5, {1, 2, 3, 4, 6}), 30, kEndRunning, 0, {3}, {0}},
        {"1: the train escapes", 1, SquadAway(1), 11400, kEndFailure, 11400, {0, 0, 0}, {0}},
    };
    return cases;
}

class MissionRunTest : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override {
        platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
        manager = std::make_unique<CMissionMgr>(nullptr, nullptr, nullptr, ".");
    }
    void TearDown() override {
        manager.reset();
        platform::SetProgramFolder({});
    }

    // Gives null for a slot without a member or a member without a unit; Apply relies on that to
    // pass over gaps in a squad.
    CUnit* UnitOf(int32_t squad, int32_t member) const {
        CSquadMember* m = world->GetMember(squad, member);
        return m ? m->GetUnit() : nullptr;
    }

    void Apply(const Action& a) {
        if (a.kind == kKillSquad || a.kind == kScanSquad) {
            // A squad action becomes four single actions, one per slot, handled by calling this
            // method again. Slots without a unit drop out at the null test below.
            for (int32_t m = 0; m < 4; ++m) Apply({a.step, a.kind == kKillSquad ? kKill : kScan, a.squad, m});
            return;
        }
        if (a.kind == kDestroyMapObjects) {
            for (CBuildingObject* o = world->GetMap()->GetFirstMapObject(); o;
                 o = static_cast<CBuildingObject*>(o->GetNext())) {
                // Damage equal to the remaining durability destroys the object in one blow,
                // however strong it is.
                if (o->IsDestructible()) o->Damage(o->GetDurability());
            }
            return;
        }
        CUnit* unit = UnitOf(a.squad, a.member);
        if (!unit) return;
        if (a.kind == kKill) {
            // Takes effect in the Update of the same step, because actions are applied before the
            // world moves on.
            unit->SetDurability(0);
        } else if (a.kind == kScan) {
            // Contacts are indexed by the unit's index in the world. A progress of 1000 is a
            // complete scan, so the script sees the unit as scanned without any scanning time.
            world->GetPlayerUnit()->GetContacts()[world->GetUnitIndex(unit)].ScanProgress = 1000;
        } else if (a.kind == kMove) {
            // Keeps the unit's height and changes x and z alone.
            unit->SetPosition(CVector3(a.x, unit->GetPosition().y, a.z));
        }
    }

    std::unique_ptr<CMissionMgr> manager;
    // Belongs to the manager, so it must not be used once TearDown has reset that.
    CBattleWorld* world = nullptr;
};

TEST_P(MissionRunTest, TheScriptEndsTheBattle) {
    const RunCase& c = Cases()[GetParam()];
    // No setups are passed, so the squads stay as the mission file has them, the player's unit
    // included.
    world = manager->BuildMission(0, c.index, nullptr);
    ASSERT_NE(world, nullptr) << c.what;
    ASSERT_NE(world->GetPlayerUnit(), nullptr) << c.what;
    uint32_t endStep = 0;
    for (uint32_t step = 1; step <= c.last; ++step) {
        // Actions come before the Update of their step, in list order; several may share a step,
        // such as a kill and a scan at 5200.
        for (const Action& a : c.actions)
            if (a.step == step) Apply(a);
        world->Update();
        // Records the first change alone; later steps leave endStep as it is.
        if (endStep == 0 && world->GetEndState() != kEndRunning) endStep = step;
    }
    EXPECT_EQ(world->GetEndState(), c.endState) << c.what;
    EXPECT_EQ(endStep, c.endStep) << c.what;
    const CMissionData* data = world->GetMissionData();
    const int32_t* p = world->GetPrimaryStates();
    const int32_t* q = world->GetSecondaryStates();
    ASSERT_TRUE(p && q) << c.what;
    // The world hands out bare pointers, so the lengths come from the mission's own script tables.
    EXPECT_EQ(std::vector<int32_t>(p, p + data->Script().Primary.size()), c.primary) << c.what;
    EXPECT_EQ(std::vector<int32_t>(q, q + data->Script().Secondary.size()), c.secondary) << c.what;
}

// The upper bound of Range is exclusive, so the parameters run from 0 to the last case.
INSTANTIATE_TEST_SUITE_P(Campaign, MissionRunTest, ::testing::Range<size_t>(0, Cases().size()));

TEST(MissionRun, TheConsoleShowsTheScriptsObjectives) {
    platform::SetProgramFolder(GM_SAMPLE_GAME_DIR);
    {
        CMissionMgr manager(nullptr, nullptr, nullptr, ".");
        CBattleWorld* world = manager.BuildMission(0, 5, nullptr);
        ASSERT_NE(world, nullptr);
        ConsoleSystem console(world, "");
        // The console lives on the stack and is destroyed before the manager and its world, hence
        // the detach at the end of the block.
        world->SetConsole(&console);
        const CObjectivePanel* panel = console.GetObjectivePanel();
        // No Update has run, so these are the starting lines: the first primary is shown, while
        // the second and the secondary already have their entries but stay hidden until the script
        // arms them.
        EXPECT_STREQ(panel->GetPrimary(0)->Text, SJIS("PT:１０分以内にコンテナと潜水艦をスキャニング"));
        EXPECT_EQ(panel->GetPrimary(0)->State, kLineShown);
        EXPECT_EQ(panel->GetPrimary(1)->State, kLineHidden);
        EXPECT_STREQ(panel->GetSecondary(0)->Text, SJIS("ST:Ｘｓ２Ｐのスキャニング"));
        EXPECT_EQ(panel->GetSecondary(0)->State, kLineHidden);
        world->SetConsole(nullptr);
    }
    platform::SetProgramFolder({});
}

}  // namespace
