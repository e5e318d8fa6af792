// The turret gunners (tank, armoured car, gun battery) and the helicopter: a vehicle that
// answers fire while an order stands takes the attack as a task it never runs nor clears, and
// stops driving straight; one turret aim for tank and battery, which never fires at a target behind; the battery's
// line check on the map's clamped cells; the helicopter's route goals straight at the points.
#include <cmath>
#include <limits>

#include "game/ai/AiCombatHeri.h"
#include "game/ai/AiGGHoudai.h"
#include "game/ai/AiTurret.h"
#include "game/units/GunBattery.h"
#include "tests/game/ai/AiFlatMapSupport.h"
#include "tests/game/ai/vehicles/AiVehicleTestSupport.h"

using namespace vehicle_ai_test;

namespace {

// Tank and battery guns both go into this slot, so the tests read the gunner's choice back at the
// same index of WeaponSelect.
constexpr int32_t kBodySlot = 6;
constexpr int32_t kReturnsFire = 0;
// Most fights are set at a distance of 200, well within this range; an entry changed to 600 puts
// the attacker beyond it.
constexpr float kGunRange = 500.0f;

// A gun battery whose turret, at the battery's position, the test points; it does not move.
class StandInBattery : public CGGHoudai {
public:
    explicit StandInBattery(int32_t side) {
        Side = side;
        Spec.MaxDurability = 100;
        SetDurability(100);
        TurretFrame = new CFrame(nullptr, 0);
    }
    ~StandInBattery() override {
        TurretFrame->Release();
        // The base class destructor still runs after this one, and the cleared pointer keeps it
        // from meeting a frame already released.
        TurretFrame = nullptr;
    }
    // Nothing of the real unit's update runs, so the battery and its turret stay exactly where
    // Place put them, whatever turn the controller asks for.
    bool Update() override { return true; }
    // The block is copied whole, so the last command stays readable through Sent after the
    // controller's update has returned.
    bool SetControl(const ControlBlock* control) override {
        Control = *control;
        return true;
    }
    // Stands at `at` with its turret along +z.
    void Place(const CVector3& at) {
        // The unit's position and the turret's matrix are separate and must agree: distance and
        // line checks may use one while the bearing uses the other. The matrix counts rows and
        // columns from 1 and keeps the translation in row 4; the identity rotation leaves the
        // turret along +z.
        Position = at;
        CMatrix m;
        m.Identity();
        m.Set(4, 1, at.x), m.Set(4, 2, at.y), m.Set(4, 3, at.z);
        TurretFrame->SetWorldMatrix(m);
    }
    void Arm(int32_t slot, CWeapon* weapon) { Weapons[slot] = weapon; }
};

}  // namespace

class VehicleGunner : public AiVehicleTest {
protected:
    // A battery in the squad's slot 1 with the controller the factory gives it.
    CAiGGHoudai* AddBattery(const CVector3& at) {
        // The unit joins the world, its slot and its squad and is placed before the controller is
        // made, so the controller starts from a complete unit. The dynamic_cast yields null if the
        // factory picks a controller of another class for a battery.
        auto* unit = new StandInBattery(kVehicleSide);
        world.GetUnitMgr()->AddUnit(unit);
        CSquadMember* member = squad->GetMember(1);
        member->SetUnit(unit);
        unit->SetSquad(squad, member, kVehicleSide);
        unit->Place(at);
        return dynamic_cast<CAiGGHoudai*>(AttachAi(unit, member));
    }
    StandInWeapon* ArmBattery(CAiBase* ai, int32_t type, float range) {
        auto* weapon = new StandInWeapon(type, range);
        weapons.push_back(weapon);
        // The cast is unchecked, so the controller must be one whose unit is a StandInBattery, as
        // AddBattery makes it.
        static_cast<StandInBattery*>(ai->GetUnit())->Arm(kBodySlot, weapon);
        return weapon;
    }
    static const ControlBlock& Sent(const CAiBase* ai) { return ai->GetUnit()->GetControl(); }
    // What the gunner's unit knows about the other unit: detected, at that distance.
    void Sees(const CAiBase* ai, CUnit* other, float distance, bool hitByIt = false) {
        // The table is indexed by the world's unit index, so the other unit must have been added
        // to the world first. The distance is taken as given and not worked out from the
        // positions; a test that wants them to agree has to pass the matching number. With hitByIt
        // the entry also says that this unit was the one that hit, which is what sets off an
        // answer to fire.
        UnitContact& entry = ai->GetUnit()->GetContacts()[world.GetUnitIndex(other)];
        entry.Unit = other;
        entry.Distance = distance;
        entry.Detected = 1;
        entry.AttackedBy = hitByIt ? 1 : 0;
        entry.KnownToSquad = hitByIt ? 1 : 0;
    }
};

