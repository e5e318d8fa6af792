#pragma once
// The contact update: once per battle frame, every unit's table of what it knows about every
// other unit is rebuilt from the units' model centres, axes, sensors, weapons and the map's
// line of sight. Units are visited in list order (creation order); entry i of every table is
// about the unit of index i.
#include <array>
#include <cstdint>
#include <vector>

#include "game/battle/SightPath.h"
#include "game/units/UnitContact.h"

class CBattleMap;
class CRefList;
class CUnit;
class CVector3;

// The line-of-sight paths of every unit pair, kept from one frame to the next: a frame's
// contact update mostly asks about the same end cells as the frame before.
class UnitSightPaths {
public:
    // The path of the pair a != b (either order); all are made on first use.
    SightPath& Of(int32_t a, int32_t b);

private:
    // By pair, lower index first: the pairs a unit asks about in turn lie side by side.
    std::vector<SightPath> m_paths;
};

class ContactTables {
public:
    // With paths, the line of sight of each pair is read from (and kept in) the pair's path.
    static void Update(const CRefList& units, const CBattleMap* map, UnitSightPaths* paths = nullptr);

private:
    // The units by index, with the centre, axes and the facts others read of each one present,
    // read once a frame.
    struct Placement;
    static void Place(const CRefList& units, Placement& placement);

    // Line-of-sight answers of one frame by unit pair (lower index first).
    enum : uint8_t { kSightUnknown = 0, kSightClear = 1, kSightBlocked = 2 };
    using SightMemo = std::array<uint8_t, size_t(kMaxUnits) * kMaxUnits>;
    struct Sight {
        const CBattleMap* map;
        UnitSightPaths* paths;
        SightMemo memo;
    };
    struct SeenMarks;
    struct RowGeometry;
    struct RowFacts;

    // One unit's table, entry by entry: distance and directions, ranges, cones, line of sight
    // and detection.
    static void UpdateEntries(CUnit* unit, int32_t index, const Placement& placement, Sight& sight, SeenMarks& seen,
                              RowGeometry& row);
    static void UpdateEntry(const RowFacts& facts, int32_t j, const Placement& placement, Sight& sight,
                            SeenMarks& seen, const RowGeometry& row);
    // Entries j..j+3 at once where all four name other present units of the list at their own
    // indices, with a direction, and neither cone test needs the angle itself; false (nothing
    // written) otherwise.
    static bool UpdateFour(const RowFacts& facts, int32_t j, const Placement& placement, Sight& sight,
                           SeenMarks& seen, const RowGeometry& row);
    // Whether the map blocks the line between the pair's centres, asked once a frame per pair.
    static bool SightBlocked(Sight& sight, const SightEnd& from, const SightEnd& to, int32_t a, int32_t b);
    // Whether the unit of the row detects the other one, for the other's table.
    static void MarkSeen(const RowFacts& facts, CUnit* other, int32_t seenIndex, bool detected, SeenMarks& seen);
    // Whether the unit of index j (before the row's own) detected the row's unit.
    static void TakeSeenMark(const RowFacts& facts, int32_t j, UnitContact& entry, SeenMarks& seen);
    // The distances and directions from the unit of the index to every index, and their cosines
    // to its aim.
    static void MeasureRow(int32_t index, const CVector3& aim, const Placement& placement, RowGeometry& row);
    // The map's answer for the pair, asked from the lower index.
    static uint8_t AskMap(Sight& sight, const SightEnd& from, const SightEnd& to, int32_t a, int32_t b);
};
