// The combat helicopter's AI on stand-in units: orders, target choice, the attack run, flying
// routes and formations at the kept height.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/game/ai/air/AiAirTestSupport.h"

using namespace air_test;

namespace {

struct OrderCase {
    const char* what;
    CMessage order;
    int32_t orderState;
    int32_t attackMode;
    int32_t movePhase;
    int32_t routeCount;
};

// Compares bytes, not values: every field has to be zero, and a float holding -0.0 would count as
// not clear.
bool IsClear(const ControlBlock& c) {
    const ControlBlock clear{};
    return std::memcmp(&c, &clear, sizeof clear) == 0;
}

bool Finite(const ControlBlock& c) {
    return std::isfinite(c.Forward) && std::isfinite(c.Turn) && std::isfinite(c.Pitch) && std::isfinite(c.Strafe);
}

}  // namespace

class HeriAi : public AirAiTest {};

TEST_F(HeriAi, OrdersSetTheStatesTheyName) {
    const CVector3 a(10, 0, 10), b(20, 0, 20), c(30, 0, 30);
    // The route parameter holds both the number of points and the loop: 3 is three points flown
    // once, 7 is two points in a loop, and 40 is cut to five. The turn phase is expected just for
    // the orders that give a place to fly to.
    const OrderCase cases[] = {
        {"formation", Order(kMsgFormation), kAiFormation, kHeriRun, kPhaseTurn, 0},
        {"plain route", Order(kMsgRoute, 3, {a, b, c}), kAiRoute, kHeriRun, kPhaseTurn, 3},
        {"looping route", Order(kMsgRoute, 7, {a, b}), kAiRoute, kHeriRun, kPhaseTurn, 2},
        {"route past five points", Order(kMsgRoute, 40, {a, b, c}), kAiRoute, kHeriRun, kPhaseTurn, 5},
        {"plain route of one", Order(kMsgRoute, 1, {a}), kAiRoute, kHeriRun, kPhaseTurn, 1},
        {"route without points", Order(kMsgRoute, 0), kAiRoute, kHeriRun, kPhaseTurn, 0},
        {"hold", Order(kMsgStop), kAiHold, kHeriRun, kPhaseIdle, 0},
        {"retreat", Order(kMsgRetreat), kAiRetreat, kHeriRun, kPhaseIdle, 0},
        {"attack", Order(kMsgAttack, 0), kAiAttack, kHeriRun, kPhaseIdle, 0},
        {"escort", Order(kMsgEscort, 0), kAiEscort, kHeriRun, kPhaseTurn, 0},
        {"defend", Order(kMsgDefend), kAiDefend, kHeriRun, kPhaseIdle, 0},
        {"weapon preference", Order(kMsgAttackMode, 2), kAiNone, kHeriRun, kPhaseIdle, 0},
        {"snipe", Order(kMsgAttackMode, 4), kAiNone, kHeriSnipe, kPhaseIdle, 0},
        {"hold fire A", Order(kMsgAttackMode, 5), kAiNone, kHeriHoldA, kPhaseIdle, 0},
        {"hold fire B", Order(kMsgAttackMode, 6), kAiNone, kHeriHoldB, kPhaseIdle, 0},
        {"cease fire", Order(kMsgAttackMode, 7), kAiNone, kHeriCeaseFire, kPhaseIdle, 0},
        {"radar", Order(kMsgRadar), kAiRadar, kHeriRun, kPhaseIdle, 0},
        {"jamming", Order(kMsgJamming), kAiJamming, kHeriRun, kPhaseIdle, 0},
        {"supply", Order(kMsgSupply), kAiSupply, kHeriRun, kPhaseIdle, 0},
        {"scan", Order(kMsgScan, 0), kAiNone, kHeriRun, kPhaseIdle, 0},
        {"probe", Order(kMsgProbe, 0, {a}), kAiNone, kHeriRun, kPhaseIdle, 0},
    };
    for (const OrderCase& c : cases) {
        CAiCombatHeri* ai = AddHeri(0, CVector3(0, 50, 0));
        ai->HandleOrder(c.order);
        // Read without an update in between, so these are the states HandleOrder itself sets.
        EXPECT_EQ(ai->GetOrderState(), c.orderState) << c.what;
        EXPECT_EQ(ai->GetAttackMode(), c.attackMode) << c.what;
        EXPECT_EQ(ai->GetMovePhase(), c.movePhase) << c.what;
        EXPECT_EQ(ai->GetRouteCount(), c.routeCount) << c.what;
        EXPECT_EQ(ai->GetLastOrder().Code, c.order.Code) << c.what;
    }
}