// ---- Answering fire

TEST_F(VehicleGunner, ATankAnsweringFireOnARouteKeepsItsRouteAndNeverRunsTheTask) {
    CAiTankBase* ai = AddTank(CVector3(), kReturnsFire);
    Arm(ai, kBodySlot, kWeaponTankCannon, kGunRange);
    ai->HandleOrder(Order(kMsgRoute, 1, {CVector3(0, 0, 400)}));
    FakeUnit* attacker = AddOther(CVector3(0, 0, 200));
    Sees(ai, attacker, 200, true);
    // The route is already standing when the hit is noticed, so the attack has to land in the task
    // and leave the order alone.
    Run(ai, 60);
    ASSERT_EQ(ai->GetTaskState(), kAiAttack);
    ASSERT_EQ(ai->GetOrderState(), kAiRoute);
    EXPECT_EQ(UnitOf(ai)->GetTarget(), attacker);
    // One more update shows a frame after the decision: even with a task of attack, the control
    // block carries no shot and no chosen gun.
    ai->Update();
    EXPECT_EQ(Sent(ai).Fire, 0) << "the frame runs the route's step, not the attack";
    EXPECT_EQ(Sent(ai).WeaponSelect[kBodySlot], 0);
    EXPECT_EQ(Sent(ai).Forward, 0.0f) << "the driving phase writes nothing";
}

TEST_F(VehicleGunner, ATankThatAnsweredFireStaysStoppedWhateverEndsTheFight) {
    // What ends the fight: the controller, the attacker, the unit's entry about it, the tank's gun and unit, and a
    // machine gun the test may hand the tank.
    struct Ending {
        CAiBase* ai;
        FakeUnit* attacker;
        // A reference into the unit's live contact table, so an ending that writes to it changes
        // what the controller reads in its next update.
        UnitContact& entry;
        StandInWeapon* gun;
        StandInVehicle* unit;
        StandInWeapon* machineGun;
    };
    struct EndCase {
        const char* what;
        // A plain function pointer takes only lambdas that capture nothing, which is why all they
        // need is passed in Ending.
        void (*end)(const Ending&);
    };
    const EndCase cases[] = {
        {"the attacker is destroyed", [](const Ending& e) { e.attacker->SetAlive(false); }},
        {"the attacker leaves the battle",
         [](const Ending& e) {
             e.ai->ForgetUnit(e.attacker);
             e.entry = UnitContact{};
         }},
        {"the attacker is out of the gun's reach", [](const Ending& e) { e.entry.Distance = 600; }},
        {"the gun is empty", [](const Ending& e) { e.gun->SetAmmo(0); }},
        {"a machine gun the tank does not fire is chosen first", [](const Ending& e) { e.unit->Arm(0, e.machineGun); }},
    };
    // It goes into slot 0, ahead of the cannon in slot 6, so a search through the slots in order
    // meets it first.
    StandInWeapon machineGun(kWeaponBodyMachineGun, kGunRange);
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        CAiTankBase* ai = AddTank(CVector3(), kReturnsFire);
        StandInWeapon* gun = Arm(ai, kBodySlot, kWeaponTankCannon, kGunRange);
        ai->HandleOrder(Order(kMsgRoute, 1, {CVector3(0, 0, 400)}));
        FakeUnit* attacker = AddOther(CVector3(0, 0, 200));
        Sees(ai, attacker, 200, true);
        Run(ai, 61);
        ASSERT_EQ(ai->GetTaskState(), kAiAttack);
        // The fight is ended only after the task is known to be set; otherwise the frames below
        // would prove nothing about a tank that had answered fire.
        c.end({ai, attacker, Contact(ai, attacker), gun, UnitOf(ai), &machineGun});
        int driving = 0;
        // 180 frames are three times the 60 updates a decision is given, so later decisions get
        // their chance to clear the task or resume the route. Driving frames are counted and
        // checked once after the loop, while task and fire are checked in each frame.
        for (int frame = 0; frame < 180; ++frame) {
            ai->Update();
            driving += Sent(ai).Forward == 1.0f ? 1 : 0;
            EXPECT_EQ(ai->GetTaskState(), kAiAttack) << frame;
            EXPECT_EQ(Sent(ai).Fire, 0) << frame;
        }
        EXPECT_EQ(ai->GetOrderState(), kAiRoute);
        EXPECT_EQ(driving, 0) << "the route does not resume";
    }
}

