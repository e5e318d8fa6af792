// The built-in mission scripts run over the squads of their sample missions: units stand
// where the sample puts them, and the tests destroy, scan, move or aim them at given steps
// and read when the battle ends and which objectives are achieved.
#include "BattleTestSupport.h"

#include "apps/mkdata/BattleDataSteps.h"
#include "game/battle/BuiltInMissionScripts.h"
#include "ScriptActions.h"
#include "game/battle/MissionData.h"
#include "game/battle/MissionScriptEngine.h"
#include "game/interface/ConsoleSystem.h"

namespace {


// Scripts are played against fake units without stepping the battle world: only the script engine
// runs, once per step number. A case names a sample mission and a list of timed actions; its
// squads become fake units, its script tables are handed to the engine, and the resulting end
// state and objective states are collected here for comparison. Controllers merely record the
// orders that reach them, which the network tests read back. The order matters: mission data, then
// script tables, then world and engine start, then play.
struct Outcome {
    int32_t endState;
    uint32_t endStep;  // the step in which the end state was set (0: never)
    std::vector<int32_t> primary;
    std::vector<int32_t> secondary;
};

// A world of fake units laid out like the mission data's squads.
class CampaignWorld : public WorldTest {
protected:
    // The squads must exist before SetupMission, which looks for the player among them, and the
    // console must be set before the engine starts. The engine is given a pointer to the mission's
    // script, so the mission has to outlive the play.
    void Build(CMissionData& mission) {
        for (const MissionSquad& plan : mission.Squads()) {
            CSquad* squad = world.GetSquadMgr()->CreateSquad(MakeSquadDesc(plan.Type, plan.Country, plan.Name));
            for (int32_t slot = 0; slot < kMissionSquadMembers; ++slot) {
                const MissionMember& member = plan.Members[slot];
                // A negative Reg means an empty slot: the member gets neither a unit nor a
                // controller.
                if (member.Unit.Reg < 0) continue;
                FakeUnit* unit = AddUnit(squad->GetMember(slot), plan.Country, member.Unit.Type);
                unit->SetPosition(member.Unit.Position.x, member.Unit.Position.y, member.Unit.Position.z);
                unit->SetDurability(100);  // life ratio 1
                // The controller keeps the kind planned in the mission data but only records
                // orders, so units move and aim just as the actions say.
                squad->GetMember(slot)->AttachController(new RecordingController(&world, member.ControllerKind));
            }
        }
        // Data without squads: the world only finds the player among the squads made here
        // (and adds default squads after them, which no script names).
        world.SetupMission(&noSquads);
        world.SetConsole(&console);
        engine.Start(&mission.Script());
    }

    // The cast relies on Build having filled the squads with nothing but FakeUnit objects. A
    // missing member or an empty slot gives null.
    FakeUnit* UnitOf(int32_t squad, int32_t member) {
        CSquadMember* m = world.GetMember(squad, member);
        return m ? static_cast<FakeUnit*>(m->GetUnit()) : nullptr;
    }

    // Squad actions are split into one action per slot and passed through here again, so empty
    // slots are dropped by the same null check as single actions.
    void Apply(const Action& action) {
        switch (action.kind) {
        case kKillSquad:
            for (int32_t m = 0; m < kSquadSlots; ++m) Apply({action.step, kKill, action.squad, m});
            break;
        case kScanSquad:
            for (int32_t m = 0; m < kSquadSlots; ++m) Apply({action.step, kScan, action.squad, m});
            break;
        default:
            if (FakeUnit* unit = UnitOf(action.squad, action.member)) ApplyTo(unit, action);
            break;
        }
    }