// A route order without points leaves no point to pass: the helicopter flies to point 0 as it
// stands, also after a looping route, and holds there.
TEST_F(HeriAi, ARouteWithoutPointsFliesToPointZeroAndHolds) {
    const CVector3 first(10, 0, 10), second(20, 0, 20), own(0, 0, 30);
    struct EmptyCase {
        const char* what;
        int32_t param;
        int32_t count;
        CVector3 goal;
    };
    const EmptyCase cases[] = {
        {"no points", 0, 0, first},
        {"a negative parameter", -1, 0, first},
        {"one point: the order's own", 1, 1, own},
    };
    for (const EmptyCase& c : cases) {
        SCOPED_TRACE(c.what);
        CAiCombatHeri* ai = AddHeri(0, CVector3(0, 50, 0));
        // The looping route fills point 0 with (10, 10) and sets the loop flag, so the order below
        // can show which of the two it leaves behind.
        ai->HandleOrder(Order(kMsgRoute, 7, {first, second}));
        ai->HandleOrder(Order(kMsgStop));
        // The record carries a point in all three cases, but the parameter decides whether it is
        // taken: with 0 or -1 the goal stays (10, 10), with 1 it becomes (0, 30).
        ai->HandleOrder(Order(kMsgRoute, c.param, {own}));
        EXPECT_EQ(ai->GetOrderState(), kAiRoute);
        EXPECT_EQ(ai->GetRouteCount(), c.count);
        EXPECT_FALSE(ai->IsLooping());
        EXPECT_EQ(ai->GetGoal().x, c.goal.x);
        EXPECT_EQ(ai->GetGoal().z, c.goal.z);
        UnitOf(ai)->SetPosition(c.goal.x, 50, c.goal.z);
        // Standing on the goal, the helicopter needs no more than two updates to go from turning
        // through flying to the end of the route.
        Run(ai, 2);
        EXPECT_EQ(ai->GetOrderState(), kAiHold);
        EXPECT_EQ(ai->GetMovePhase(), kPhaseEnded);
    }
}

TEST_F(HeriAi, AnIdleHelicopterHoversUntilItsFirstThinkInTheSixtiethUpdate) {
    CAiCombatHeri* ai = AddHeri(0, CVector3(0, 50, 0));
    AirUnit* enemy = AddEnemy(ai, 300);
    // One update short of the first think: the enemy is already in the table, yet nothing may be
    // sent.
    Run(ai, 59);
    EXPECT_EQ(ai->GetOrderState(), kAiNone);
    EXPECT_TRUE(IsClear(Sent(ai)));
    Run(ai, 1);
    EXPECT_EQ(ai->GetOrderState(), kAiAttack);
    EXPECT_EQ(ai->GetTargetUnit(), enemy);
    EXPECT_EQ(UnitOf(ai)->GetTarget(), enemy);
    EXPECT_EQ(Sent(ai).RadarToggle, 1);  // the radar goes on with the first think
    EXPECT_EQ(Sent(ai).Forward, 1.0f);   // and the attack run starts at once
}

