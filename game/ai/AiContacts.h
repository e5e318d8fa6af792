#pragma once
// Queries over a unit's contact table that the computer controllers share: whom to attack and
// who has hit the unit. Every query walks the 128 entries in index order, so the choice on a
// tie is the same in every run.
#include <cstdint>
#include <span>

#include "game/units/UnitContact.h"

class CUnit;

// Planes and helicopters (unit types 14 to 19): they fly over what stands on the map grid.
bool IsAircraftType(int32_t type);

// The first unit of another side that has hit the owner, else the nearest one the owner itself
// detects (the earlier entry on equal distances); map objects are passed over. Null for none.
const UnitContact* FindAttackerOrNearestDetected(std::span<const UnitContact> contacts, int32_t side);

// The nearest live unit of another side that the squad knows about (the earlier entry on equal
// distances); map objects are passed over. Null for none.
const UnitContact* FindNearestKnownEnemy(std::span<const UnitContact> contacts, int32_t side);

// Who may count as an attacker in FindLastAttacker.
struct AttackerFilter {
    bool knownOnly;  // only units the squad knows about
    bool aliveOnly;  // only live units
};

// The last unit of another side in the table that has hit the owner, or null.
const UnitContact* FindLastAttacker(std::span<const UnitContact> contacts, int32_t side, AttackerFilter filter);
