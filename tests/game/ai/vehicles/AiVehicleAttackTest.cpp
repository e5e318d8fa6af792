// The land-vehicle AIs' attack: the turret turns onto the target, the first loaded weapon that
// reaches it is selected, and only the weapon types the class fires are fired, only when ready
// and with no squad mate in the line.
#include <cmath>

#include "tests/game/ai/vehicles/AiVehicleTestSupport.h"

using namespace vehicle_ai_test;

namespace {

// Slot indices, not counts: the choice goes up from the lowest, so the weapon in 6 is looked at
// before those in 7 and 8.
constexpr int32_t kBody1 = 6;
constexpr int32_t kBody2 = 7;
constexpr int32_t kBody3 = 8;

// Gives the lowest selected slot, or -1 when none is. A second selected slot above it would go
// unnoticed.
int32_t SelectedSlot(const ControlBlock& c) {
    for (int32_t slot = 0; slot < kWeaponSlots; ++slot) {
        if (c.WeaponSelect[slot]) return slot;
    }
    return -1;
}

}  // namespace

class AiVehicleAttack : public AiVehicleTest {
protected:
    // An aggressive vehicle of the type that has seen a hostile at `at` and engaged it in its
    // first think, with a weapon of the type (none for -1) in its first body slot.
    CAiBase* Engaged(int32_t type, const CVector3& at, int32_t weapon = -1) {
        // The vehicle stands at the origin, so `at` is also the offset from vehicle to enemy.
        CAiBase* ai = AddVehicle(type, CVector3(), 1, 1);
        enemy = AddOther(at);
        // Ground distance only, height left out: (30, 0, 100) is seen at about 104.4.
        See(ai, enemy, std::sqrt(at.x * at.x + at.z * at.z));
        // Armed before the updates run, so the block they leave already shows the choice made with
        // this weapon.
        if (weapon >= 0) Arm(ai, kBody1, weapon, 500);
        Run(ai, 60);
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_EQ(ai->GetOrderState(), kAiAttack);
        return ai;
    }

    // Replaced by each call of Engaged, so a loop must check a case against it before engaging the
    // next.
    FakeUnit* enemy = nullptr;
};

TEST_F(AiVehicleAttack, TheTurretTurnsTowardTheTargetBeforeAnyWeaponIsChosen) {
    struct AimCase {
        const char* what;
        CVector3 at;
        float strafe;
        bool fires;
    };
    // The sideways part of the unit direction to the target decides the turn. At (0.9, 0, 100) it
    // is about 0.009, inside the window; at (30, 0, 100) it is about 0.29, a full turn right.
    // Behind the vehicle a small offset must not count as on target: (0.5, 0, -100) gives only
    // 0.005 and still turns right, and exactly 0 turns left.
    const AimCase cases[] = {
        {"on target", CVector3(0, 0, 100), 0.0f, true},
        {"just inside the window", CVector3(0.9f, 0, 100), 0.0f, true},
        {"to the right", CVector3(30, 0, 100), 1.0f, false},
        {"to the left", CVector3(-30, 0, 100), -1.0f, false},
        {"behind to the left", CVector3(-20, 0, -100), -1.0f, false},
        {"straight behind", CVector3(0, 0, -100), -1.0f, false},
        {"behind, just right of straight", CVector3(0.5f, 0, -100), 1.0f, false},
    };
    for (const AimCase& c : cases) {
        CAiBase* ai = Engaged(kUnitTank, c.at, kWeaponTankCannon);
        EXPECT_EQ(Block(ai).Strafe, c.strafe) << c.what;
        EXPECT_EQ(Block(ai).Fire, c.fires ? 1 : 0) << c.what;
        EXPECT_EQ(SelectedSlot(Block(ai)), c.fires ? kBody1 : -1) << c.what;
        EXPECT_EQ(Block(ai).Forward, 0.0f) << c.what;
        EXPECT_EQ(UnitOf(ai)->GetTarget(), enemy) << c.what;
    }
}

TEST_F(AiVehicleAttack, OnlyTheClassesWeaponsAreFiredAndOnlyWhenReadyAndClear) {
    struct FireCase {
        const char* what;
        int32_t vehicle;
        int32_t weapon;
        int32_t aim;
        int32_t ready;
        bool firing;
        bool clear;
        bool fires;
        float strafe;
    };
    // Most rows change one thing from the first. The missile pair differs only in its aim mode,
    // and the body machine gun is fired by the wheeled vehicle but not by the tank. With a mate in
    // the line the turret is on target and yet turns right, instead of waiting still.
    const FireCase cases[] = {
        {"tank gun", kUnitTank, kWeaponTankCannon, kAimMuzzle, kWeaponRaised, false, true, true, 0.0f},
        {"tank gun being raised", kUnitTank, kWeaponTankCannon, kAimMuzzle, kWeaponRaising, false, true, false, 0.0f},
        {"tank gun still firing", kUnitTank, kWeaponTankCannon, kAimMuzzle, kWeaponRaised, true, true, false, 0.0f},
        {"squad mate in the line", kUnitTank, kWeaponTankCannon, kAimMuzzle, kWeaponRaised, false, false, false, 1.0f},
        {"missile at the target", kUnitTank, kWeaponBodyMissile, kAimTarget, kWeaponRaised, false, true, true, 0.0f},
        {"missile along the muzzle", kUnitTank, kWeaponBodyMissile, kAimMuzzle, kWeaponRaised, false, true, false, 0.0f},
        {"tank machine gun", kUnitTank, kWeaponBodyMachineGun, kAimMuzzle, kWeaponRaised, false, true, false, 0.0f},
        {"armoured car machine gun", kUnitWheelVehicle, kWeaponBodyMachineGun, kAimMuzzle, kWeaponRaised, false, true,
         true, 0.0f},
        {"rocket truck cannon", kUnitMlrs, kWeaponBodyCannon, kAimMuzzle, kWeaponRaised, false, true, false, 0.0f},
    };
    for (const FireCase& c : cases) {
        // Engaged unarmed, so that the weapon's state is complete before the single update that
        // judges it.
        CAiBase* ai = Engaged(c.vehicle, CVector3(0, 0, 100));
        StandInWeapon* weapon = Arm(ai, kBody1, c.weapon, 500);
        weapon->SetAim(c.aim);
        weapon->SetReady(c.ready);
        weapon->SetFiring(c.firing);
        weapon->lineClear = c.clear;
        ai->Update();
        // Selected in every case, fired or not: type, readiness and a blocked line hold back the
        // shot, not the selection.
        EXPECT_EQ(SelectedSlot(Block(ai)), kBody1) << c.what;
        EXPECT_EQ(Block(ai).Fire, c.fires ? 1 : 0) << c.what;
        EXPECT_EQ(Block(ai).Strafe, c.strafe) << c.what;
    }
}