TEST_F(HeriAi, TheNearestKnownLiveEnemyIsTheTarget) {
    struct Contact {
        float distance;
        int32_t side;
        int32_t type;
        bool known;
        bool alive;
        bool attacker;
    };
    struct ChoiceCase {
        const char* what;
        int32_t aiSetting;
        std::vector<Contact> contacts;
        int32_t chosen;  // position in contacts, -1 none
        int32_t attackMode;
    };
    const int32_t pl = kUnitPowerLoader;
    // In the third case four nearer contacts each fail for one reason, which leaves the tank at
    // 400. A cautious crew goes by the attacked mark and takes the later attacker in the table, at
    // 300, not the nearer one at 200; the battery takes the first.
    const ChoiceCase cases[] = {
        {"nearer wins", 1, {{300, 0, pl, true, true, false}, {200, 0, pl, true, true, false}}, 1, kHeriRun},
        {"equal distance: earlier entry", 1, {{200, 0, pl, true, true, false}, {200, 0, pl, true, true, false}}, 0, kHeriRun},
        {"own side, map object, unknown and dead are passed over", 1,
         {{50, 1, pl, true, true, false}, {60, 0, kUnitMapObject, true, true, false}, {70, 0, pl, false, true, false},
          {80, 0, pl, true, false, false}, {400, 2, kUnitTank, true, true, false}}, 4, kHeriRun},
        {"cautious crew leaves a quiet enemy alone", 0, {{200, 0, pl, true, true, false}}, -1, kHeriRun},
        {"cautious crew snipes at the last attacker", 0,
         {{200, 0, pl, true, true, true}, {100, 0, pl, true, true, false}, {300, 0, pl, true, true, true}}, 2, kHeriSnipe},
    };
    for (const ChoiceCase& c : cases) {
        CAiCombatHeri* ai = AddHeri(0, CVector3(0, 50, 0), c.aiSetting);
        std::vector<AirUnit*> units;
        for (const Contact& k : c.contacts) {
            AirUnit* u = AddEnemy(ai, k.distance, k.type, k.side);
            // Contact entries belong to the helicopter's own unit, so enemies of earlier cases,
            // which stay on the world's list, are not known to the new one.
            UnitContact& entry = EntryAbout(ai, u);
            entry.KnownToSquad = k.known;
            entry.AttackedBy = k.attacker;
            u->SetAlive(k.alive);
            units.push_back(u);
        }
        Run(ai, 60);
        EXPECT_EQ(ai->GetTargetUnit(), c.chosen < 0 ? nullptr : units[size_t(c.chosen)]) << c.what;
        EXPECT_EQ(ai->GetOrderState(), c.chosen < 0 ? kAiNone : kAiAttack) << c.what;
        EXPECT_EQ(ai->GetAttackMode(), c.attackMode) << c.what;
    }
}

TEST_F(HeriAi, AnEnemyOutOfSightIsApproachedOnADetourLegFirst) {
    CAiCombatHeri* ai = AddHeri(0, CVector3(0, 50, 0));
    AirUnit* enemy = AddEnemy(ai, 300);
    // The goal of the detour comes from the enemy's position in the world, not from the distance
    // in the contact entry, so here the position has to be set.
    enemy->SetPosition(40, 0, 300);
    EntryAbout(ai, enemy).SightBlocked = 1;
    Run(ai, 60);
    EXPECT_EQ(ai->GetOrderState(), kAiAttack);
    EXPECT_EQ(ai->GetTaskState(), CAiCombatHeri::kDetourTask);
    EXPECT_EQ(ai->GetGoal().x, 40.0f);
    EXPECT_EQ(ai->GetGoal().z, 300.0f);
    EXPECT_EQ(ai->GetMovePhase(), kPhaseTurn);
}

TEST_F(HeriAi, AnAttackOverAFormationEndsBackInTheFormation) {
    CAiCombatHeri* ai = AddHeri(1, CVector3(0, 50, 0));
    // The leader in slot 0 must be there before the order, since the wingman's place is worked out
    // from its unit.
    AddHeri(0, CVector3(0, 50, 20));
    ai->HandleOrder(Order(kMsgFormation));
    AirUnit* enemy = AddEnemy(ai, 300);
    Run(ai, 60);
    EXPECT_EQ(ai->GetOrderState(), kAiFormation);
    // The attack runs as a task on top of the order, which stays at formation; clearing the task
    // is then enough to go back to it.
    EXPECT_EQ(ai->GetTaskState(), CAiCombatHeri::kAttackTask);
    // Zero durability ends the attack just as well; the alive flag is not touched here.
    enemy->SetDurability(0);
    Run(ai, 1);
    EXPECT_EQ(ai->GetTaskState(), kAiNone);
    EXPECT_EQ(ai->GetOrderState(), kAiFormation);
}

