// The power-loader AI's orders and per-frame cycle on a hand-built world: order and task
// states, routes, the radar switch, the generator draws and the guards against bad values.
#include <cmath>

#include "engine/core/Random.h"
#include "tests/game/ai/AiLoaderTestSupport.h"

using namespace ai_test;

namespace {

// Drives the loader AI from outside: orders go in through HandleOrder, Update steps one frame at a
// time, and the checks read back the order and task state, route, goal, move phase and the control
// block of the loader's unit. The table-driven tests add a new loader for each case, so one case
// leaves no AI state to the next, though the world and its random generator are shared within a
// test. Arrival takes two updates, one to finish turning and one to notice the point, which is why
// Update calls often come in pairs. Units are moved by hand with SetPosition, since the tests
// check what the AI asks for and not how a unit moves.
struct OrderCase {
    const char* what;
    CMessage order;
    int32_t orderState;
    int32_t routeCount;
    bool looping;
    int32_t attackMode;
    int32_t preference;
};

// kA lies 20 to the side of the usual start (100, 0, 100), so a loader there has to be put on kA
// before it can pass it.
const CVector3 kA(120, 0, 100), kB(140, 0, 100), kC(140, 0, 120), kD(120, 0, 120), kE(100, 0, 140);

}  // namespace

// The order of creation matters: ai is added first and other second, which gives other the list
// index 1 that the scan, escort and attack orders below pass as their parameter.
class AiLoaderOrders : public AiLoaderTest {
protected:
    void SetUp() override {
        // Ammunition has to be there before any attack order, because an attack with an empty
        // weapon is dropped and leaves the order state at none.
        rifle.SetAmmo(30);
        ai = AddLoader(1, CVector3(100, 0, 100));
        UnitOf(ai)->SetWeaponAt(1, &rifle);
        other = AddLooseUnit(1);  // unit index 1
        other->SetPosition(200, 0, 300);
    }

    // Loaders hold this weapon by address, so its ammunition count is shared by every loader given
    // it, and setting it to zero later in a test disarms them too.
    CWeapon rifle{0, 0};
    CAiPowerLoader* ai = nullptr;
    FakeUnit* other = nullptr;
};