    void ApplyTo(FakeUnit* unit, const Action& action) {
        switch (action.kind) {
        case kKill:
            // Durability and the alive flag are both changed, so a condition that reads either one
            // sees the loss.
            unit->SetDurability(0);
            unit->SetAlive(false);
            break;
        case kScan: {
            // Scans are written into the player unit's own contact table, at the target's unit
            // index, so the player's unit must exist. A progress of 1000 is what the cases below
            // rely on as a complete scan.
            UnitContact& contact = world.GetPlayerUnit()->GetContacts()[world.GetUnitIndex(unit)];
            contact.Unit = unit;
            contact.ScanProgress = 1000;
            break;
        }
        case kMove:
            // The height becomes 0 whatever the sample gave.
            unit->SetPosition(action.x, 0.0f, action.z);
            break;
        case kTargetPlayer:
            unit->SetTarget(world.GetPlayerUnit());
            break;
        default:
            break;
        }
    }

    // Steps 1..last with the actions applied before their step's pass.
    Outcome Play(const std::vector<Action>& actions, uint32_t last) {
        // An end step of 0 means that the battle kept running, which is unambiguous because steps
        // count from 1.
        Outcome outcome{0, 0, {}, {}};
        for (uint32_t step = 1; step <= last; ++step) {
            // Actions of the same step are applied in list order. One dated after the last step
            // never happens.
            for (const Action& action : actions)
                if (action.step == step) Apply(action);
            // The step number passed here is the script's clock; the world's own Update is not
            // called. A kill at 600 is therefore in place for pass 600, and the annihilation cases
            // expect the end state at 601.
            engine.Run(world, step);
            // Only the first departure from the running state is dated. The state itself is read
            // after the last step, so it would show a later change.
            if (world.GetEndState() != kEndRunning && outcome.endStep == 0) outcome.endStep = step;
        }
        outcome.endState = world.GetEndState();
        const auto p = engine.GetPrimaryStates();
        const auto q = engine.GetSecondaryStates();
        outcome.primary.assign(p.begin(), p.end());
        outcome.secondary.assign(q.begin(), q.end());
        return outcome;
    }