TEST_F(HeriAi, HoldFireModesKeepTheAttackOrderAndDoNothing) {
    CAiCombatHeri* ai = AddHeri(0, CVector3(0, 50, 0));
    // Within range and with the target straight ahead, so the hold-fire mode is the one thing that
    // stops the missile.
    TestWeapon missile(kWeaponBodyMissile, 1000, 4, kAimTarget);
    Arm(ai, 6, &missile);
    AirUnit* enemy = AddEnemy(ai, 300);
    ai->HandleOrder(Order(kMsgAttackMode, 5));
    ai->HandleOrder(Order(kMsgAttack, world.GetUnitIndex(enemy)));
    // Goes well past the first think, so a think is shown not to lift the mode either.
    Run(ai, 200);
    EXPECT_EQ(ai->GetOrderState(), kAiAttack);
    EXPECT_EQ(Sent(ai).Forward, 0.0f);
    EXPECT_EQ(Sent(ai).Fire, 0);
}

TEST_F(HeriAi, TurningInSteersByTheTargetsSidewaysOffset) {
    struct TurnCase {
        float x, z, turn;
    };
    // With the target ahead, the turn is five times the sideways offset, held between -1 and 1:
    // 0.02 gives 0.1, and 0.5 would give 2.5 and is cut to 1. With the target behind, an offset
    // near 0 must not read as being on course, so 0.04 at z = -0.9 turns at full rate.
    const TurnCase cases[] = {
        {-0.5f, 0.8f, -1.0f}, {-0.02f, 0.9f, -0.1f}, {0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 1.0f},
        {0.02f, 0.9f, 0.1f},  {0.5f, 0.8f, 1.0f},    {0.04f, -0.9f, 1.0f},
    };
    for (const TurnCase& c : cases) {
        CAiCombatHeri* ai = AddHeri(0, CVector3(0, 50, 0));
        AirUnit* enemy = AddEnemy(ai, 300);
        EntryAbout(ai, enemy).LocalDir = CVector3(c.x, 0, c.z);
        ai->HandleOrder(Order(kMsgAttack, world.GetUnitIndex(enemy)));
        Run(ai, 1);
        // Exact comparison, so a change to the factor or to the limits shows at once.
        EXPECT_EQ(Sent(ai).Turn, c.turn) << c.x << ", " << c.z;
        EXPECT_EQ(Sent(ai).Forward, 1.0f);
        EXPECT_EQ(ai->GetFirePhase(), kHeriTurningIn);  // nothing to fire with
    }
}

