// The land-vehicle AIs' orders, target choice and driving against stand-in units: which state
// each order sets, how route parameters load, who is engaged by which class and setting, and
// the turn-then-drive cycle along routes.
#include <cmath>

#include "tests/game/ai/vehicles/AiVehicleTestSupport.h"

using namespace vehicle_ai_test;

namespace {

constexpr int32_t kAggressive = 1;
constexpr int32_t kReturnsFire = 0;
constexpr int32_t kPassive = -1;

// Compares bytes with a default-constructed block, so every field counts, including ones a test
// never names. A field holding -0.0f would not pass as still, because its bytes differ from those
// of 0.0f.
bool IsStill(const ControlBlock& c) {
    const ControlBlock zero;
    return std::memcmp(&c, &zero, sizeof c) == 0;
}

}  // namespace

class AiVehicleOrders : public AiVehicleTest {};

TEST_F(AiVehicleOrders, EachOrderCodeSetsItsStateAndOnlyMovesStartAGoal) {
    struct OrderCase {
        int32_t code;
        int32_t state;
        bool moves;
    };
    // The bare code 40 is expected to act like the named codes that leave the state at kAiNone: it
    // changes no state, yet it is still remembered as the last order.
    const OrderCase cases[] = {
        {kMsgFormation, kAiFormation, true}, {kMsgRoute, kAiRoute, true}, {kMsgStop, kAiHold, false},
        {kMsgRetreat, kAiRetreat, false},     {kMsgAttack, kAiAttack, false}, {kMsgEscort, kAiEscort, false},
        {kMsgDefend, kAiDefend, false},       {kMsgFormationFlag, kAiNone, false},
        {kMsgAttackMode, kAiNone, false},     {kMsgRadar, kAiRadar, false},   {kMsgJamming, kAiJamming, false},
        {kMsgScan, kAiNone, false},           {kMsgProbe, kAiNone, false},    {kMsgSupply, kAiSupply, false},
        {kMsgSwitchOn, kAiNone, false},       {40, kAiNone, false},
    };
    // Stands in slot 0 and gets no orders itself. The formation test below measures a member's
    // place from the vehicle in that slot, and the last check here shows that orders to slot 1
    // leave this controller alone.
    CAiTankBase* ai = AddTank();
    for (const OrderCase& c : cases) {
        // A new controller per case keeps the state and phase of one order from passing for the
        // result of the next.
        CAiTankBase* fresh = static_cast<CAiTankBase*>(AddVehicle(kUnitTank, CVector3(), 1));
        fresh->HandleOrder(Order(c.code, 1, {CVector3(0, 0, 50)}));
        EXPECT_EQ(fresh->GetOrderState(), c.state) << c.code;
        EXPECT_EQ(fresh->GetLastOrder().Code, c.code) << c.code;
        // Formation and route orders start by turning toward their goal; after the others the new
        // controller is still idle.
        EXPECT_EQ(fresh->GetMovePhase(), c.moves ? kPhaseTurn : kPhaseIdle) << c.code;
        EXPECT_EQ(fresh->GetAttackMode(), 0) << c.code;
    }
    EXPECT_EQ(ai->GetOrderState(), kAiNone);
}