TEST_F(VehicleGunner, AnAttackOrderWaitsBehindABuildingAndAnAnswerOnARouteStaysATask) {
    ai_test::FlatMap flat;
    ASSERT_TRUE(flat.loaded);
    // The three cells lie side by side across the shot from (100, 100) to (100, 300), so the
    // building blocks it with a cell to spare on either side.
    flat.Block({{25, 50}, {26, 50}, {24, 50}});
    world.AttachMap(&flat.map);
    struct WaitCase {
        const char* what;
        int32_t standing;  // order before the attacker hits
        int32_t order, task;
    };
    const WaitCase cases[] = {
        {"no standing order: the attack is the order and waits", kMsgNone, kAiAttack, kAiNone},
        {"on a route: the answer stays a task the frame never runs", kMsgRoute, kAiRoute, kAiAttack},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.what);
        CAiTankBase* ai = AddTank(CVector3(100, 0, 100), kReturnsFire);
        Arm(ai, kBodySlot, kWeaponTankCannon, kGunRange);
        if (c.standing == kMsgRoute) ai->HandleOrder(Order(kMsgRoute, 1, {CVector3(300, 0, 100)}));
        FakeUnit* attacker = AddOther(CVector3(100, 0, 300));
        Sees(ai, attacker, 200, true);
        Run(ai, 60);
        EXPECT_EQ(ai->GetOrderState(), c.order);
        EXPECT_EQ(ai->GetTaskState(), c.task);
        // Both cases hold fire, but for different reasons: the first has the building in the way
        // of its attack order, the second runs its route. The two states checked above tell them
        // apart.
        EXPECT_EQ(Sent(ai).Fire, 0);
    }
    // The map is a local of the test and is destroyed before the fixture's world, so the world
    // must let go of it here.
    world.AttachMap(nullptr);
}

// ---- One turret aim for tank and battery

