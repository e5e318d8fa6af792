#pragma once
// The turret gunner's aim and weapon choice that the land vehicles and the gun battery share.
#include <cstdint>

#include "engine/core/Matrix.h"
#include "engine/core/Vector3.h"

class CUnit;
class CWeapon;

// How a turret turns to bear on a point: the side-axis value that turns it (-1 left, +1 right)
// and whether it is on the point already.
struct TurretBearing {
    bool onTarget = false;
    float turn = 0.0f;
};

// The turret (its world matrix: right axis in row 1, front axis in row 3, position in row 4) is on
// a point when the point lies ahead within a sideways offset of 0.01 of the normalised direction.
// A point behind the turret is never on target, even straight behind: the turret turns away from
// that bearing. A point at the turret's own position gives no direction: no turn, not on target.
TurretBearing BearTurret(const CMatrix& turret, const CVector3& point);

// How a gunner reads a weapon's reach: a range of at least the distance (the land vehicles), or a
// range not less than it (the battery, the helicopter), which a range that is no number (from a
// damaged weapon list) also is.
enum class ReachTest { kAtLeast, kNotLess };

// Whether the weapon is there, has rounds and reaches that far by the test.
bool WeaponReaches(const CWeapon* weapon, float distance, ReachTest test);

// The first slot (0 to 10) whose weapon has rounds and reaches that far, or -1.
int32_t FirstReachingSlot(const CUnit& unit, float distance, ReachTest test);

// The weapon types a turret gunner fires: the tank gun and the missile launcher, and the body
// machine gun only where the gunner fires it.
bool IsTurretWeapon(int32_t type, bool firesMachineGun);