TEST_F(AiLoaderOrders, EachOrderSetsItsStateRouteAndAttackMode) {
    // A route parameter carries both the length and the kind: up to 5 it is the number of points
    // of a plain route, above that it loops with five fewer points. So 7 is a looping route of 2,
    // and 40 is first cut to 10, giving a looping route of 5. Zero or less means no points.
    const OrderCase cases[] = {
        {"formation", Order(kMsgFormation), kAiFormation, 0, false, kAttackNormal, 0},
        {"plain route of two", Order(kMsgRoute, 2, {kA, kB}), kAiRoute, 2, false, kAttackNormal, 0},
        {"plain route of five", Order(kMsgRoute, 5, {kA, kB, kC, kD, kE}), kAiRoute, 5, false, kAttackNormal, 0},
        {"looping route of two", Order(kMsgRoute, 7, {kA, kB}), kAiRoute, 2, true, kAttackNormal, 0},
        {"route parameter past ten is clamped", Order(kMsgRoute, 40, {kA, kB, kC, kD, kE}), kAiRoute, 5, true,
         kAttackNormal, 0},
        {"plain route of one", Order(kMsgRoute, 1, {kA}), kAiRoute, 1, false, kAttackNormal, 0},
        {"route without points", Order(kMsgRoute, 0), kAiRoute, 0, false, kAttackNormal, 0},
        {"negative route parameter: no points", Order(kMsgRoute, -3), kAiRoute, 0, false, kAttackNormal, 0},
        {"hold", Order(kMsgStop), kAiHold, 0, false, kAttackNormal, 0},
        {"retreat", Order(kMsgRetreat), kAiRetreat, 0, false, kAttackNormal, 0},
        {"attack", Order(kMsgAttack, 1), kAiAttack, 0, false, kAttackNormal, 0},
        {"escort", Order(kMsgEscort, 1), kAiEscort, 0, false, kAttackNormal, 0},
        {"escort of no unit is ignored", Order(kMsgEscort, 77), kAiNone, 0, false, kAttackNormal, 0},
        {"defend", Order(kMsgDefend), kAiDefend, 0, false, kAttackNormal, 0},
        {"formation flag", Order(kMsgFormationFlag, 1), kAiNone, 0, false, kAttackNormal, 0},
        {"weapon preference", Order(kMsgAttackMode, 3), kAiNone, 0, false, kAttackNormal, 3},
        {"snipe quietly", Order(kMsgAttackMode, 4), kAiNone, 0, false, kAttackSnipe, 0},
        {"snipe", Order(kMsgAttackMode, 5), kAiNone, 0, false, kAttackSnipe, 0},
        {"mines", Order(kMsgAttackMode, 6), kAiNone, 0, false, kAttackMines, 0},
        {"cease fire", Order(kMsgAttackMode, 7), kAiNone, 0, false, kAttackCeaseFire, 0},
        {"attack mode out of range", Order(kMsgAttackMode, 8), kAiNone, 0, false, kAttackNormal, 0},
        {"jamming", Order(kMsgJamming), kAiJamming, 0, false, kAttackNormal, 0},
        {"scan", Order(kMsgScan, 1), kAiScan, 1, false, kAttackNormal, 0},
        {"scan of no unit is ignored", Order(kMsgScan, -1), kAiNone, 0, false, kAttackNormal, 0},
        {"probe without a launcher", Order(kMsgProbe, 0, {kA}), kAiNone, 0, false, kAttackNormal, 0},
        {"supply", Order(kMsgSupply), kAiSupply, 0, false, kAttackNormal, 0},
        {"unknown code", Order(99), kAiNone, 0, false, kAttackNormal, 0},
    };
    for (const OrderCase& c : cases) {
        CAiPowerLoader* fresh = AddLoader(2, CVector3(100, 0, 100));
        UnitOf(fresh)->SetWeaponAt(1, &rifle);
        fresh->HandleOrder(c.order);
        // The last order is recorded even when it has no effect, as with the unknown code 99 or
        // the escort of unit 77.
        EXPECT_EQ(fresh->GetLastOrder().Code, c.order.Code) << c.what;
        EXPECT_EQ(fresh->GetOrderState(), c.orderState) << c.what;
        // Without a standing order underneath, even attack and scan go into the order state, so
        // the task state stays empty in every case.
        EXPECT_EQ(fresh->GetTaskState(), kAiNone) << c.what;
        EXPECT_EQ(fresh->GetRouteCount(), c.routeCount) << c.what;
        EXPECT_EQ(fresh->IsLooping(), c.looping) << c.what;
        EXPECT_EQ(fresh->GetAttackMode(), c.attackMode) << c.what;
        EXPECT_EQ(fresh->GetWeaponPreference(), c.preference) << c.what;
    }
}

TEST_F(AiLoaderOrders, TargetedOrdersNameUnitsByListIndex) {
    ai->HandleOrder(Order(kMsgScan, 1));
    EXPECT_EQ(ai->GetTargetUnit(), other);
    // The target is kept twice, in the AI and in its unit, and the order has to set both.
    EXPECT_EQ(UnitOf(ai)->GetTarget(), other);
    // Without a model the scan drives to the unit's ground position.
    EXPECT_EQ(ai->GetRoutePoint(0).x, 200.0f);
    EXPECT_EQ(ai->GetRoutePoint(0).y, 0.0f);
    EXPECT_EQ(ai->GetRoutePoint(0).z, 300.0f);
    // HandleOrder itself starts the turn phase; no Update has run yet.
    EXPECT_EQ(ai->GetMovePhase(), kPhaseTurn);

    ai->HandleOrder(Order(kMsgEscort, 1));
    EXPECT_EQ(ai->GetEscortedUnit(), other);
}