TEST_F(VehicleGunner, TankAndBatteryTurnTheirTurretsAlikeAndNeverFireAtATargetBehind) {
    struct AimCase {
        const char* what;
        CVector3 at;
        float turn;
        bool fires;
    };
    // An offset of 0.9 at 100 is about 0.5 degrees off the turret's +z and still fires, while 30
    // at 100 is about 17 degrees and only turns. The targets behind are as little as 0.5 off the
    // axis, so an aim that looked at the sideways offset alone would shoot at them; straight
    // behind, the turn goes left.
    const AimCase cases[] = {
        {"ahead", CVector3(0, 0, 100), 0.0f, true},
        {"just inside the window", CVector3(0.9f, 0, 100), 0.0f, true},
        {"to the right", CVector3(30, 0, 100), 1.0f, false},
        {"to the left", CVector3(-30, 0, 100), -1.0f, false},
        {"straight behind", CVector3(0, 0, -100), -1.0f, false},
        {"behind, just right of straight", CVector3(0.5f, 0, -100), 1.0f, false},
        {"behind, just left of straight", CVector3(-0.5f, 0, -100), -1.0f, false},
    };
    for (const AimCase& c : cases) {
        SCOPED_TRACE(c.what);
        const float distance = std::hypot(c.at.x, c.at.z);
        CAiBase* tank = AddVehicle(kUnitTank, CVector3(), 0, 1);
        Arm(tank, kBodySlot, kWeaponTankCannon, kGunRange);
        CAiBase* battery = AddBattery(CVector3());
        ArmBattery(battery, kWeaponTankCannon, kGunRange);
        FakeUnit* target = AddOther(c.at);
        Sees(tank, target, distance);
        Sees(battery, target, distance);
        Run(tank, 60);
        Run(battery, 60);
        // Both gunners stand at the origin and face the same target, so one expected row serves
        // for both. The turret's turn travels in the Strafe field of the control block.
        for (const CAiBase* ai : {tank, battery}) {
            ASSERT_EQ(ai->GetOrderState(), kAiAttack);
            EXPECT_EQ(Sent(ai).Strafe, c.turn) << (ai == tank ? "tank" : "battery");
            EXPECT_EQ(Sent(ai).Fire, c.fires ? 1 : 0) << (ai == tank ? "tank" : "battery");
        }
    }
}

// A gun reaches a target at exactly its range and not one a hair further; a range that is no
// number (a damaged weapon list) is not less than any distance, so the battery fires it, while a
// tank wants a range of at least the distance and holds it.
TEST_F(VehicleGunner, TheBatteryFiresAGunWhoseRangeIsNotLessThanTheDistanceATankOneOfAtLeastIt) {
    const float distance = 200.0f;
    struct ReachCase {
        const char* what;
        float range;
        bool tankFires, batteryFires;
    };
    // The nextafter row is the largest float below 200, about 0.000015 short, so even a tiny
    // tolerance in the reach check would fail it.
    const ReachCase cases[] = {
        {"a range of exactly the distance", distance, true, true},
        {"a range a hair short", std::nextafter(distance, 0.0f), false, false},
        {"an endless range", std::numeric_limits<float>::infinity(), true, true},
        {"a range that is no number", std::numeric_limits<float>::quiet_NaN(), false, true},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.what);
        CAiBase* tank = AddVehicle(kUnitTank, CVector3(), 0, 1);
        Arm(tank, kBodySlot, kWeaponTankCannon, c.range);
        CAiBase* battery = AddBattery(CVector3());
        ArmBattery(battery, kWeaponTankCannon, c.range);
        FakeUnit* target = AddOther(CVector3(0, 0, distance));
        Sees(tank, target, distance);
        Sees(battery, target, distance);
        Run(tank, 60);
        Run(battery, 60);
        EXPECT_EQ(Sent(tank).Fire, c.tankFires ? 1 : 0);
        EXPECT_EQ(Sent(tank).WeaponSelect[kBodySlot], c.tankFires ? 1 : 0);
        EXPECT_EQ(Sent(battery).Fire, c.batteryFires ? 1 : 0);
        EXPECT_EQ(Sent(battery).WeaponSelect[kBodySlot], c.batteryFires ? 1 : 0);
    }
}

TEST(TurretBearing, APointOnTheTurretGivesNoTurnAndNoShot) {
    CMatrix m;
    m.Identity();
    m.Set(4, 1, 10.0f), m.Set(4, 3, 20.0f);
    // The point equals the matrix's translation, (10, 0, 20), so the vector between them is zero
    // and has no direction to turn to.
    const TurretBearing on = BearTurret(m, CVector3(10, 0, 20));
    EXPECT_FALSE(on.onTarget);
    EXPECT_EQ(on.turn, 0.0f);
}

