#pragma once
// The contact update: once per battle frame, every unit's table of what it knows about every
// other unit is rebuilt from the units' model centres, axes, sensors, weapons and the map's
// line of sight. Units are visited in list order (creation order); entry i of every table is
// about the unit of index i.
#include <cstdint>

class CBattleMap;
class CRefList;
class CUnit;

class ContactTables {
public:
    static void Update(const CRefList& units, const CBattleMap* map);

private:
    // Pass 1: distances and directions of every pair of present units.
    static void UpdateGeometry(const CRefList& units);
    // Pass 2: ranges, cones, line of sight and detection.
    static void UpdateFlags(const CRefList& units, const CBattleMap* map);
    static void UpdateEntries(CUnit* unit, int32_t index, const CBattleMap* map);
};