TEST_F(AiLoaderOrders, AttacksAndScansStackOnAStandingOrderAndEndWithTheirTarget) {
    ai->HandleOrder(Order(kMsgRoute, 2, {kA, kB}));
    // With a route already standing, the attack goes into the task state and leaves the order
    // state alone, so the route is still there when the target dies.
    ai->HandleOrder(Order(kMsgAttack, 1));
    EXPECT_EQ(ai->GetOrderState(), kAiRoute);
    EXPECT_EQ(ai->GetTaskState(), kAiAttack);
    ai->Update();
    EXPECT_EQ(ai->GetTaskState(), kAiAttack);  // the target lives

    other->SetDurability(0);
    ai->Update();
    EXPECT_EQ(ai->GetTaskState(), kAiNone);
    EXPECT_EQ(ai->GetOrderState(), kAiRoute);

    // With no standing order the attack itself stands, and a target past the list ends it.
    CAiPowerLoader* idle = AddLoader(2, CVector3(0, 0, 0));
    UnitOf(idle)->SetWeaponAt(1, &rifle);
    // Index 50 is past the end of the unit list, so the target is null. The order is still
    // accepted and is dropped in the next Update, not in HandleOrder.
    idle->HandleOrder(Order(kMsgAttack, 50));
    EXPECT_EQ(idle->GetOrderState(), kAiAttack);
    EXPECT_EQ(idle->GetTargetUnit(), nullptr);
    idle->Update();
    EXPECT_EQ(idle->GetOrderState(), kAiNone);
}

TEST_F(AiLoaderOrders, AnAttackWithoutAmmunitionChangesNothing) {
    rifle.SetAmmo(0);
    // A copy of the generator, not a pointer to it, so its index stays at the value from before
    // the order.
    const CRandom before = *world.GetRandom();
    ai->HandleOrder(Order(kMsgAttack, 1));
    EXPECT_EQ(ai->GetOrderState(), kAiNone);
    EXPECT_EQ(ai->GetTargetUnit(), nullptr);
    EXPECT_EQ(world.GetRandom()->index, before.index);
}

TEST_F(AiLoaderOrders, EveryAttackDecisionDrawsTwoWordsExceptForMines) {
    // This copy runs beside the world's generator and predicts its draws. It must be taken before
    // the attack order, and each draw the AI makes has to be repeated on it.
    CRandom expected = *world.GetRandom();
    ai->HandleOrder(Order(kMsgAttack, 1));
    // The spare pick is drawn before the strafe pick; swapping the two in the AI would change the
    // results for the same seed.
    const int32_t spare = int32_t(expected.GetRange(0, 2));
    const int32_t strafe = int32_t(expected.GetRange(0, 2));
    EXPECT_EQ(ai->GetSparePick(), spare);
    EXPECT_EQ(ai->GetStrafePick(), strafe);
    EXPECT_EQ(world.GetRandom()->index, expected.index);

    // Sniping survives later attack orders; mines draw nothing and clear the picks.
    ai->HandleOrder(Order(kMsgAttackMode, 5));
    ai->HandleOrder(Order(kMsgAttack, 1));
    EXPECT_EQ(ai->GetAttackMode(), kAttackSnipe);
    // The sniping attack also drew two words, so the copy moves on by two. The mode orders and the
    // mines attack add nothing, which the index check below confirms.
    expected.GetRange(0, 2);
    expected.GetRange(0, 2);
    ai->HandleOrder(Order(kMsgAttackMode, 6));
    ai->HandleOrder(Order(kMsgAttack, 1));
    EXPECT_EQ(ai->GetAttackMode(), kAttackMines);
    EXPECT_EQ(ai->GetStrafePick(), 0);
    EXPECT_EQ(world.GetRandom()->index, expected.index);

    // After a cease fire the next attack is a normal one again.
    ai->HandleOrder(Order(kMsgAttackMode, 7));
    ai->HandleOrder(Order(kMsgAttack, 1));
    EXPECT_EQ(ai->GetAttackMode(), kAttackNormal);
}