// The expected values follow one rule: 1 to 5 is a plain route of that many points, and a larger
// number is a loop of the number less 5. So 7 loops over 2 points and 8 over 3, while 14 would
// give 9 and is cut to the 5 points a route holds. Zero or less loads nothing and starts a route
// only if one was loaded before.
TEST_F(AiVehicleOrders, RouteParametersGiveCountAndLoopAndBadOnesNeverOverrunTheRoute) {
    struct RouteCase {
        const char* what;
        int32_t loaded;  // parameter of a route order given first (0: none)
        int32_t param;
        int32_t state;
        int32_t count;
        bool loops;
    };
    const RouteCase cases[] = {
        {"plain five", 0, 5, kAiRoute, 5, false},
        {"plain three", 0, 3, kAiRoute, 3, false},
        {"looping two", 0, 7, kAiRoute, 2, true},
        {"looping three", 0, 8, kAiRoute, 3, true},
        {"past the table", 0, 14, kAiRoute, 5, true},
        {"no points, nothing loaded", 0, 0, kAiNone, 0, false},
        {"negative, nothing loaded", 0, -4, kAiNone, 0, false},
        {"no points restart the loaded route", 8, 0, kAiRoute, 3, true},
    };
    const std::vector<CVector3> points = {CVector3(0, 0, 50), CVector3(50, 0, 50), CVector3(50, 0, 0),
                                          CVector3(0, 0, -50), CVector3(-50, 0, 0)};
    for (const RouteCase& c : cases) {
        auto* ai = static_cast<CAiTankBase*>(AddVehicle(kUnitTank, CVector3(), 1));
        if (c.loaded) {
            ai->HandleOrder(Order(kMsgRoute, c.loaded, points));
            // The stop takes the controller out of the route state, so the kAiRoute expected below
            // can only come from the second order, not be left over from the first.
            ai->HandleOrder(Order(kMsgStop));
        }
        ai->HandleOrder(Order(kMsgRoute, c.param, points));
        EXPECT_EQ(ai->GetOrderState(), c.state) << c.what;
        EXPECT_EQ(ai->GetRouteCount(), c.count) << c.what;
        EXPECT_EQ(ai->IsLooping(), c.loops) << c.what;
        EXPECT_EQ(ai->GetRouteIndex(), 0) << c.what;
        if (c.state == kAiRoute) {
            EXPECT_EQ(ai->GetGoal().z, 50.0f) << c.what;
        }
    }
}

TEST_F(AiVehicleOrders, AnAttackOrderNamesItsTargetByUnitIndex) {
    CAiTankBase* ai = AddTank();
    FakeUnit* enemy = AddOther(CVector3(0, 0, 100));
    ai->HandleOrder(Order(kMsgAttack, world.GetUnitIndex(enemy)));
    EXPECT_EQ(ai->GetTargetUnit(), enemy);
    EXPECT_EQ(UnitOf(ai)->GetTarget(), enemy);
    // An index past the end names nobody.
    ai->HandleOrder(Order(kMsgAttack, 90));
    // A failed lookup clears the earlier target in both the controller and its unit instead of
    // keeping it, while the attack state itself is still entered.
    EXPECT_EQ(ai->GetTargetUnit(), nullptr);
    EXPECT_EQ(UnitOf(ai)->GetTarget(), nullptr);
    EXPECT_EQ(ai->GetOrderState(), kAiAttack);
}

TEST_F(AiVehicleOrders, AVehicleWithoutOrdersOrHostilesHandsAStillBlockEveryFrame) {
    for (int32_t type : {kUnitTank, kUnitWheelVehicle, kUnitTruck}) {
        CAiBase* ai = AddVehicle(type, CVector3(), 1);
        // 130 updates run well past the first think, so this also covers a think that finds no
        // one. The block must reach the unit once per update even when it is all zero.
        Run(ai, 130);
        EXPECT_EQ(UnitOf(ai)->controls, 130) << type;
        EXPECT_TRUE(IsStill(Block(ai))) << type;
        EXPECT_EQ(ai->GetOrderState(), kAiNone) << type;
    }
}

TEST_F(AiVehicleOrders, TheTrainTakesNoOrdersAndNeverHandsItsBlock) {
    CAiBase* ai = AddVehicle(kUnitTrain);
    ControlBlock drive;
    drive.Forward = 1.0f;
    ai->HandleOrder(Order(kMsgRoute, 1, {CVector3(0, 0, 50)}));
    // SetControl reports success although the train does not take the block over, as the still
    // block at the end shows.
    EXPECT_TRUE(ai->SetControl(&drive));
    Run(ai, 120);
    EXPECT_EQ(ai->GetOrderState(), kAiNone);
    EXPECT_EQ(ai->GetLastOrder().Code, kMsgNone);
    EXPECT_EQ(UnitOf(ai)->controls, 0);
    // Reads the controller's own block, since this unit was never handed one.
    EXPECT_TRUE(IsStill(*ai->GetControl()));
}

