/*
 * Works out which way a turret must turn to bear on a point, and which weapon slot can reach a
 * distance. The functions keep no state.
 */
#include "game/ai/AiTurret.h"

#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"

namespace {

constexpr float kOnTarget = 0.01f;

}  // namespace

TurretBearing BearTurret(const CMatrix& m, const CVector3& point) {
    CVector3 u(point.x - m.Get(4, 1), point.y - m.Get(4, 2), point.z - m.Get(4, 3));
    // Guards Normalize against a zero length.
    if (u.LengthSq() == 0.0f) {
        return {};
    }
    u.Normalize();
    // Sideways part of the unit direction. A point 5 right and 100 ahead gives about 0.05 and
    // turns right; 1 right and 200 ahead gives 0.005, which counts as on target.
    const float s = u.x * m.Get(1, 1) + u.y * m.Get(1, 2) + u.z * m.Get(1, 3);
    const float ahead = u.x * m.Get(3, 1) + u.y * m.Get(3, 2) + u.z * m.Get(3, 3);
    if (s < -kOnTarget) {
        return {false, -1.0f};
    }
    if (s > kOnTarget) {
        return {false, 1.0f};
    }
    if (ahead < 0.0f) {
        // Exactly behind, s is 0 and the turn goes left.
        return {false, s > 0.0f ? 1.0f : -1.0f};  // in line, but behind
    }
    return {true, 0.0f};
}

bool WeaponReaches(const CWeapon* weapon, float distance, ReachTest test) {
    if (!weapon || weapon->GetAmmo() <= 0) {
        return false;
    }
    const float range = weapon->GetData().Range;
    return test == ReachTest::kAtLeast ? range >= distance : !(range < distance);
}

int32_t FirstReachingSlot(const CUnit& unit, float distance, ReachTest test) {
    for (int32_t slot = 0; slot < kWeaponSlots; ++slot) {
        if (WeaponReaches(unit.GetWeapon(slot), distance, test)) {
            return slot;
        }
    }
    return -1;
}

bool IsTurretWeapon(int32_t type, bool firesMachineGun) {
    return type == kWeaponTankCannon || type == kWeaponBodyMissile ||
           (type == kWeaponBodyMachineGun && firesMachineGun);
}