TEST_F(AiLoaderOrders, TheRadarIsToggledOnlyWhileTheUnitDiffersFromTheWantedState) {
    AxisUnit* unit = UnitOf(ai);
    unit->SetRadar(500.0f, false);
    // The unit flips its radar in every frame whose control block asks for it.
    auto frame = [&] {
        // The control block carries a request to flip, not a wanted state, so the lambda has to
        // apply it to the unit as the game would. Otherwise the unit would go on differing from
        // the wanted state and the request would come again.
        ai->Update();
        const bool toggled = unit->GetControl().RadarToggle != 0;
        if (toggled) unit->SetRadar(500.0f, unit->GetRadarState() == 0);
        return toggled;
    };
    // Parameter 0 asks for the radar on and 1 for it off. The order is given twice to show that it
    // sets a wish and does not toggle it, since a toggle would cancel out.
    ai->HandleOrder(Order(kMsgRadar, 0));
    ai->HandleOrder(Order(kMsgRadar, 0));
    EXPECT_TRUE(ai->WantsRadar());
    int toggles = 0;
    for (int i = 0; i < 10; ++i) toggles += frame() ? 1 : 0;
    // Exactly one flip in ten frames: a second would switch the radar back off.
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(unit->GetRadarState(), 1);

    ai->HandleOrder(Order(kMsgRadar, 1));
    toggles = 0;
    for (int i = 0; i < 10; ++i) toggles += frame() ? 1 : 0;
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(unit->GetRadarState(), 0);

    // A unit without a radar is never asked to switch.
    unit->SetRadar(0.0f, false);
    ai->HandleOrder(Order(kMsgRadar, 0));
    EXPECT_FALSE(frame());
}

// A route order without points (the squad menu's delayed move) leaves no point to pass: the
// loader makes for point 0 as it stands and the order ends there, also after a looping route.
TEST_F(AiLoaderOrders, ARouteOrderWithoutPointsMakesForPointZeroAndEnds) {
    struct EmptyCase {
        const char* what;
        int32_t param;
        int32_t count;
    };
    const EmptyCase cases[] = {
        {"no points", 0, 0},
        {"a negative parameter", -2, 0},
        {"one point: the order's own", 1, 1},
    };
    // A point that is not on the earlier looping route, so the goal shows whether it came from the
    // new order or was left from the old one.
    const CVector3 own(100, 0, 160);
    for (const EmptyCase& c : cases) {
        SCOPED_TRACE(c.what);
        CAiPowerLoader* fresh = AddLoader(2, CVector3(100, 0, 100));
        AxisUnit* unit = UnitOf(fresh);
        // Parameter 8 gives a looping route of three points. It fills the route table and moves
        // the index on, so the next order has old state to deal with.
        fresh->HandleOrder(Order(kMsgRoute, 8, {kA, kB, kC}));
        unit->SetPosition(kA.x, kA.y, kA.z);
        fresh->Update();
        fresh->Update();  // passes point 0 of the looping route
        // The index must have left 0 here, or the later check that a new route order resets it
        // would prove nothing.
        ASSERT_EQ(fresh->GetRouteIndex(), 1);
        fresh->HandleOrder(Order(kMsgStop));
        fresh->HandleOrder(Order(kMsgRoute, c.param, {own}));
        EXPECT_EQ(fresh->GetOrderState(), kAiRoute);
        EXPECT_EQ(fresh->GetRouteCount(), c.count);
        EXPECT_FALSE(fresh->IsLooping());
        EXPECT_EQ(fresh->GetRouteIndex(), 0);
        // With a count of 0 the order's own point is not taken over, so point 0 is still kA from
        // the looping route. With a count of 1 it is replaced by own.
        const CVector3 first = c.count == 0 ? kA : own;
        EXPECT_EQ(fresh->GetGoal().x, first.x);
        EXPECT_EQ(fresh->GetGoal().z, first.z);
        unit->SetPosition(first.x, first.y, first.z);
        fresh->Update();
        fresh->Update();
        EXPECT_EQ(fresh->GetOrderState(), kAiNone);
        EXPECT_EQ(fresh->GetMovePhase(), kPhaseEnded);
    }
}