TEST_F(HeriAi, AnAttackRunFiresAMissileThenTheMachineGunForNineHundredFrames) {
    CAiCombatHeri* ai = AddHeri(0, CVector3(0, 50, 0));
    TestWeapon missile(kWeaponBodyMissile, 1000, 4, kAimTarget);
    // Both weapons reach the enemy at 300, so which one fires is decided by the phase of the run.
    TestWeapon gun(kWeaponBodyMachineGun, 500, 100);
    Arm(ai, 6, &missile);
    Arm(ai, 7, &gun);
    AirUnit* enemy = AddEnemy(ai, 300);
    UnitContact& entry = EntryAbout(ai, enemy);
    missile.SetReady(kWeaponStowed);  // the run's first shot does not wait for the launcher
    ai->HandleOrder(Order(kMsgAttack, world.GetUnitIndex(enemy)));

    // One update does three things: it finds the target ahead, starts the run and fires the
    // missile.
    Run(ai, 1);
    EXPECT_EQ(ai->GetFirePhase(), kHeriFiringRun);
    EXPECT_EQ(Sent(ai).WeaponSelect[6], 1);
    EXPECT_EQ(Sent(ai).Fire, 1);

    Run(ai, 1);  // in the run the gun (found first from the top slot down) takes over
    EXPECT_EQ(Sent(ai).WeaponSelect[7], 1);
    EXPECT_EQ(Sent(ai).WeaponSelect[6], 0);
    EXPECT_EQ(Sent(ai).Fire, 1);

    entry.LocalDir = CVector3(0.5f, 0, 0.8f);  // off to the side: no fire, no turning
    Run(ai, 1);
    EXPECT_EQ(Sent(ai).Fire, 0);
    EXPECT_EQ(Sent(ai).Turn, 0.0f);
    EXPECT_EQ(Sent(ai).Forward, 1.0f);

    // An offset of 0.05 still counts as ahead, so the blocked line of fire is the sole reason not
    // to shoot here.
    entry.LocalDir = CVector3(0.05f, 0, 0.99f);
    gun.lineClear = false;  // a mate in the way: the helicopter swings off
    Run(ai, 1);
    EXPECT_EQ(Sent(ai).Fire, 0);
    EXPECT_EQ(Sent(ai).Turn, 1.0f);
    // Cleared again, or the last frame of the run could not fire.
    gun.lineClear = true;

    // A new target does not restart the run.
    AirUnit* other = AddEnemy(ai, 200);
    ai->HandleOrder(Order(kMsgAttack, world.GetUnitIndex(other)));
    Run(ai, 1);
    EXPECT_EQ(ai->GetFirePhase(), kHeriFiringRun);
    // Five updates so far, but the one that started the run does not count, so the counter stands
    // at 4.
    EXPECT_EQ(ai->GetBurstCounter(), 4);

    // From 4, another 895 updates bring the counter to 899, the last value before the run ends.
    Run(ai, CAiCombatHeri::kRunFrames - 5);
    EXPECT_EQ(ai->GetBurstCounter(), CAiCombatHeri::kRunFrames - 1);
    EXPECT_EQ(ai->GetFirePhase(), kHeriFiringRun);
    Run(ai, 1);  // the run's 900th frame fires and ends it
    EXPECT_EQ(Sent(ai).Fire, 1);
    EXPECT_EQ(Sent(ai).Turn, 0.0f);
    EXPECT_EQ(ai->GetFirePhase(), kHeriTurningIn);
    EXPECT_EQ(ai->GetBurstCounter(), 0);
    // The target is now the second enemy, so its entry is the one to change. Off to the side it
    // tells the two phases apart: a run would fly straight on, turning in steers at full rate.
    EntryAbout(ai, other).LocalDir = CVector3(0.5f, 0, 0.8f);
    Run(ai, 1);  // and the next one turns in again
    EXPECT_EQ(Sent(ai).Turn, 1.0f);
    EXPECT_EQ(Sent(ai).Fire, 0);
}

// The helicopter takes a weapon whose range is not less than the target's distance: one at exactly
// the range, not one a hair further, and one whose range is no number (a damaged weapon list), in
// the attack run as in sniping.
TEST_F(HeriAi, AWeaponReachesATargetItsRangeIsNotLessThan) {
    const float distance = 300.0f;
    struct ReachCase {
        const char* what;
        float range;
        bool fires;
    };
    const ReachCase cases[] = {
        {"a range of exactly the distance", distance, true},
        {"a range a hair short", std::nextafter(distance, 0.0f), false},
        {"a range that is no number", std::numeric_limits<float>::quiet_NaN(), true},
    };
    for (const ReachCase& c : cases) {
        for (const bool sniping : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (sniping ? ", sniping" : ", in the attack run"));
            CAiCombatHeri* ai = AddHeri(0, CVector3(0, 50, 0));
            // Each way of attacking gets a weapon that it fires: the missile opens a run, while
            // sniping uses the shoulder machine gun.
            TestWeapon weapon(sniping ? kWeaponShoulderMachineGun : kWeaponBodyMissile, c.range, 10, kAimTarget);
            Arm(ai, 8, &weapon);
            AirUnit* enemy = AddEnemy(ai, distance);
            if (sniping) {
                // The mode is set before the attack order, so the first update already snipes.
                ai->HandleOrder(Order(kMsgAttackMode, 4));
            }
            ai->HandleOrder(Order(kMsgAttack, world.GetUnitIndex(enemy)));
            Run(ai, 1);
            EXPECT_EQ(Sent(ai).WeaponSelect[8], c.fires ? 1 : 0);
            EXPECT_EQ(Sent(ai).Fire, c.fires ? 1 : 0);
            if (!sniping) {
                // The run starts only with a weapon that reaches; otherwise the helicopter goes on
                // turning in.
                EXPECT_EQ(ai->GetFirePhase(), c.fires ? kHeriFiringRun : kHeriTurningIn);
            }
        }
    }
}