// ---- Thinking

TEST_F(AiVehicleOrders, TheFirstThinkComesInTheSixtiethUpdate) {
    CAiTankBase* ai = AddTank(CVector3(), kAggressive);
    FakeUnit* enemy = AddOther(CVector3(0, 0, 100));
    See(ai, enemy, 100);
    // The hostile is in the contacts from the start, yet nothing reacts to it before the think.
    Run(ai, 59);
    EXPECT_EQ(ai->GetOrderState(), kAiNone);
    Run(ai, 1);
    EXPECT_EQ(ai->GetOrderState(), kAiAttack);
    EXPECT_EQ(ai->GetTargetUnit(), enemy);
    // A target picked by the think sets attack mode 1, whereas an attack order by itself leaves
    // the mode at 0, as the order code test expects.
    EXPECT_EQ(ai->GetAttackMode(), 1);
    EXPECT_EQ(UnitOf(ai)->GetTarget(), enemy);
}

TEST_F(AiVehicleOrders, TheCandidateIsTheFirstAttackerElseTheNearestDetectedHostile) {
    CAiTankBase* ai = AddTank(CVector3(), kAggressive);
    FakeUnit* friendNear = AddOther(CVector3(0, 0, 5), kUnitPowerLoader, kVehicleSide);
    FakeUnit* objectNear = AddOther(CVector3(0, 0, 6), kUnitMapObject);
    FakeUnit* far = AddOther(CVector3(0, 0, 90));
    FakeUnit* tieFirst = AddOther(CVector3(0, 0, 40));
    FakeUnit* tieSecond = AddOther(CVector3(40, 0, 0));
    FakeUnit* unseen = AddOther(CVector3(0, 0, 10));
    // The friend at 5 and the map object at 6 are both nearer and marked as attackers, so only
    // their side and their type can rule them out.
    See(ai, friendNear, 5, true);
    See(ai, objectNear, 6, true);
    See(ai, far, 90);
    See(ai, tieFirst, 40);
    See(ai, tieSecond, 40);
    See(ai, unseen, 10);
    // See marks every contact as detected, so the flag has to be cleared afterwards. At 10 this
    // hostile would otherwise beat the pair at 40.
    Contact(ai, unseen).Detected = 0;
    // Calls the think directly, without the 60 updates that would lead up to it.
    ai->Think();
    EXPECT_EQ(ai->GetTargetUnit(), tieFirst) << "nearest detected, the earlier entry on a tie";

    // Hostiles that hit the vehicle come first, the first of them in table order.
    Contact(ai, far).AttackedBy = 1;
    // Both marked hostiles outrank the unmarked ones. The one at 90 wins over the one at 40
    // because it was added earlier: distance no longer counts among attackers.
    Contact(ai, tieSecond).AttackedBy = 1;
    ai->Think();
    EXPECT_EQ(ai->GetTargetUnit(), far);
}