TEST_F(AiLoaderOrders, RoutesAdvanceOnArrivalLoopOrEnd) {
    struct RouteCase {
        const char* what;
        int32_t param;
        int32_t orderAfterLast;
        int32_t indexAfterLast;
        int32_t phaseAfterLast;
    };
    const RouteCase cases[] = {
        {"plain route ends", 2, kAiNone, 0, kPhaseEnded},
        {"looping route turns back to the first point", 7, kAiRoute, 0, kPhaseTurn},
    };
    for (const RouteCase& c : cases) {
        // The loader starts on kA, the first point, so two updates are enough to pass it without
        // moving the unit.
        CAiPowerLoader* fresh = AddLoader(2, kA);
        AxisUnit* unit = UnitOf(fresh);
        fresh->HandleOrder(Order(kMsgRoute, c.param, {kA, kB}));
        fresh->Update();
        fresh->Update();
        EXPECT_EQ(fresh->GetRouteIndex(), 1) << c.what;
        EXPECT_EQ(fresh->GetMovePhase(), kPhaseTurn) << c.what;
        unit->SetPosition(kB.x, kB.y, kB.z);
        fresh->Update();
        fresh->Update();
        // After the last point the index returns to 0 in both cases. What differs is the order: a
        // plain route is cleared and its phase ends, while a looping one stays and turns towards
        // point 0.
        EXPECT_EQ(fresh->GetOrderState(), c.orderAfterLast) << c.what;
        EXPECT_EQ(fresh->GetRouteIndex(), c.indexAfterLast) << c.what;
        EXPECT_EQ(fresh->GetMovePhase(), c.phaseAfterLast) << c.what;
    }
}

TEST_F(AiLoaderOrders, TheFirstThinkComesInTheSixtiethUpdate) {
    // The counter starts at 0 and rises by one per update, so 59 updates leave it at 59 and the
    // sixtieth wraps it to 0.
    for (int i = 1; i < 60; ++i) ai->Update();
    EXPECT_EQ(ai->GetThinkCounter(), 59u);
    ai->Update();
    EXPECT_EQ(ai->GetThinkCounter(), 0u);
}

TEST_F(AiLoaderOrders, TurningPicksTheSideOfTheGoal) {
    struct TurnCase {
        const char* what;
        CVector3 goal;
        float turn;
        float forward;
    };
    // The loader faces +z with +x on its right. A goal exactly behind has no side, and the tie
    // goes to the left, so the unit still turns and does not stall. A goal on the unit has no
    // direction at all and must give neither turn nor drive.
    const TurnCase cases[] = {
        {"goal to the right", CVector3(110, 0, 101), 1.0f, 0.0f},
        {"goal to the left", CVector3(90, 0, 101), -1.0f, 0.0f},
        {"goal exactly behind", CVector3(100, 0, 80), -1.0f, 0.0f},
        {"goal ahead: drives", CVector3(100, 0, 130), 0.0f, 1.0f},
        {"goal on the unit: stands", CVector3(100, 0, 100), 0.0f, 0.0f},
    };
    for (const TurnCase& c : cases) {
        CAiPowerLoader* fresh = AddLoader(2, CVector3(100, 0, 100));
        fresh->HandleOrder(Order(kMsgRoute, 1, {c.goal}));
        fresh->Update();
        const ControlBlock& control = UnitOf(fresh)->GetControl();
        EXPECT_EQ(control.Turn, c.turn) << c.what;
        EXPECT_EQ(control.Forward, c.forward) << c.what;
    }
}