TEST_F(HeriAi, SnipingTurnsOntoTheTargetAndFiresWhatItMay) {
    struct SnipeCase {
        const char* what;
        float x, z;
        int32_t type;
        bool firing;
        float turn;
        uint8_t fire;
    };
    // A target to the side is turned onto first, at full rate and without fire. Straight ahead the
    // weapon type decides: the shoulder machine gun goes on while it is still firing, the cannon
    // waits until its shot is over, and the fixed machine gun is never triggered.
    const SnipeCase cases[] = {
        {"target left", -0.2f, 0.9f, kWeaponShoulderMachineGun, false, -1.0f, 0},
        {"target right", 0.2f, 0.9f, kWeaponShoulderMachineGun, false, 1.0f, 0},
        {"target behind", 0.0f, -1.0f, kWeaponShoulderMachineGun, false, 1.0f, 0},
        {"machine gun fires while firing", 0.0f, 1.0f, kWeaponShoulderMachineGun, true, 0.0f, 1},
        {"cannon waits for its shot", 0.0f, 1.0f, kWeaponShoulderCannon, true, 0.0f, 0},
        {"cannon fires", 0.0f, 1.0f, kWeaponShoulderCannon, false, 0.0f, 1},
        {"fixed machine gun is only selected", 0.0f, 1.0f, kWeaponBodyMachineGun, false, 0.0f, 0},
    };
    for (const SnipeCase& c : cases) {
        CAiCombatHeri* ai = AddHeri(0, CVector3(0, 50, 0));
        TestWeapon weapon(c.type, 500, 10);
        weapon.SetFiring(c.firing);
        Arm(ai, 8, &weapon);
        AirUnit* enemy = AddEnemy(ai, 300);
        EntryAbout(ai, enemy).LocalDir = CVector3(c.x, 0, c.z);
        ai->HandleOrder(Order(kMsgAttackMode, 4));
        ai->HandleOrder(Order(kMsgAttack, world.GetUnitIndex(enemy)));
        Run(ai, 1);
        EXPECT_EQ(Sent(ai).Turn, c.turn) << c.what;
        EXPECT_EQ(Sent(ai).Fire, c.fire) << c.what;
        // Sniping hovers on the spot, unlike the attack run, which always sends full forward.
        EXPECT_EQ(Sent(ai).Forward, 0.0f) << c.what;
        // The weapon is destroyed at the end of this pass while its unit stays in the world, so
        // the slot must not keep pointing at it.
        UnitOf(ai)->SetWeaponAt(8, nullptr);
    }
}

TEST_F(HeriAi, ALostTargetEndsTheAttack) {
    CAiCombatHeri* ai = AddHeri(0, CVector3(0, 50, 0));
    // The order is accepted even though its index leads to no unit; the next update finds no
    // target and drops the attack.
    ai->HandleOrder(Order(kMsgAttack, 99));  // no unit at that index
    Run(ai, 1);
    EXPECT_EQ(ai->GetOrderState(), kAiNone);
    EXPECT_EQ(ai->GetTargetUnit(), nullptr);
}