// Engaging shows up in one of two places. Most engaging cases replace the order state with the
// attack; a tank that only returns fire while on a route keeps the route as its order and takes
// the attack as its task. The armoured car engages even when set to passive, and the truck does
// not engage even when aggressive and hit.
TEST_F(AiVehicleOrders, WhoEngagesByClassAndSetting) {
    struct EngageCase {
        const char* what;
        int32_t type;
        int32_t setting;
        bool hitByKnown;  // the hostile hit the vehicle and the squad knows it
        int32_t standing;  // order given first
        int32_t order;
        int32_t task;
    };
    const EngageCase cases[] = {
        {"aggressive tank", kUnitTank, kAggressive, false, kMsgNone, kAiAttack, kAiNone},
        {"aggressive tank on a route", kUnitTank, kAggressive, false, kMsgRoute, kAiAttack, kAiNone},
        {"tank that was not hit", kUnitTank, kReturnsFire, false, kMsgNone, kAiNone, kAiNone},
        {"tank returning fire", kUnitTank, kReturnsFire, true, kMsgNone, kAiAttack, kAiNone},
        {"tank returning fire on a route", kUnitTank, kReturnsFire, true, kMsgRoute, kAiRoute, kAiAttack},
        {"passive tank", kUnitTank, kPassive, true, kMsgNone, kAiNone, kAiNone},
        {"anti-aircraft vehicle", kUnitTrackedCarrier, kAggressive, false, kMsgNone, kAiAttack, kAiNone},
        {"passive armoured car", kUnitWheelVehicle, kPassive, false, kMsgNone, kAiAttack, kAiNone},
        {"rocket truck on a route", kUnitMlrs, kReturnsFire, true, kMsgRoute, kAiAttack, kAiNone},
        {"truck", kUnitTruck, kAggressive, true, kMsgNone, kAiNone, kAiNone},
    };
    for (const EngageCase& c : cases) {
        CAiBase* ai = AddVehicle(c.type, CVector3(), 1, c.setting);
        // The truck gets the same cannon as the others, so its staying out of the fight is not for
        // want of a weapon.
        Arm(ai, 6, kWeaponTankCannon, 500);
        FakeUnit* enemy = AddOther(CVector3(0, 0, 60));
        // Contacts belong to the vehicle's own unit, so hostiles left in the world by earlier
        // cases are unknown to this one.
        See(ai, enemy, 60, c.hitByKnown, c.hitByKnown);
        // The point lies 500 ahead and the hull stays put, so the route cannot end before the
        // think.
        if (c.standing == kMsgRoute) ai->HandleOrder(Order(kMsgRoute, 1, {CVector3(0, 0, 500)}));
        Run(ai, 60);
        const bool engaged = c.order == kAiAttack || c.task == kAiAttack;
        EXPECT_EQ(ai->GetOrderState(), c.order) << c.what;
        EXPECT_EQ(ai->GetTaskState(), c.task) << c.what;
        EXPECT_EQ(ai->GetTargetUnit(), engaged ? enemy : nullptr) << c.what;
        EXPECT_EQ(ai->GetAttackMode(), engaged ? 1 : 0) << c.what;
    }
}

TEST_F(AiVehicleOrders, APassiveTankOrderedToAttackNeitherAimsNorFires) {
    CAiTankBase* ai = AddTank(CVector3(), kPassive);
    // The hostile stands a quarter turn to the right, within the cannon's range of 500 and with a
    // clear line of fire. Aiming or firing would therefore leave a mark in the block.
    FakeUnit* enemy = AddOther(CVector3(100, 0, 0));
    See(ai, enemy, 100, true, true);
    Arm(ai, 6, kWeaponTankCannon, 500);
    ai->HandleOrder(Order(kMsgAttack, world.GetUnitIndex(enemy)));
    Run(ai, 120);
    EXPECT_EQ(ai->GetOrderState(), kAiAttack);
    EXPECT_TRUE(IsStill(Block(ai)));
}

// ---- Driving

TEST_F(AiVehicleOrders, ARouteIsTurnedToThenDrivenStraightPointByPoint) {
    // Points north, then east of the vehicle; a plain route holds after its last point.
    CAiTankBase* ai = AddTank();
    StandInVehicle* unit = UnitOf(ai);
    ai->HandleOrder(Order(kMsgRoute, 2, {CVector3(0, 0, 100), CVector3(100, 0, 100)}));
    // One update is enough both to end the turn and to write the drive, because there is nothing
    // to turn.
    ai->Update();
    EXPECT_EQ(ai->GetMovePhase(), kPhaseDrive) << "the first point lies straight ahead";
    EXPECT_EQ(Block(ai).Forward, 1.0f);

    unit->Place(CVector3(0, 0, 91));  // inside 10 of the point
    ai->Update();
    EXPECT_EQ(ai->GetRouteIndex(), 1);
    // Reaching a point only selects the next one and goes back to turning; the turn itself is
    // written in the following update.
    EXPECT_EQ(ai->GetMovePhase(), kPhaseTurn);
    ai->Update();
    EXPECT_EQ(Block(ai).Turn, 1.0f) << "the next point lies to the right";
    EXPECT_EQ(Block(ai).Forward, 0.0f);

    // Seen from (0, 0, 91) the point lies about 5.1 degrees north of east, and this heading only
    // 0.25. The turn must end once the bearing is passed, or a vehicle that turns in steps could
    // swing round it without end.
    unit->Face(CVector3(0.99999f, 0, 0.0044f));  // swept past the point's bearing
    ai->Update();
    EXPECT_EQ(ai->GetMovePhase(), kPhaseDrive);
    EXPECT_EQ(Block(ai).Forward, 1.0f);
    EXPECT_EQ(Block(ai).Turn, 0.0f);

    // 8 short of the last point, so inside the radius of 10. A plain route then holds and sets its
    // index back to 0.
    unit->Place(CVector3(92, 0, 100));
    ai->Update();
    EXPECT_EQ(ai->GetOrderState(), kAiHold);
    EXPECT_EQ(ai->GetMovePhase(), kPhaseEnded);
    EXPECT_EQ(ai->GetRouteIndex(), 0);
    ai->Update();
    EXPECT_TRUE(IsStill(Block(ai)));
}