TEST_F(AiLoaderOrders, EscortFollowsAtTheEscortedSpeedAndNeverAtNaN) {
    struct EscortCase {
        const char* what;
        float ownSpeed;
        float theirSpeed;
        float forward;
    };
    // Forward is the escorted unit's top speed over the loader's own, limited to 1: 1 / 2 gives
    // 0.5, while 3 / 1 is cut to 1. An own speed of zero has to be handled apart, as 0 / 0 would
    // put NaN into the control block.
    const EscortCase cases[] = {
        {"slower escorted unit is matched", 2.0f, 1.0f, 0.5f},
        {"faster escorted unit: full speed", 1.0f, 3.0f, 1.0f},
        {"own top speed zero: stands", 0.0f, 1.0f, 0.0f},
        {"both zero: stands", 0.0f, 0.0f, 0.0f},
    };
    for (const EscortCase& c : cases) {
        CAiPowerLoader* fresh = AddLoader(0, CVector3(100, 0, 100));
        AxisUnit* unit = UnitOf(fresh);
        AxisUnit* escorted = static_cast<AxisUnit*>(AddLoader(3, CVector3(100, 0, 140))->GetUnit());
        unit->SetTopSpeed(c.ownSpeed);
        escorted->SetTopSpeed(c.theirSpeed);
        // Slot 0 keeps station 16 left and 16 ahead of the escorted unit: 20 ahead of this one.
        escorted->SetFacing(CVector3(0, 0, 1));
        // The escorted unit at (100, 0, 140) faces +z, so the station is x = 100 - 16 = 84 and z =
        // 140 + 16 = 156. Standing at z = 136 on the same x, the loader needs no turn.
        unit->SetPosition(84, 0, 136);
        fresh->HandleOrder(Order(kMsgEscort, world.GetUnitIndex(escorted)));
        EXPECT_EQ(fresh->GetGoal().x, 84.0f) << c.what;
        EXPECT_EQ(fresh->GetGoal().z, 156.0f) << c.what;
        fresh->Update();  // turning: the station lies straight ahead
        ASSERT_EQ(fresh->GetMovePhase(), kPhaseDrive) << c.what;
        fresh->Update();
        const float forward = unit->GetControl().Forward;
        EXPECT_TRUE(std::isfinite(forward)) << c.what;
        EXPECT_EQ(forward, c.forward) << c.what;
    }
}

TEST_F(AiLoaderOrders, FormationAndEscortPlacesFollowTheSlot) {
    // The leader at (100, 0, 100) faces +x: its right is -z.
    struct PlaceCase {
        int32_t slot;
        CVector3 formation;
        CVector3 escort;
    };
    // Facing +x, behind is -x and left is +z. Formation slot 2 is 12 behind and 12 left, (88,
    // 112), and slot 3 is 12 behind and 24 right, (88, 76). Escort places use 16 on both axes:
    // slot 1 is ahead right, 2 behind left, 3 behind right.
    const PlaceCase cases[] = {
        {1, CVector3(100, 0, 88), CVector3(116, 0, 84)},
        {2, CVector3(88, 0, 112), CVector3(84, 0, 116)},
        {3, CVector3(88, 0, 76), CVector3(84, 0, 84)},
    };
    CAiPowerLoader* leaderAi = AddLoader(0, CVector3(100, 0, 100));
    UnitOf(leaderAi)->SetFacing(CVector3(1, 0, 0));
    leaderAi->HandleOrder(Order(kMsgFormation));
    EXPECT_EQ(leaderAi->GetGoal().x, 100.0f);  // the leader stays where it is
    EXPECT_EQ(leaderAi->GetGoal().z, 100.0f);
    for (const PlaceCase& c : cases) {
        CAiPowerLoader* member = AddLoader(c.slot, CVector3(0, 0, 0));
        member->HandleOrder(Order(kMsgFormation));
        EXPECT_EQ(member->GetGoal().x, c.formation.x) << c.slot;
        EXPECT_EQ(member->GetGoal().z, c.formation.z) << c.slot;
        // Route point 0 holds the leader's x, while the slot's offset goes into the goal: for slot
        // 2 they are 100 and 88.
        EXPECT_EQ(member->GetRoutePoint(0).x, 100.0f) << c.slot;
        EXPECT_FALSE(member->IsOnDetour()) << c.slot;
        member->HandleOrder(Order(kMsgEscort, world.GetUnitIndex(leaderAi->GetUnit())));
        EXPECT_EQ(member->GetGoal().x, c.escort.x) << c.slot;
        EXPECT_EQ(member->GetGoal().z, c.escort.z) << c.slot;
    }
}