TEST_F(HeriAi, FormationAndEscortPlacesAroundTheLeadUnit) {
    struct PlaceCase {
        int32_t code;
        int32_t slot;
        float x, z;  // lead unit at (100, 100) facing +z, its right toward +x
    };
    // With the leader facing +z, right adds to x and behind takes away from z. Formation slot 3
    // stands 16 to the right and 8 behind: (100 + 16, 100 - 8) = (116, 92). The four escort places
    // are the corners of a square, 8 to the side and 8 ahead or behind.
    const PlaceCase cases[] = {
        {kMsgFormation, 1, 108, 100}, {kMsgFormation, 2, 92, 92}, {kMsgFormation, 3, 116, 92},
        {kMsgEscort, 0, 92, 108},     {kMsgEscort, 1, 108, 108},  {kMsgEscort, 2, 92, 92},
        {kMsgEscort, 3, 108, 92},
    };
    for (const PlaceCase& c : cases) {
        CAiCombatHeri* lead = AddHeri(0, CVector3(100, 50, 100));
        // In escort slot 0 the helicopter is its own lead unit, which is enough to check the place
        // computed for that slot.
        CAiCombatHeri* ai = c.slot == 0 ? lead : AddHeri(c.slot, CVector3(0, 50, 0));
        ai->HandleOrder(Order(c.code, world.GetUnitIndex(lead->GetUnit())));
        // The order already sets the goal, so no update is needed.
        EXPECT_EQ(ai->GetGoal().x, c.x) << c.code << " / " << c.slot;
        EXPECT_EQ(ai->GetGoal().z, c.z) << c.code << " / " << c.slot;
        EXPECT_FALSE(ai->IsOnDetour());
    }
}

TEST_F(HeriAi, AWingmanArrivesWithinTwoUnitsAndTurnsLikeItsLeader) {
    CAiCombatHeri* lead = AddHeri(0, CVector3(100, 50, 100));
    // Slot 3's place is (116, 92), so z = 90.1 starts it 1.9 short, just inside the two units that
    // count as arrived.
    CAiCombatHeri* ai = AddHeri(3, CVector3(116, 50, 90.1f));
    UnitOf(ai)->SetFacing(CVector3(0, 0, -1));
    ai->HandleOrder(Order(kMsgFormation));
    ASSERT_EQ(ai->GetGoal().x, 116.0f);
    Run(ai, 1);  // facing away from a goal behind it: turns
    EXPECT_EQ(ai->GetMovePhase(), kPhaseTurn);
    // The place lies toward +z, so facing that way ends the turning.
    UnitOf(ai)->SetFacing(CVector3(0, 0, 1));
    Run(ai, 1);
    EXPECT_EQ(ai->GetMovePhase(), kPhaseDrive);
    Run(ai, 1);  // 1.9 from the place: arrived
    // In a formation an arrival leads back to the turn phase and not to an end, because the leader
    // may move on.
    EXPECT_EQ(ai->GetMovePhase(), kPhaseTurn);
    UnitOf(ai)->SetPosition(116, 50, 92);
    UnitOf(ai)->SetFacing(CVector3(0, 0, -1));
    Run(ai, 1);  // at the place, facing unlike the leader: turns on the spot
    EXPECT_EQ(Sent(ai).Turn, 1.0f);
    // Facing as the leader does and standing on its place, the wingman has nothing left to
    // correct.
    UnitOf(ai)->SetFacing(UnitOf(lead)->GetFront());
    Run(ai, 1);
    EXPECT_EQ(Sent(ai).Turn, 0.0f);
    EXPECT_EQ(Sent(ai).Forward, 0.0f);
}