// ---- The battery's line check

TEST_F(VehicleGunner, TheBatteryChecksItsLineOnTheMapsCellsWhereverItStands) {
    ai_test::FlatMap flat;
    ASSERT_TRUE(flat.loaded);
    flat.Block({{25, 50}});  // between (100, 100) and (100, 300)
    world.AttachMap(&flat.map);
    // Neither 1e30 nor a NaN fits an integer cell index, and converting such a float straight to
    // an integer is undefined in C++, so these rows exercise what happens before the conversion.
    const float huge = 1e30f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct LineCase {
        const char* what;
        CVector3 battery;
        CVector3 target;
        int32_t type;
        bool fires;
    };
    // The second and third rows share their positions and differ only in the target's type, so the
    // type alone decides whether the building counts.
    const LineCase cases[] = {
        {"a clear line", CVector3(60, 0, 100), CVector3(60, 0, 300), kUnitPowerLoader, true},
        {"a building between holds fire on a ground target", CVector3(100, 0, 100), CVector3(100, 0, 300),
         kUnitPowerLoader, false},
        {"an aircraft is fired on across it", CVector3(100, 0, 100), CVector3(100, 0, 300), kUnitCombatHeri, true},
        {"a battery far off the grid holds fire", CVector3(huge, 0, huge), CVector3(100, 0, 300), kUnitPowerLoader,
         false},
        {"a battery at no number holds fire", CVector3(nan, 0, nan), CVector3(100, 0, 300), kUnitPowerLoader, false},
        {"a target far off the grid is not fired on", CVector3(100, 0, 100), CVector3(100, 0, -huge),
         kUnitPowerLoader, false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        CAiGGHoudai* ai = AddBattery(c.battery);
        // The gun's range exceeds even the 1e30 offsets, so a held shot comes from the line check
        // and not from reach.
        ArmBattery(ai, kWeaponTankCannon, 1e31f);
        FakeUnit* target = AddOther(c.target, c.type);
        Sees(ai, target, 200);
        Run(ai, 61);
        // The attack is the order in each row, also where fire is held: a blocked line stops the
        // shot, not the choice of target.
        EXPECT_EQ(ai->GetOrderState(), kAiAttack);
        EXPECT_EQ(Sent(ai).Fire, c.fires ? 1 : 0);
        // The cases share one world, so the target is ended and the controller updated once more
        // before the next case adds its units.
        target->SetAlive(false);
        ai->Update();
    }
    world.AttachMap(nullptr);
}

// ---- The helicopter flies straight at its route points

TEST_F(VehicleGunner, AHelicopterRouteLeadsStraightOverABuilding) {
    ai_test::FlatMap flat;
    ASSERT_TRUE(flat.loaded);
    // The block of cells stands across the first leg, from z 100 to 250 along x 102, where a
    // ground route would have to bend.
    flat.Block({{25, 40}, {25, 41}, {25, 42}, {26, 40}, {26, 41}, {26, 42}});
    world.AttachMap(&flat.map);
    auto* unit = new FakeUnit(kVehicleSide, kUnitCombatHeri);
    world.GetUnitMgr()->AddUnit(unit);
    CSquadMember* member = squad->GetMember(2);
    member->SetUnit(unit);
    unit->SetPosition(102, 0, 100);
    auto* ai = dynamic_cast<CAiCombatHeri*>(AttachAi(unit, member));
    ASSERT_NE(ai, nullptr);
    ai->HandleOrder(Order(kMsgRoute, 2, {CVector3(102, 0, 250), CVector3(300, 0, 250)}));
    // The goal is read straight after the order, with no update in between: it is already the
    // first point, with its exact coordinates, and no detour was laid.
    EXPECT_EQ(ai->GetGoal().x, 102.0f);
    EXPECT_EQ(ai->GetGoal().z, 250.0f);
    EXPECT_FALSE(ai->IsOnDetour());
    world.AttachMap(nullptr);
}