TEST_F(AiLoaderOrders, AFormationWithoutALeaderStaysPut) {
    // The fixture's loader has slot 1 and this one slot 2, so no slot 0 exists to lead, and the
    // member takes its own position as its goal.
    CAiPowerLoader* member = AddLoader(2, CVector3(30, 0, 40));
    member->HandleOrder(Order(kMsgFormation));
    EXPECT_EQ(member->GetGoal().x, 30.0f);
    EXPECT_EQ(member->GetGoal().z, 40.0f);
    for (int i = 0; i < 3; ++i) member->Update();
    EXPECT_EQ(UnitOf(member)->GetControl().Forward, 0.0f);
    EXPECT_EQ(UnitOf(member)->GetControl().Turn, 0.0f);
}

TEST_F(AiLoaderOrders, AUnitRemovedFromTheBattleIsForgotten) {
    CAiPowerLoader* escort = AddLoader(2, CVector3(0, 0, 0));
    escort->HandleOrder(Order(kMsgEscort, 1));
    ai->HandleOrder(Order(kMsgScan, 1));
    // Removal clears the references in both loaders at once, before either is updated again.
    world.RemoveUnit(other);
    EXPECT_EQ(escort->GetEscortedUnit(), nullptr);
    EXPECT_EQ(ai->GetTargetUnit(), nullptr);
    // 61 updates take both loaders past the sixtieth, where the think step runs, so that step is
    // also covered with the unit gone.
    for (int i = 0; i < 61; ++i) {
        escort->Update();
        ai->Update();
    }
    EXPECT_EQ(UnitOf(escort)->GetControl().Forward, 0.0f);
}

TEST_F(AiLoaderOrders, AProbeRunFiresTheLauncherAtThePointAndEnds) {
    CWeapon launcher(kWeaponProbe, 0);
    launcher.SetAmmo(2);
    UnitOf(ai)->SetWeaponAt(8, &launcher);
    ai->HandleOrder(Order(kMsgRoute, 2, {kA, kB}));
    // The probe point is where the loader already stands, so arrival needs no movement and the
    // second update can fire.
    ai->HandleOrder(Order(kMsgProbe, 0, {CVector3(100, 0, 100)}));
    EXPECT_EQ(ai->GetOrderState(), kAiRoute);
    EXPECT_EQ(ai->GetTaskState(), kAiProbe);
    ai->Update();  // on the point: no turn
    ai->Update();  // arrives
    const ControlBlock& control = UnitOf(ai)->GetControl();
    // Selecting slot 8, firing and ending the task happen in the same update, so the control block
    // still shows the shot when the task state is already none.
    EXPECT_EQ(control.WeaponSelect[8], 1);
    EXPECT_EQ(control.Fire, 1);
    EXPECT_EQ(ai->GetTaskState(), kAiNone);
    EXPECT_EQ(ai->GetOrderState(), kAiRoute);
    EXPECT_EQ(ai->GetMovePhase(), kPhaseEnded);
}

TEST_F(AiLoaderOrders, AScanStopsShortOfTheTargetAndWaitsForTheScanToComplete) {
    ai->HandleOrder(Order(kMsgScan, 1));  // the target stands at (200, 0, 300)
    AxisUnit* unit = UnitOf(ai);
    // 30 short of the target at z = 300, close enough for the loader to stop and wait without
    // driving onto it.
    unit->SetPosition(200, 0, 270);
    // The contact is entered at index 1, the target's place in the unit list, and the same entry
    // is used below to complete the scan.
    unit->Know(1, other, 30.0f);
    ai->Update();
    ai->Update();
    EXPECT_EQ(ai->GetMovePhase(), kPhaseScanWait);
    // Waiting does not end by itself: without progress the order stays and the unit stands still.
    for (int i = 0; i < 5; ++i) ai->Update();
    EXPECT_EQ(ai->GetOrderState(), kAiScan);
    EXPECT_EQ(unit->GetControl().Forward, 0.0f);

    // A progress of 1000 counts as complete, and the next update ends the order.
    unit->GetContacts()[1].ScanProgress = 1000;
    ai->Update();
    EXPECT_EQ(ai->GetOrderState(), kAiNone);
    EXPECT_EQ(ai->GetMovePhase(), kPhaseEnded);
}