    CMissionData noSquads;
    CMissionScriptEngine engine;
    ConsoleSystem console{&world, ""};
};

// The text labels failures, and the index picks the sample mission. A case's last step lies beyond
// its expected end, so the objective states are those left after the battle was decided.
struct CampaignCase {
    const char* what;
    int index;
    std::vector<Action> actions;
    uint32_t last;
    Outcome expected;
};


// Script time runs at 60 steps per second: 10 * 60 * 60 = 36000 and 15 * 60 * 60 = 54000.
constexpr uint32_t kTenMinutes = 36000;
constexpr uint32_t kFifteenMinutes = 54000;

// Each expected outcome lists end state, end step, primary states and secondary states; 3 is the
// state of an achieved objective. Effects show one pass after their action: in mission 1 the scan
// at 6100 counts from 6101, and three minutes more, 10800 steps, give the failure at 16901.
const std::vector<CampaignCase>& Cases() {
    // A local static is built on the first call, so the list is ready when the suite's
    // registration asks for its size during static initialization.
    static const std::vector<CampaignCase> cases = {
        {"10: annihilation within ten minutes", 10, KillSquads(600, {1, 2, 3}), 700, {kEndSuccess, 601, {3}, {3}}},
        {"10: annihilation after ten minutes", 10, KillSquads(kTenMinutes + 1, {1, 2, 3}), kTenMinutes + 10,
         {kEndSuccess, kTenMinutes + 2, {3}, {0}}},
        {"0: annihilation", 0, KillSquads(600, {1, 2, 3, 4}), 700, {kEndSuccess, 601, {3}, {3}}},
        {"0: annihilation after ten minutes", 0, KillSquads(kTenMinutes, {1, 2, 3, 4}), kTenMinutes + 10,
         {kEndSuccess, kTenMinutes + 1, {3}, {0}}},
        {"1: the train escapes", 1, {}, 12000, {kEndFailure, 11400, {0, 0, 0}, {0}}},
        {"1: train stopped, scanned, escape reached", 1,
         {{6000, kKill, 2, 0}, {6100, kScan, 2, 0}, {7000, kMove, 0, 0, 400, 1080}}, 20000,
         {kEndSuccess, 7001, {3, 3, 3}, {0}}},
        {"1: no escape within three minutes of the scan", 1, {{6000, kKill, 2, 0}, {6100, kScan, 2, 0}}, 20000,
         {kEndFailure, 6101 + 10800, {3, 3, 0}, {0}}},
        {"1: the enemy squad destroyed", 1, std::vector<Action>{{6000, kKill, 2, 0}} + KillSquads(6000, {1}), 6010,
         {kEndRunning, 0, {3, 0, 0}, {3}}},
        {"2: annihilation", 2, KillSquads(600, {1, 2, 3, 4, 5, 6, 8}), 700, {kEndSuccess, 601, {3}, {3}}},
        {"2: annihilation after ten minutes", 2, KillSquads(kTenMinutes, {1, 2, 3, 4, 5, 6, 8}), kTenMinutes + 10,
         {kEndSuccess, kTenMinutes + 1, {3}, {0}}},
        {"3: a trailer scanned and one at the recovery point", 3,
         {{100, kScan, 1, 2}, {200, kMove, 1, 0, 700, 200}}, 300, {kEndSuccess, 201, {3, 3}, {0}}},
        {"3: every trailer at the recovery point", 3,
         {{200, kMove, 1, 0, 700, 200}, {200, kMove, 1, 1, 710, 200}, {200, kMove, 1, 2, 720, 200},
          {200, kMove, 1, 3, 730, 200}},
         300, {kEndSuccess, 201, {0, 3}, {3}}},
        {"3: every trailer destroyed", 3, KillSquads(100, {1}), 200, {kEndFailure, 101, {0, 0}, {0}}},
        {"4: the trucks destroyed", 4, KillSquads(100, {5}), 200, {kEndRunning, 0, {0}, {3}}},
        {"5: scans complete, port cleared", 5,
         std::vector<Action>{{100, kScanSquad, 1}, {100, kScanSquad, 2}, {100, kScan, 3, 0}, {150, kScan, 4, 0}} +
             KillSquads(200, {4, 5, 6, 7, 8, 9}),
         300, {kEndSuccess, 201, {3, 3}, {3}}},
        {"5: ten minutes without the scans", 5, {{100, kScanSquad, 1}}, kTenMinutes + 10,
         {kEndFailure, kTenMinutes + 1, {0, 1}, {1}}},
        {"5: spotted before the scans", 5, {{50, kTargetPlayer, 5, 0}}, 100, {kEndFailure, 51, {0, 1}, {1}}},
        {"5: spotted after the scans", 5,
         {{50, kScanSquad, 1}, {50, kScanSquad, 2}, {50, kScan, 3, 0}, {100, kTargetPlayer, 5, 0}}, 200,
         {kEndRunning, 0, {3, 0}, {0}}},
        {"6: attackers annihilated", 6, KillSquads(600, {1, 2, 3, 4, 5}), 700, {kEndSuccess, 601, {3}, {3}}},
        {"6: attackers annihilated after the submarine", 6,
         KillSquads(300, {6}) + KillSquads(600, {1, 2, 3, 4, 5}), 700, {kEndSuccess, 601, {3}, {0}}},
        {"7: base cleared", 7, KillSquads(600, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 700,
         {kEndSuccess, 601, {3}, {3}}},
        {"8: guns destroyed and missiles scanned", 8, KillSquads(100, {1}) + std::vector<Action>{{100, kScanSquad, 2}},
         200, {kEndSuccess, 101, {3, 3}, {0}}},
        {"8: everything within fifteen minutes", 8,
         KillSquads(100, {1, 3, 4, 5, 6, 7, 8, 9}) + std::vector<Action>{{100, kScanSquad, 2}}, 200,
         {kEndSuccess, 101, {3, 3}, {3}}},
        {"8: a missile destroyed", 8, {{100, kKill, 2, 3}}, 200, {kEndFailure, 101, {0, 0}, {0}}},
        {"9: launchers destroyed, no success reported", 9,
         KillSquads(600, {1, 2, 3, 4, 6}), kFifteenMinutes + 100, {kEndRunning, 0, {3}, {0}}},
        {"9: vehicle stopped and scanned", 9,
         KillSquads(600, {1, 2, 3, 4, 6}) + std::vector<Action>{{900, kKill, 8, 0}, {900, kScan, 8, 0}}, 1000,
         {kEndRunning, 0, {3}, {3}}},
        {"9: fifteen minutes pass", 9, {}, kFifteenMinutes + 10, {kEndFailure, kFifteenMinutes + 1, {0}, {1}}},
    };
    return cases;
}

// The parameter is a position in Cases(), not a mission index; several cases share one mission.
class CampaignScriptTest : public CampaignWorld, public ::testing::WithParamInterface<size_t> {};

TEST_P(CampaignScriptTest, ReachesItsOutcome) {
    const CampaignCase& c = Cases()[GetParam()];
    // This local stays alive until Play has returned, as the engine works on the script inside it.
    CMissionData mission;
    ASSERT_TRUE(FillCampaignMission(c.index, mission));
    // A failed assertion ends the test here, before a world is built on incomplete tables.
    ASSERT_TRUE(BuildMissionScript(mission, c.index));
    Build(mission);
    const Outcome outcome = Play(c.actions, c.last);
    EXPECT_EQ(outcome.endState, c.expected.endState) << c.what;
    EXPECT_EQ(outcome.endStep, c.expected.endStep) << c.what;
    EXPECT_EQ(outcome.primary, c.expected.primary) << c.what;
    EXPECT_EQ(outcome.secondary, c.expected.secondary) << c.what;
}

// The end of Range is exclusive, so the parameters run from 0 to the last case and new cases are
// picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Campaign, CampaignScriptTest, ::testing::Range<size_t>(0, Cases().size()));

// Two network squads of two units each; member 0 of each squad listens.
class NetworkScriptTest : public CampaignWorld {
protected:
    // This hides the base Build and calls it at the end, once type, squads and script are in
    // place. The watched squad is the one whose destruction the script waits for.
    void Build(int32_t watched) {
        mission.SetMissionType(kMissionVersus);
        mission.Squads().resize(2);
        for (int32_t s = 0; s < 2; ++s) {
            MissionSquad& squad = mission.Squads()[size_t(s)];
            squad.Type = s == 0 ? kSquadNetFox : kSquadNetHound;
            squad.Country = s;
            // Reg 0 in the first two slots and -1 in the rest yields two units per squad.
            for (int32_t m = 0; m < kMissionSquadMembers; ++m) squad.Members[m].Unit.Reg = m < 2 ? 0 : -1;
        }
        // An assertion in a helper leaves only the helper, so after a failure the calling test
        // goes on with a world that has no squads.
        ASSERT_TRUE(BuildMissionScript(mission, 7, watched));
        CampaignWorld::Build(mission);
    }
    // The cast holds because the base Build attaches a recording controller to each member with a
    // unit. Orders pile up over several Play calls, so the result covers the whole test so far.
    std::vector<int32_t> Codes(int32_t squad) {
        std::vector<int32_t> codes;
        auto* listener = static_cast<RecordingController*>(world.GetMember(squad, 0)->GetController());
        for (const CMessage& m : listener->orders) codes.push_back(m.Code);
        return codes;
    }
    // The mission is a fixture member because the engine still uses its script after Build has
    // returned.
    CMissionData mission;
};

// Killing one of the two units must not tick the objective; only the loss of the second one does.
TEST_F(NetworkScriptTest, WatchesTheOpposingSquadAndTicksSquadZero) {
    EXPECT_EQ(NetworkScriptSquad(true, false), 1);
    EXPECT_EQ(NetworkScriptSquad(true, true), 0);
    EXPECT_EQ(NetworkScriptSquad(false, true), 0);
    Build(1);
    ASSERT_EQ(mission.Script().Primary.size(), 1u);
    EXPECT_EQ(mission.Script().Primary[0].Points, 100);
    EXPECT_EQ(mission.GetRadioCount(), 0);
    Play({{10, kKill, 1, 0}}, 20);
    EXPECT_TRUE(Codes(0).empty());
    // This second Play counts from step 1 again on the same world and engine, with the first kill
    // still in force. The action at 21 destroys the last unit of squad 1.
    const Outcome outcome = Play({{21, kKill, 1, 1}}, 30);
    EXPECT_EQ(outcome.primary, std::vector<int32_t>{0});  // only the tick; the state stays
    EXPECT_EQ(Codes(0), std::vector<int32_t>{kMsgPrimaryAchieved});
    EXPECT_TRUE(Codes(1).empty());
    // Wiping out the watched squad reports the objective but does not end the network battle.
    EXPECT_EQ(outcome.endState, kEndRunning);
}

// The message goes to squad 0 even though that is the squad just destroyed, and squad 1, which did
// the watching, hears nothing.
TEST_F(NetworkScriptTest, HoundPlayerWatchesSquadZeroWhoseTickGoesToSquadZero) {
    Build(0);
    Play({{5, kKillSquad, 0}}, 10);
    EXPECT_EQ(Codes(0), std::vector<int32_t>{kMsgPrimaryAchieved});
    EXPECT_TRUE(Codes(1).empty());
}

TEST(BuiltInScripts, IndexesWithoutAScriptLeaveTheTablesEmpty) {
    for (int32_t index : {-1, 11, 99}) {
        CMissionData mission;
        // The two leftover objectives show that the tables are cleared even when the call returns
        // false.
        mission.Script().Primary.resize(2);
        EXPECT_FALSE(BuildMissionScript(mission, index)) << index;
        EXPECT_TRUE(mission.Script().Primary.empty()) << index;
        EXPECT_EQ(mission.GetRadioCount(), 0) << index;
    }
}

// Radio chains end inside the table, and every radio message names a line that exists.
TEST(BuiltInScripts, MessagesNameWhatTheScriptHas) {
    for (int32_t index = 0; index <= 10; ++index) {
        CMissionData mission;
        // The script is built without filling in the squads first, so the tables are checked on
        // their own.
        ASSERT_TRUE(BuildMissionScript(mission, index));
        const MissionScriptTables& t = mission.Script();
        // The pointers refer into the mission's tables, so these must not grow while the list is
        // in use.
        std::vector<const CMessage*> messages;
        for (const TimerTrigger& e : t.Timers) messages.push_back(&e.Message);
        for (const AreaTrigger& e : t.Areas) messages.push_back(&e.Message);
        for (const StrengthTrigger& e : t.Strength) messages.push_back(&e.Message);
        for (const DetectionTrigger& e : t.Detection) messages.push_back(&e.Message);
        for (const ScriptRule& r : t.Rules)
            for (const CMessage& m : r.Messages) messages.push_back(&m);
        for (const CMessage* m : messages) {
            if (m->Code == kMsgRadio) { EXPECT_NE(mission.GetRadioMessage(m->Param), nullptr) << index; }
            // A negative parameter turns into a huge value in the cast to size_t, so this one
            // comparison rejects both ends of the range.
            if (m->Code == kMsgPrimaryAchieved) { EXPECT_LT(size_t(m->Param), t.Primary.size()) << index; }
            if (m->Code == kMsgSecondaryAchieved) { EXPECT_LT(size_t(m->Param), t.Secondary.size()) << index; }
            // Route points are numbered from 1, so 0 is rejected and kRoutePoints itself is valid.
            if (m->Code == kMsgRoute) { EXPECT_TRUE(m->Param >= 1 && m->Param <= kRoutePoints) << index; }
            if (m->Code != kMsgNone) { EXPECT_EQ(m->Issuer, kIssuerScript) << index; }
        }
        for (int32_t i = 0; i < mission.GetRadioCount(); ++i) {
            const int32_t next = mission.GetRadioMessage(i)->Next;
            // A follow-up line must lie after its own, which rules out loops: each link moves
            // forward, so a chain ends within the table. -1 ends it.
            EXPECT_TRUE(next == -1 || (next > i && next < mission.GetRadioCount())) << index << " M" << i;
        }
        for (const ScriptRule& r : t.Rules)
            for (const ScriptTerm& term : r.Conditions) EXPECT_GE(term.Index, 0) << index;
    }
}

}  // namespace