TEST_F(AiVehicleAttack, TheFirstLoadedWeaponThatReachesTheTargetIsChosen) {
    // With the target at 100, slot 6 has the range but no rounds, slot 7 reaches only 80, and slot
    // 8 just reaches. Slot 9 would do as well but comes later.
    CAiBase* ai = Engaged(kUnitTank, CVector3(0, 0, 100));
    Arm(ai, kBody1, kWeaponTankCannon, 500, 0);  // empty
    Arm(ai, kBody2, kWeaponTankCannon, 80);      // short
    Arm(ai, kBody3, kWeaponBodyMachineGun, 100);
    Arm(ai, 9, kWeaponTankCannon, 500);
    ai->Update();
    EXPECT_EQ(SelectedSlot(Block(ai)), kBody3) << "a range equal to the distance reaches";
    // The choice ignores what the class fires: the tank settles on a machine gun it won't fire,
    // and the loaded cannon in slot 9 stays unused.
    EXPECT_EQ(Block(ai).Fire, 0);

    // Leaves only the empty and the short cannon, so nothing qualifies.
    UnitOf(ai)->Arm(kBody3, nullptr);
    UnitOf(ai)->Arm(9, nullptr);
    ai->Update();
    EXPECT_EQ(SelectedSlot(Block(ai)), -1);
    EXPECT_EQ(Block(ai).Fire, 0);
}

TEST_F(AiVehicleAttack, TheRadarIsSwitchedOnOnlyWhileItIsOff) {
    CAiBase* ai = Engaged(kUnitTank, CVector3(0, 0, 100));
    EXPECT_EQ(Block(ai).RadarToggle, 1);
    // The test sets the radar state itself; the next update must then drop the request.
    UnitOf(ai)->SetRadar(true);
    ai->Update();
    EXPECT_EQ(Block(ai).RadarToggle, 0);
}

TEST_F(AiVehicleAttack, ALostTargetEndsTheAttackButKeepsTheAttackMode) {
    CAiBase* ai = Engaged(kUnitTank, CVector3(0, 0, 100));
    enemy->SetAlive(false);
    ai->Update();
    EXPECT_EQ(ai->GetOrderState(), kAiNone);
    EXPECT_EQ(ai->GetAttackMode(), 1);
    // The target pointer outlives the attack, so it may name a dead unit: the order state tells
    // whether an attack is on.
    EXPECT_EQ(ai->GetTargetUnit(), enemy);

    // A later attack order aims at once.
    FakeUnit* next = AddOther(CVector3(40, 0, 40));
    // At (40, 0, 40) the sideways part is about 0.71, far outside the window, hence the full turn
    // right.
    ai->HandleOrder(Order(kMsgAttack, world.GetUnitIndex(next)));
    ai->Update();
    EXPECT_EQ(Block(ai).Strafe, 1.0f);
    // An order naming nobody is a lost target at the next update.
    ai->HandleOrder(Order(kMsgAttack, 500));
    ai->Update();
    EXPECT_EQ(ai->GetOrderState(), kAiNone);
}

TEST_F(AiVehicleAttack, ATruckOrderedToAttackStopsAndFiresNothing) {
    CAiBase* ai = AddVehicle(kUnitTruck, CVector3(), 1, 1);
    Arm(ai, kBody1, kWeaponTankCannon, 500);
    FakeUnit* target = AddOther(CVector3(0, 0, 100));
    See(ai, target, 100, true, true);
    // Sets the truck moving first, so that the zero Forward below proves a stop.
    ai->HandleOrder(Order(kMsgRoute, 1, {CVector3(0, 0, 300)}));
    ai->Update();
    ASSERT_EQ(Block(ai).Forward, 1.0f);
    ai->HandleOrder(Order(kMsgAttack, world.GetUnitIndex(target)));
    Run(ai, 200);
    EXPECT_EQ(ai->GetOrderState(), kAiAttack);
    // Unlike the engaged tank above, whose mode is 1, the truck takes the order and the target
    // without entering the attack mode.
    EXPECT_EQ(ai->GetAttackMode(), 0);
    EXPECT_EQ(UnitOf(ai)->GetTarget(), target);
    const ControlBlock& c = Block(ai);
    EXPECT_EQ(c.Forward, 0.0f);
    EXPECT_EQ(c.Fire, 0);
    EXPECT_EQ(c.RadarToggle, 0);
    EXPECT_EQ(SelectedSlot(c), -1);
}