TEST_F(HeriAi, RoutesAreFlownPointByPointAtTheKeptHeight) {
    struct RouteCase {
        int32_t param;
        int32_t points;
        std::vector<int32_t> reached;  // route index after each arrival
        int32_t finalOrder;
    };
    const CVector3 p[] = {CVector3(0, 0, 40), CVector3(40, 0, 40), CVector3(40, 0, 0)};
    // Parameter 3 flies the three points once: the index goes 1, 2 and falls back to 0 as the
    // route ends. Parameter 8 is the same three points in a loop, so after 0 it goes on to 1 and
    // the order stays a route.
    const RouteCase cases[] = {
        {3, 3, {1, 2, 0}, kAiHold},
        {8, 3, {1, 2, 0, 1, 2, 0, 1}, kAiRoute},
    };
    for (const RouteCase& c : cases) {
        CAiCombatHeri* ai = AddHeri(0, CVector3(0, 50, 0));
        ai->HandleOrder(Order(kMsgRoute, c.param, {p[0], p[1], p[2]}));
        std::vector<int32_t> reached;
        int32_t last = 0;
        // The stand-in flies by hand: it faces the goal when turning and jumps onto it when flying.
        for (int frame = 0; frame < 200 && reached.size() < c.reached.size(); ++frame) {
            AirUnit* unit = UnitOf(ai);
            const CVector3 goal = ai->GetGoal();
            if (ai->GetMovePhase() == kPhaseTurn) {
                CVector3 d(goal.x - unit->GetPosition().x, 0, goal.z - unit->GetPosition().z);
                // Skipped when the unit already stands on the goal, as a direction of length zero
                // cannot be normalized.
                if (d.LengthSq() > 0) unit->SetFacing(d.Normalize());
            } else if (ai->GetMovePhase() == kPhaseDrive) {
                unit->SetPosition(goal.x, 50, goal.z);
            }
            Run(ai, 1);
            ASSERT_TRUE(Finite(Sent(ai)));
            // On the last arrival of a plain route the phase is checked as well as the index, so
            // the end is recorded even where the index alone would not show it.
            if (ai->GetRouteIndex() != last || ai->GetMovePhase() == kPhaseEnded) {
                last = ai->GetRouteIndex();
                reached.push_back(last);
            }
        }
        EXPECT_EQ(reached, c.reached) << c.param;
        EXPECT_EQ(ai->GetOrderState(), c.finalOrder) << c.param;
    }
}

TEST_F(HeriAi, OnARouteTheHelicopterClimbsOrSinksBackToItsHeight) {
    struct HeightCase {
        float y;
        float pitch;
    };
    // Negative pitch climbs. The helicopter is 3 too low at 47 and gets -0.1, and 3 too high at 53
    // and gets 0.1. Half a unit either way is left alone, so it does not keep correcting around
    // its height.
    const HeightCase cases[] = {{47.0f, -0.1f}, {49.5f, 0.0f}, {50.5f, 0.0f}, {53.0f, 0.1f}};
    for (const HeightCase& c : cases) {
        CAiCombatHeri* ai = AddHeri(0, CVector3(0, 50, 0));
        ai->HandleOrder(Order(kMsgRoute, 1, {CVector3(0, 0, 200)}));
        Run(ai, 2);  // measures 50 above the (absent) map, turns, then flies
        ASSERT_EQ(ai->GetAltitudeOffset(), 50.0f);
        ASSERT_EQ(ai->GetMovePhase(), kPhaseDrive);
        // Only the height differs from the start: x and z stay at 0, so the goal is still 200
        // ahead and the forward flight goes on.
        UnitOf(ai)->SetPosition(0, c.y, 0);
        Run(ai, 1);
        EXPECT_EQ(Sent(ai).Pitch, c.pitch) << c.y;
        EXPECT_EQ(Sent(ai).Forward, 1.0f) << c.y;
    }
}

TEST_F(HeriAi, AGoalRightUnderTheHelicopterGivesNoInvalidAxes) {
    CAiCombatHeri* ai = AddHeri(0, CVector3(20, 50, 20));
    // Goal and helicopter share x and z, so the direction between them has length zero;
    // normalizing it unchecked would put NaN into the controls.
    ai->HandleOrder(Order(kMsgRoute, 1, {CVector3(20, 0, 20)}));
    Run(ai, 3);
    EXPECT_TRUE(Finite(Sent(ai)));
    EXPECT_EQ(ai->GetOrderState(), kAiHold);  // arrived at once
    Run(ai, 60);                              // and the heading check of a think stays quiet
    EXPECT_TRUE(Finite(Sent(ai)));
}