TEST_F(AiVehicleOrders, ALoopingRouteHeadsForItsFirstPointAfterItsLast) {
    CAiTankBase* ai = AddTank();
    const std::vector<CVector3> points = {CVector3(0, 0, 100), CVector3(100, 0, 100), CVector3(100, 0, 0)};
    // 8 means a loop over 3 points.
    ai->HandleOrder(Order(kMsgRoute, 8, points));
    for (const CVector3& p : points) {
        UnitOf(ai)->Place(CVector3(p.x, 0, p.z - 1));  // just short of the point, facing it
        // Two updates per point: the first ends the turn, the second, now driving, finds the point
        // reached.
        ai->Update();
        ai->Update();
    }
    EXPECT_EQ(ai->GetOrderState(), kAiRoute);
    EXPECT_EQ(ai->GetRouteIndex(), 0);
    EXPECT_EQ(ai->GetGoal().z, 100.0f);
    EXPECT_EQ(ai->GetGoal().x, 0.0f);
    EXPECT_EQ(ai->GetMovePhase(), kPhaseTurn);
}

// The distances bracket the radius: a tank arrives at 9.9 but not at 10.05, a truck at 4.9 but not
// at 5.05.
TEST_F(AiVehicleOrders, RoutePointsCountAsReachedInsideTheClassRadius) {
    struct ArrivalCase {
        int32_t type;
        float distance;
        bool reached;
    };
    const ArrivalCase cases[] = {
        {kUnitTank, 9.9f, true},         {kUnitTank, 10.05f, false}, {kUnitWheelVehicle, 9.9f, false},
        {kUnitWheelVehicle, 4.9f, true}, {kUnitTruck, 5.05f, false}, {kUnitTruck, 4.9f, true},
    };
    for (const ArrivalCase& c : cases) {
        CAiBase* ai = AddVehicle(c.type, CVector3(), 1);
        // The second point is needed to see the arrival. With one point the plain route would end
        // and reset its index to 0, which looks the same as not having arrived.
        ai->HandleOrder(Order(kMsgRoute, 2, {CVector3(0, 0, 100), CVector3(0, 0, 200)}));
        // Brings the vehicle into the driving phase first, where arrival is judged.
        ai->Update();
        UnitOf(ai)->Place(CVector3(0, 0, 100 - c.distance));
        ai->Update();
        EXPECT_EQ(ai->GetRouteIndex(), c.reached ? 1 : 0) << c.type << " at " << c.distance;
    }
}

