#pragma once
// The contact update: once per battle frame, every unit's table of what it knows about every
// other unit is rebuilt from the units' model centres, axes, sensors, weapons and the map's
// line of sight. Units are visited in list order (creation order); entry i of every table is
// about the unit of index i.
#include <array>
#include <cstdint>

#include "game/units/UnitContact.h"

class CBattleMap;
class CRefList;
class CUnit;
class CVector3;

class ContactTables {
public:
    static void Update(const CRefList& units, const CBattleMap* map);

private:
    // Pass 1: distances and directions of every pair of present units.
    static void UpdateGeometry(const CRefList& units);
    // Pass 2: ranges, cones, line of sight and detection.
    static void UpdateFlags(const CRefList& units, const CBattleMap* map);

    // Line-of-sight answers of one frame by unit pair (lower index first).
    enum : uint8_t { kSightUnknown = 0, kSightClear = 1, kSightBlocked = 2 };
    using SightMemo = std::array<uint8_t, size_t(kMaxUnits) * kMaxUnits>;

    static void UpdateEntries(CUnit* unit, int32_t index, const CBattleMap* map, SightMemo& sight);
    static bool LineOfSight(const CBattleMap& map, const CVector3& from, const CVector3& to, int32_t a, int32_t b,
                            SightMemo& memo);
};
