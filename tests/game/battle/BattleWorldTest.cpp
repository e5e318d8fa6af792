// The battle world's step: end-state rules, pause, host and client steps, scan sharing in
// the player's squad, area tests, elapsed time, the random generator and the network entry
// points.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Random.h"
#include "game/battle/BattleChecksum.h"
#include "game/battle/Message.h"
#include "game/battle/NetUnitState.h"
#include "game/interface/ConsoleSystem.h"
#include "game/net/NetGame.h"
#include "game/weapons/BulletMgr.h"
#include "tests/game/battle/BattleWorldFixture.h"

using namespace world_test;

namespace {

// Each test lays out a mission in the fixture's data, builds a world from it with Build, and
// drives that world with Step. Unit indexes follow squad and slot order, so in the standard
// mission 0 to 2 are the Fox submarines, 0 being the player's, and 3 is the lone enemy. Changes to
// the mission data have to come before Build, while changes to live units come after it. State is
// read back through the world's getters or folded into a checksum where a whole world is compared.
CMessage WorldMessage(int32_t code) {
    CMessage m;
    m.Code = code;
    m.Destination = kChannelWorld;
    return m;
}

// Success is not final: each step looks at the player's unit again, so losing it later turns the
// result into a failure.
TEST_F(WorldTest, EndStateFollowsThePlayerUnitAndTheHour) {
    UseStandardMission();
    CBattleWorld& w = Build();
    ASSERT_NE(w.GetPlayerUnit(), nullptr);

    Step(1);
    EXPECT_EQ(w.GetEndState(), kEndRunning);
    // The message takes effect on delivery, with no step in between; the step after it must leave
    // the success standing.
    w.DeliverMessage(0, 0, WorldMessage(kMsgSuccess));
    EXPECT_EQ(w.GetEndState(), kEndSuccess);
    Step(1);
    EXPECT_EQ(w.GetEndState(), kEndSuccess);

    // Lost after the success: failed after all.
    w.GetPlayerUnit()->SetAlive(false);
    Step(1);
    EXPECT_EQ(w.GetEndState(), kEndFailure);
}

// The limit is 60 * 60 * 60 = 216000 frames. Frame 216000 itself still counts as in time, and the
// next step overrides even a reported success.
TEST_F(WorldTest, TheStepAboveOneHourFailsEvenAWonBattle) {
    // The player alone: an hour of steps stays quick in the sanitized build.
    MissionSquad fox = Squad(kSquadSingle, 0, "Fox");
    // The other slots stay empty members with Reg -1, so this world holds a single unit.
    fox.Members[0] = SubMember("Fox 1", kControllerPlayer, 0, 100, 100);
    data.Squads() = {fox};
    CBattleWorld& w = Build();
    w.DeliverMessage(0, 0, WorldMessage(kMsgSuccess));
    Step(int(CBattleWorld::kTimeLimitFrames));
    EXPECT_EQ(w.GetFrame(), 216000u);
    EXPECT_EQ(w.GetEndState(), kEndSuccess);
    Step(1);
    EXPECT_EQ(w.GetEndState(), kEndFailure);
}

// The frame counter alone would not show a unit that moved during the pause, so the checksum taken
// before the ten steps is compared as well.
TEST_F(WorldTest, PauseFreezesASinglePlayerWorld) {
    UseStandardMission();
    CBattleWorld& w = Build();
    Step(3);
    w.SetPause(true);
    EXPECT_TRUE(w.IsPaused());
    const uint64_t before = BattleChecksum::Compute(w);
    Step(10);
    EXPECT_EQ(w.GetFrame(), 3u);
    EXPECT_EQ(BattleChecksum::Compute(w), before);
    w.SetPause(false);
    Step(1);
    EXPECT_EQ(w.GetFrame(), 4u);
}

TEST_F(WorldTest, PauseShowsTheMissionClocksSign) {
    UseStandardMission();
    CBattleWorld& w = Build();
    ConsoleSystem console(&w, ".");
    w.SetConsole(&console);
    w.SetPause(true);
    EXPECT_TRUE(console.GetMissionClock()->IsIndicatorShown());
    w.SetPause(false);
    EXPECT_FALSE(console.GetMissionClock()->IsIndicatorShown());
}

// With a network game attached the same events that stop or end a single-player world have no such
// effect: five steps count five frames although pause is set and the player's unit is dead.
TEST_F(WorldTest, NetworkHostIgnoresPauseAndNeverEnds) {
    UseStandardMission();
    data.SetMissionType(kMissionCooperative);
    data.Squads()[0].Type = kSquadNetFox;
    CNetGame net;
    net.SetRole(kNetRoleHostOnly);
    CBattleWorld& w = Build(&net);
    w.SetPause(true);
    w.GetPlayerUnit()->SetAlive(false);
    Step(5);
    EXPECT_EQ(w.GetFrame(), 5u);
    EXPECT_EQ(w.GetEndState(), kEndRunning);
    // The host's projectiles do cause damage; the client test below expects 0 here.
    EXPECT_EQ(w.GetBulletMgr()->GetDamageFlag(), 1);
}

TEST_F(WorldTest, NetworkClientProjectilesCauseNoDamage) {
    UseStandardMission();
    data.SetMissionType(kMissionVersus);
    CNetGame net;  // role 0: client only
    CBattleWorld& w = Build(&net);
    Step(1);
    EXPECT_EQ(w.GetFrame(), 1u);
    EXPECT_EQ(w.GetBulletMgr()->GetDamageFlag(), 0);
    CUnit* unit = w.GetUnitAt(0);
    const int32_t durability = unit->GetDurability();
    // The blast is centred on the unit itself, so distance cannot be the reason that its
    // durability stays the same.
    w.GetBulletMgr()->BlastDamage(unit->GetPosition(), 100, 50.0f, nullptr);
    EXPECT_EQ(unit->GetDurability(), durability);
}

TEST_F(WorldTest, BlastDamageReachesLiveUnitsWithinTheRadius) {
    UseStandardMission();
    CBattleWorld& w = Build();
    // Units at x = 100, 120, 140 on z = 100; the blast at x = 100 with radius 20.
    w.GetBulletMgr()->BlastDamage(CVector3(100, 0, 100), 100, 20.0f, nullptr);
    EXPECT_LT(w.GetUnitAt(0)->GetDurability(), 1000);
    // Unit 1 stands exactly 20 from the centre, so the radius itself still counts as hit, unlike
    // the border in the area tests. Unit 2, at 40, is out of reach.
    EXPECT_LT(w.GetUnitAt(1)->GetDurability(), 1000);
    EXPECT_EQ(w.GetUnitAt(2)->GetDurability(), 1000);
    EXPECT_EQ(w.GetUnitAt(3)->GetDurability(), 1000);
}

// Steps on a type the world does not handle leave the frame counter at 0 instead of falling back
// to single play.
TEST_F(WorldTest, AnUnknownMissionTypeDoesNotStep) {
    UseStandardMission();
    data.SetMissionType(7);
    CBattleWorld& w = Build();
    Step(3);
    EXPECT_EQ(w.GetFrame(), 0u);
}

// Player squad: slot 0 alive (scan 300 of unit 3), slot 1 dead (800), slot 2 alive (500).
TEST_F(WorldTest, ScanProgressIsSharedInThePlayersSquadOnly) {
    // After a step every member of the player's squad holds the highest progress found in the
    // squad for each contact. Entry 3 is max(300, 800, 500) = 800 for all three.
    UseStandardMission();
    CBattleWorld& w = Build();
    CUnit* a = w.GetUnitAt(0);
    CUnit* dead = w.GetUnitAt(1);
    CUnit* c = w.GetUnitAt(2);
    CUnit* enemy = w.GetUnitAt(3);
    // A dead member still takes part both ways: its 800 is passed on, and it receives the 40 that
    // only slot 2 had for entry 0.
    dead->SetAlive(false);
    a->GetContacts()[3].ScanProgress = 300;
    dead->GetContacts()[3].ScanProgress = 800;
    c->GetContacts()[3].ScanProgress = 500;
    c->GetContacts()[0].ScanProgress = 40;
    // The enemy's 900 for entry 0 must not leak into the player's squad, whose own highest value
    // there is 40.
    enemy->GetContacts()[0].ScanProgress = 900;
    Step(1);
    EXPECT_EQ(a->GetContacts()[3].ScanProgress, 800);
    EXPECT_EQ(dead->GetContacts()[3].ScanProgress, 800);
    EXPECT_EQ(c->GetContacts()[3].ScanProgress, 800);
    EXPECT_EQ(a->GetContacts()[0].ScanProgress, 40);
    EXPECT_EQ(dead->GetContacts()[0].ScanProgress, 40);
    EXPECT_EQ(enemy->GetContacts()[0].ScanProgress, 900);
}

// Both tests compare strictly. For the circle of radius 5, (3, 4) gives 9 + 16 = 25 and is
// outside, while (3, 3.9) gives 24.21 and is inside.
TEST(WorldAreas, PointsOnTheBorderAreOutside) {
    const float rect[4] = {10, 20, 40, 30};  // MinX, MaxX, MaxZ, MinZ
    const float circle[4] = {0, 0, 5, 0};
    struct Case {
        float x, z;
        bool inRect, inCircle;
    } cases[] = {
        {15, 35, true, false}, {10, 35, false, false}, {20, 35, false, false}, {15, 40, false, false},
        {15, 30, false, false}, {3, 4, false, false},  {3, 3.9f, false, true},  {0, 0, false, true},
        {-4.9f, 0, false, true}, {0, -5, false, false},
    };
    for (const Case& c : cases) {
        // The heights 1000 and -1000 are far from the shapes, which shows that only x and z
        // decide.
        EXPECT_EQ(CBattleWorld::IsInRect(c.x, 1000, c.z, rect), c.inRect) << c.x << "," << c.z;
        EXPECT_EQ(CBattleWorld::IsInCircle(c.x, -1000, c.z, circle), c.inCircle) << c.x << "," << c.z;
    }
}

// Frames are divided by 60 and the remainder dropped, so 59 frames give 0 and the 60th gives 1.
TEST_F(WorldTest, ElapsedSecondsCountWholeMinutesOfFrames) {
    UseStandardMission();
    CBattleWorld& w = Build();
    Step(59);
    EXPECT_EQ(w.GetElapsedSeconds(), 0u);
    Step(1);
    EXPECT_EQ(w.GetElapsedSeconds(), 1u);
}

TEST_F(WorldTest, EveryWorldStartsFromTheSameRandomState) {
    UseStandardMission();
    uint32_t first[4];
    {
        CBattleWorld& w = Build();
        // The numbers are drawn straight after Build, so the comparison also covers whatever the
        // setup itself takes from the generator.
        for (uint32_t& v : first) v = w.GetRandom()->GetRange(0, 1000000);
    }
    // This destroys the first world, so nothing may use the reference from the block above
    // afterwards.
    world.reset();
    CBattleWorld& again = Build();
    for (uint32_t v : first) EXPECT_EQ(again.GetRandom()->GetRange(0, 1000000), v);
    CRandom reference(1000);
    CRandom fresh(1000);
    EXPECT_EQ(fresh.GetRand(), reference.GetRand());
}

// The second run is checked one step early too: the mismatch at 119 shows that the checksum really
// follows the state, so the match at 120 means something.
TEST_F(WorldTest, TwoRunsGiveTheSameChecksum) {
    UseStandardMission();
    Build();
    Step(120);
    const uint64_t first = BattleChecksum::Compute(*world);
    world.reset();
    Build();
    Step(119);
    EXPECT_NE(BattleChecksum::Compute(*world), first);
    Step(1);
    EXPECT_EQ(BattleChecksum::Compute(*world), first);
}

TEST_F(WorldTest, WithoutAPlayerUnitTheBattleFailsCleanly) {
    UseStandardMission();
    // The member keeps its player controller, so the controller is found while the unit is null
    // and both index getters answer -1.
    data.Squads()[0].Members[0].Unit.Reg = -1;  // the player's member has no unit
    CBattleWorld& w = Build();
    ASSERT_NE(w.GetPlayerController(), nullptr);
    EXPECT_EQ(w.GetPlayerUnit(), nullptr);
    EXPECT_EQ(w.GetPlayerUnitIndex(), -1);
    EXPECT_EQ(w.GetPlayerTargetIndex(), -1);
    Step(2);
    EXPECT_EQ(w.GetEndState(), kEndFailure);
    EXPECT_TRUE(w.Render());
}

// Empty mission data makes the world add one squad of its own, without units. No player is found,
// and the first step ends in failure.
TEST_F(WorldTest, DefaultSquadsHaveNoUnitsAndNoPlayer) {
    CBattleWorld& w = Build();  // no squads in the mission data
    ASSERT_EQ(w.GetSquadCount(), 1);
    EXPECT_EQ(w.GetSquadAt(0)->GetType(), kSquadSingle);
    EXPECT_STREQ(w.GetSquadAt(0)->GetName(), "Fox");
    EXPECT_EQ(w.GetUnitCount(), 0);
    EXPECT_EQ(w.GetPlayerController(), nullptr);
    Step(1);
    EXPECT_EQ(w.GetEndState(), kEndFailure);
}

TEST_F(WorldTest, UnitStateReadsOnlyTheLowByteOfTheUnitIndex) {
    UseStandardMission();
    CBattleWorld& w = Build();
    NetUnitState state;
    // 0x100 + 2 is 258, whose low byte is 2, so the state lands on unit 2.
    state.UnitIndex = 0x100 + 2;
    state.X = 1;
    state.Y = 2;
    state.Z = 3;
    state.Yaw = 1234;
    state.Yaw2 = -5;
    EXPECT_TRUE(w.ApplyUnitState(state));
    CUnit* unit = w.GetUnitAt(2);
    EXPECT_EQ(unit->GetPosition().x, 1.0f);
    EXPECT_EQ(unit->GetPosition().z, 3.0f);
    EXPECT_EQ(unit->GetYaw(), 1234);
    EXPECT_EQ(unit->GetYaw2(), -5);
    state.UnitIndex = 200;  // no such unit
    // An index without a unit is ignored and still reported as true, so the return value does not
    // tell whether anything changed.
    EXPECT_TRUE(w.ApplyUnitState(state));
}

// From a network thread the unit changes only at the next step, on the world's own thread.
TEST_F(WorldTest, NetworkUnitCallsWaitForTheNextStep) {
    UseStandardMission();
    CBattleWorld& w = Build();
    NetUnitState state;
    state.UnitIndex = 1;
    state.X = 7;
    std::thread network([&] {
        w.ApplyUnitState(state);
        w.SetUnitDurability(1, 10);
        w.SetUnitTarget(1, 0);
    });
    // Joining first means that all three calls have finished before the unit is read, and that the
    // captured locals outlive the thread.
    network.join();
    CUnit* unit = w.GetUnitAt(1);
    EXPECT_EQ(unit->GetPosition().x, 120.0f);
    EXPECT_EQ(unit->GetDurability(), 1000);
    EXPECT_EQ(unit->GetTarget(), nullptr);
    Step(1);
    EXPECT_EQ(unit->GetPosition().x, 7.0f);
    EXPECT_EQ(unit->GetDurability(), 10);
    EXPECT_EQ(unit->GetTarget(), w.GetUnitAt(0));
}

// Called on the world's own thread, these setters act at once, with no step needed. Indexes that
// name no unit are accepted and return true.
TEST_F(WorldTest, DurabilityAndTargetsByUnitIndex) {
    UseStandardMission();
    CBattleWorld& w = Build();
    EXPECT_TRUE(w.SetUnitDurability(1, 250, 99));
    EXPECT_EQ(w.GetUnitAt(1)->GetDurability(), 250);
    EXPECT_FLOAT_EQ(w.GetUnitAt(1)->GetLifeRatio(), 0.25f);
    EXPECT_TRUE(w.SetUnitDurability(-1, 5));
    EXPECT_TRUE(w.SetUnitDurability(99, 5));

    EXPECT_TRUE(w.SetUnitTarget(0, 3));
    EXPECT_EQ(w.GetPlayerTargetIndex(), 3);
    // Target index 77 names no unit and so clears the target instead of keeping 3.
    EXPECT_TRUE(w.SetUnitTarget(0, 77));
    EXPECT_EQ(w.GetPlayerTargetIndex(), -1);
    // The target is set again so that clearing it with -1 on the next line is a visible change.
    EXPECT_TRUE(w.SetUnitTarget(0, 3));
    EXPECT_TRUE(w.SetUnitTarget(0, -1));
    EXPECT_EQ(w.GetPlayerUnit()->GetTarget(), nullptr);
    EXPECT_TRUE(w.SetUnitTarget(50, 0));
}

TEST_F(WorldTest, RemovingAUnitClearsTargetsAndContactTables) {
    UseStandardMission();
    CBattleWorld& w = Build();
    Step(1);
    CUnit* victim = w.GetUnitAt(3);
    w.SetUnitTarget(0, 3);
    // Unit 1's entry 0 is about unit 0, which stays in the world. It must still be reset, because
    // removal clears the contact tables as a whole and not just the entries about the removed
    // unit.
    w.GetUnitAt(1)->GetContacts()[0].ScanProgress = 700;
    w.RemoveUnit(victim);
    EXPECT_EQ(w.GetUnitCount(), 3);
    EXPECT_EQ(w.GetPlayerUnit()->GetTarget(), nullptr);
    EXPECT_EQ(w.GetUnitAt(1)->GetContacts()[0].ScanProgress, 0);
}

}  // namespace