TEST_F(AiVehicleOrders, TurningPicksTheSideAndNeverTurnsOnTheGoalItself) {
    struct TurnCase {
        const char* what;
        CVector3 goal;
        float turn;
        float forward;
        int32_t phase;
    };
    const TurnCase cases[] = {
        {"right", CVector3(50, 0, 1), 1.0f, 0.0f, kPhaseTurn},
        {"left", CVector3(-50, 0, 1), -1.0f, 0.0f, kPhaseTurn},
        {"straight behind counts as left", CVector3(0, 0, -50), -1.0f, 0.0f, kPhaseTurn},
        {"ahead", CVector3(0, 0, 50), 0.0f, 1.0f, kPhaseDrive},
        {"on the unit", CVector3(0, 0, 0), 0.0f, 0.0f, kPhaseDrive},
    };
    for (const TurnCase& c : cases) {
        CAiBase* ai = AddVehicle(kUnitTank, CVector3(), 1);
        // The goal on the unit itself gives a direction of zero length. The vehicle passes to the
        // driving phase without moving, and the point is not yet taken as reached in that update,
        // or the phase would be turning toward the second point.
        ai->HandleOrder(Order(kMsgRoute, 2, {c.goal, CVector3(0, 0, 300)}));
        ai->Update();
        EXPECT_EQ(Block(ai).Turn, c.turn) << c.what;
        EXPECT_EQ(Block(ai).Forward, c.forward) << c.what;
        EXPECT_EQ(ai->GetMovePhase(), c.phase) << c.what;
        EXPECT_FALSE(std::isnan(Block(ai).Turn) || std::isnan(Block(ai).Forward)) << c.what;
    }
}

// A vehicle judges the goal (on height 0) in space from where it stands: from above or below, a
// goal a little aside lies nearer straight ahead than across the ground.
TEST_F(AiVehicleOrders, TurningJudgesTheGoalInSpaceFromAboveOrBelow) {
    struct HeightCase {
        const char* what;
        float height;  // of the vehicle
        CVector3 goal;
        float turn;
        float forward;
    };
    // What counts is the sideways offset divided by the distance in space. On the level 0.2 / 100
    // is 0.0020 and turns; from 100 above the distance is 141.4, so 0.2 gives 0.0014 and drives,
    // while 0.3 gives 0.0021 and turns. Right over the goal the distance is 20 with no sideways
    // part, so the vehicle drives, unlike one standing on the goal itself.
    const HeightCase cases[] = {
        {"on the goal's height, 0.2 aside at 100: turns", 0.0f, CVector3(0.2f, 0, 100), 1.0f, 0.0f},
        {"100 above, 0.2 aside at 100: ahead, drives", 100.0f, CVector3(0.2f, 0, 100), 0.0f, 1.0f},
        {"100 below, 0.2 aside at 100: ahead, drives", -100.0f, CVector3(0.2f, 0, 100), 0.0f, 1.0f},
        {"100 above, 0.3 aside at 100: turns", 100.0f, CVector3(0.3f, 0, 100), 1.0f, 0.0f},
        {"100 above, far to the left: turns", 100.0f, CVector3(-50, 0, 1), -1.0f, 0.0f},
        {"20 above, right over the goal: drives", 20.0f, CVector3(0, 0, 0), 0.0f, 1.0f},
    };
    for (const HeightCase& c : cases) {
        CAiBase* ai = AddVehicle(kUnitTank, CVector3(0, c.height, 0), 1);
        ai->HandleOrder(Order(kMsgRoute, 2, {c.goal, CVector3(0, 0, 300)}));
        ai->Update();
        EXPECT_EQ(Block(ai).Turn, c.turn) << c.what;
        EXPECT_EQ(Block(ai).Forward, c.forward) << c.what;
    }
}

TEST_F(AiVehicleOrders, TheThinkSendsADriverOffCourseBackToTurning) {
    CAiTankBase* ai = AddTank();
    ai->HandleOrder(Order(kMsgRoute, 1, {CVector3(0, 0, 500)}));
    Run(ai, 10);
    ASSERT_EQ(ai->GetMovePhase(), kPhaseDrive);
    // 3 aside with 450 still to go is an offset of about 0.0067, and far from arrival. The driving
    // phase does not correct it by itself: the 49 updates that follow keep driving, and the 60th,
    // with the think, goes back to turning.
    UnitOf(ai)->Place(CVector3(3, 0, 50));  // drifted sideways
    Run(ai, 49);
    EXPECT_EQ(ai->GetMovePhase(), kPhaseDrive);
    Run(ai, 1);
    EXPECT_EQ(ai->GetMovePhase(), kPhaseTurn);
}

TEST_F(AiVehicleOrders, ATankReturningFireOnARouteStopsDrivingStraightForGood) {
    CAiTankBase* ai = AddTank(CVector3(), kReturnsFire);
    Arm(ai, 6, kWeaponTankCannon, 500);
    FakeUnit* enemy = AddOther(CVector3(300, 0, 0));
    ai->HandleOrder(Order(kMsgRoute, 2, {CVector3(0, 0, 100), CVector3(100, 0, 100)}));
    See(ai, enemy, 300, true, true);
    Run(ai, 60);
    ASSERT_EQ(ai->GetTaskState(), kAiAttack);
    EXPECT_EQ(ai->GetOrderState(), kAiRoute);
    EXPECT_EQ(UnitOf(ai)->GetTarget(), enemy);
    ai->Update();
    EXPECT_EQ(Block(ai).Forward, 0.0f) << "the driving phase writes nothing";
    EXPECT_EQ(Block(ai).Strafe, 0.0f) << "the attack step never runs";

    // The hostile is destroyed: the task stays. Pushed off course, the vehicle turns toward its
    // goal, moves in the one frame in which the turn ends, and stands again.
    enemy->SetAlive(false);
    // Empties the contact as well, so that no later think can find the destroyed hostile through
    // it.
    Contact(ai, enemy) = UnitContact{};
    UnitOf(ai)->Place(CVector3(5, 0, 50));
    // A new route order restarts the turn but does not clear the attack task, which is what keeps
    // the vehicle from driving on.
    ai->HandleOrder(Order(kMsgRoute, 2, {CVector3(0, 0, 100), CVector3(100, 0, 100)}));
    ai->Update();
    EXPECT_EQ(ai->GetTaskState(), kAiAttack);
    EXPECT_EQ(ai->GetOrderState(), kAiRoute);
    EXPECT_EQ(Block(ai).Turn, -1.0f);
    CVector3 toGoal(-5, 0, 50);
    toGoal.Normalize();
    UnitOf(ai)->Face(toGoal);
    ai->Update();
    // This forward comes from the turning step as it finishes. The driving phase that follows
    // leaves the block empty while the task lasts.
    EXPECT_EQ(Block(ai).Forward, 1.0f) << "the turn ends";
    Run(ai, 30);
    EXPECT_EQ(Block(ai).Forward, 0.0f);
    EXPECT_EQ(ai->GetTaskState(), kAiAttack);
}

TEST_F(AiVehicleOrders, AFormationMemberDrivesToItsPlaceAndLinesUpWithTheLeader) {
    CAiBase* leader = AddVehicle(kUnitTank, CVector3(100, 0, 100), 0);
    // Starts 40 straight behind its place and faces it, so the first update can already drive.
    CAiBase* ai = AddVehicle(kUnitTank, CVector3(112, 0, 60), 1);
    UnitOf(leader)->Face(CVector3(0, 0, 1));
    ai->HandleOrder(Order(kMsgFormation));
    EXPECT_EQ(ai->GetGoal().x, 112.0f) << "12 to the leader's right";
    EXPECT_EQ(ai->GetGoal().z, 100.0f);
    ai->Update();
    EXPECT_EQ(Block(ai).Forward, 1.0f);
    // 3 short of the place counts as arrived. The turn that follows is toward the leader's
    // heading, not toward a goal.
    UnitOf(ai)->Place(CVector3(112, 0, 97));
    ai->Update();
    EXPECT_EQ(ai->GetMovePhase(), kPhaseTurn);
    UnitOf(ai)->Face(CVector3(0.6f, 0, 0.8f));
    ai->Update();
    // The member faces about 37 degrees right of the leader. Lining up uses half the turn rate of
    // a route, where the turn is a full 1 or -1.
    EXPECT_EQ(Block(ai).Turn, -0.5f) << "turns left to face like the leader";
    UnitOf(ai)->Face(CVector3(0, 0, 1));
    ai->Update();
    EXPECT_TRUE(IsStill(Block(ai)));
}
