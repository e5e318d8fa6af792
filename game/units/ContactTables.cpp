#include "game/units/ContactTables.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/MathTable.h"
#include "engine/core/RefList.h"
#include "engine/render/Model.h"
#include "game/battle/BattleMap.h"
#include "game/units/Unit.h"
#include "game/units/VectorOps.h"
#include "game/weapons/Weapon.h"

namespace {

constexpr float kNearDistance = 30.0f;
constexpr float kAimConeHalfAngle = 0.5235988f;
constexpr float kAbsentDistance = -1.0f;
constexpr float kOwnDistance = -2.0f;
constexpr int32_t kLockedOn = 2;

CUnit* Next(const CUnit* unit) { return static_cast<CUnit*>(unit->GetNext()); }

CUnit* Head(const CRefList& units) { return static_cast<CUnit*>(units.GetHead()); }

// A unit takes part in the geometry while it is alive and has a model to measure.
bool Present(const CUnit* unit) { return unit->IsAlive() && unit->GetModel(); }


CVector3 Row(const CMatrix& m, int row) {
    const float* r = m.GetData() + (row - 1) * 4;
    return CVector3(r[0], r[1], r[2]);
}

// A world direction in a frame's own axes: lateral, up, forward.
struct Axes {
    Axes() = default;
    explicit Axes(const CMatrix& m) : lateral(Row(m, 1)), up(Row(m, 2)), forward(Row(m, 3)) {}
    CVector3 ToLocal(const CVector3& d) const { return CVector3(Dot(lateral, d), Dot(up, d), Dot(forward, d)); }
    CVector3 lateral, up, forward;
};

void ClearEntry(UnitContact& entry, float distance) {
    entry.Distance = distance;
    entry.InRadarRange = entry.InSensorAngle = entry.InSensorRange = entry.InAimCone = 0;
    std::fill(std::begin(entry.InWeaponRange), std::end(entry.InWeaponRange), uint8_t{0});
    entry.Detected = entry.KnownToSquad = entry.TargetedBy = entry.AttackedBy = entry.SeenBy = 0;
}

// The angle between the aiming axis and a direction given by its cosine, 0 in the dead band
// around straight ahead.
float AngleOff(float c) { return c > 0.9999f && c < 1.0001f ? 0.0f : std::acos(c); }

// Whether AngleOff(c) <= limit. Where c lies clearly to one side of cos(limit) the answer needs
// no arc cosine (which is monotonic and accurate far inside the margin); only near it, or
// outside [-1, 1], is the angle itself taken.
class AngleLimit {
public:
    explicit AngleLimit(float limit)
        : m_limit(limit),
          m_within(FloatAtLeast(std::cos(double(limit)) + kMargin)),
          m_beyond(FloatAtMost(std::cos(double(limit)) - kMargin)),
          m_quick(limit > 0.001f && limit < 3.14f) {}
    bool Holds(float c) const {
        if (m_quick && c >= -1.0f && c <= 1.0f) {
            if (c >= m_within) return true;
            if (c <= m_beyond) return false;
        }
        return AngleOff(c) <= m_limit;
    }

private:
    static constexpr double kMargin = 1e-4;
    // The least float not below v, and the greatest not above it: a float compares with them as
    // it would with v itself.
    static float FloatAtLeast(double v) {
        const float f = float(v);
        return double(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
    }
    static float FloatAtMost(double v) {
        const float f = float(v);
        return double(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
    }
    float m_limit;
    float m_within;  // the cosines at or above it lie clearly inside the limit
    float m_beyond;  // at or below it clearly outside
    bool m_quick;
};

// What a unit's concealment takes off another's ranges: it counts as an unsigned number.
float ConcealmentOf(int32_t concealment) { return float(uint32_t(concealment)); }

}  // namespace

struct ContactTables::Placement {
    int32_t count = 0;
    std::array<CUnit*, kMaxUnits> units{};
    std::array<bool, kMaxUnits> present{};
    std::array<CVector3, kMaxUnits> centres{};
    std::array<Axes, kMaxUnits> axes{};
    // What the entries of every other unit read about each present unit.
    std::array<float, kMaxUnits> concealment{};
    std::array<const CSquad*, kMaxUnits> squads{};
    std::array<const CUnit*, kMaxUnits> lockedOn{};  // the target while the lock is full, else null

    // The centre of the unit the entry of the given index names: usually the unit of that index.
    CVector3 CentreOf(const CUnit* unit, int32_t index) const {
        return unit == units[size_t(index)] && present[size_t(index)] ? centres[size_t(index)] : unit->GetCenter();
    }
    // The list index of a unit, or -1.
    int32_t IndexOf(const CUnit* unit) const {
        const auto end = units.begin() + count;
        const auto at = std::find(units.begin(), end, unit);
        return at == end ? -1 : int32_t(at - units.begin());
    }
};

// Whether a unit was seen by a unit before it in the list this frame, by the seen unit's index
// and then the seeing one's: written into the seen unit's table with its own row, so that the
// tables are written row by row.
// The distance and direction (from the lower index to the higher) of each pair of present units
// this frame, by pair.
struct ContactTables::PairGeometry {
    struct Pair {
        float distance;
        CVector3 direction;
    };
    std::array<Pair, size_t(kMaxUnits) * (kMaxUnits - 1) / 2> pairs;
    Pair& Of(int32_t low, int32_t high) {
        return pairs[size_t(low) * (2 * kMaxUnits - size_t(low) - 1) / 2 + size_t(high - low - 1)];
    }
};

struct ContactTables::SeenMarks {
    static constexpr uint8_t kUnset = 0xFF;
    std::array<uint8_t, size_t(kMaxUnits) * kMaxUnits> marks;
    uint8_t& Of(int32_t seen, int32_t seer) { return marks[size_t(seen) * kMaxUnits + size_t(seer)]; }
};

SightPath& UnitSightPaths::Of(int32_t a, int32_t b) {
    constexpr size_t kUnits = kMaxUnits;
    if (m_paths.empty()) m_paths.resize(kUnits * (kUnits - 1) / 2);
    const size_t low = size_t(std::min(a, b)), high = size_t(std::max(a, b));
    return m_paths[low * (2 * kUnits - low - 1) / 2 + (high - low - 1)];
}

void ContactTables::Update(const CRefList& units, const CBattleMap* map, UnitSightPaths* paths) {
    Placement placement;
    Place(units, placement);
    Sight sight{map, paths, {}};
    SeenMarks seen;
    seen.marks.fill(SeenMarks::kUnset);
    PairGeometry pairs;
    for (int32_t u = 0; u < placement.count; ++u) {
        CUnit* unit = placement.units[size_t(u)];
        if (!placement.present[size_t(u)]) {
            for (UnitContact& entry : unit->Contacts) {
                ClearEntry(entry, kAbsentDistance);
            }
            continue;
        }
        UpdateEntries(unit, u, placement, sight, seen, pairs);
    }
}

void ContactTables::Place(const CRefList& units, Placement& placement) {
    int32_t u = 0;
    for (CUnit* unit = Head(units); unit && u < kMaxUnits; unit = Next(unit), ++u) {
        const bool present = Present(unit);
        placement.units[size_t(u)] = unit;
        placement.present[size_t(u)] = present;
        if (unit->IsAlive()) {
            if (unit->Target && !unit->Target->IsAlive()) {
                unit->Target = nullptr;
            }
            unit->Contacts[u].Unit = unit;
        }
        if (present) {
            placement.centres[size_t(u)] = unit->GetCenter();
            placement.axes[size_t(u)] = Axes(*unit->Model->GetWorldMatrix());
            placement.concealment[size_t(u)] = ConcealmentOf(unit->Spec.Concealment);
            placement.squads[size_t(u)] = unit->Squad;
            placement.lockedOn[size_t(u)] = unit->TargetLock == kLockedOn ? unit->Target : nullptr;
        }
    }
    placement.count = u;
}

void ContactTables::PlaceEntry(UnitContact& entry, int32_t index, int32_t other, const Placement& placement,
                               PairGeometry& pairs) {
    // Worked out from the lower index to the higher one with the lower unit's row, and turned
    // round for the higher unit, so that both units of a pair hold the same numbers.
    entry.Unit = placement.units[size_t(other)];
    if (index < other) {
        const CVector3& a = placement.centres[size_t(index)];
        const CVector3& b = placement.centres[size_t(other)];
        CVector3 d(b.x - a.x, b.y - a.y, b.z - a.z);
        PairGeometry::Pair& pair = pairs.Of(index, other);
        pair.distance = entry.Distance = FastSqrt(Dot(d, d));
        if (pair.distance > 0.0f) {
            // Coincident centres have no direction: the last one stays.
            const float inverse = 1.0f / pair.distance;
            pair.direction = entry.WorldDir = CVector3(d.x * inverse, d.y * inverse, d.z * inverse);
            entry.LocalDir = placement.axes[size_t(index)].ToLocal(entry.WorldDir);
        }
        return;
    }
    const PairGeometry::Pair& pair = pairs.Of(other, index);
    entry.Distance = pair.distance;
    if (pair.distance > 0.0f) {
        const CVector3& d = pair.direction;
        entry.WorldDir = CVector3(-d.x, -d.y, -d.z);
        entry.LocalDir = placement.axes[size_t(index)].ToLocal(entry.WorldDir);
    }
}

bool ContactTables::LineOfSight(Sight& sight, const CVector3& from, const CVector3& to, int32_t a, int32_t b) {
    // The map's line of sight is the same both ways, so each pair is walked once a frame.
    uint8_t& known = sight.memo[size_t(std::min(a, b)) * kMaxUnits + size_t(std::max(a, b))];
    if (known == kSightUnknown) known = AskMap(sight, from, to, a, b);
    return known == kSightClear;
}

uint8_t ContactTables::AskMap(Sight& sight, const CVector3& from, const CVector3& to, int32_t a, int32_t b) {
    // From the lower unit index, so that the pair's path keeps its end cells in one order.
    const CVector3& p = a < b ? from : to;
    const CVector3& q = a < b ? to : from;
    SightPath* path = sight.paths ? &sight.paths->Of(a, b) : nullptr;
    return sight.map->HasLineOfSight(p.x, p.y, p.z, q.x, q.y, q.z, path) ? kSightClear : kSightBlocked;
}

void ContactTables::UpdateEntries(CUnit* unit, int32_t index, const Placement& placement, Sight& sight, SeenMarks& seen,
                                  PairGeometry& pairs) {
    const CMatrix* aimMatrix = unit->GetAimMatrix();
    const CVector3 aim = aimMatrix ? Row(*aimMatrix, 3) : unit->Front;
    const UnitSpec& spec = unit->Spec;
    const CVector3 from = placement.centres[size_t(index)];
    const AngleLimit sensorCone(spec.SensorAngle * 0.5f);
    static const AngleLimit aimCone(kAimConeHalfAngle);
    // The slots that hold a weapon, and their ranges.
    std::array<int32_t, kWeaponSlots> armed;
    std::array<float, kWeaponSlots> weaponRanges;
    int32_t weapons = 0;
    for (int k = 0; k < kWeaponSlots; ++k) {
        if (const CWeapon* weapon = unit->Weapons[k]) {
            armed[size_t(weapons)] = k;
            weaponRanges[size_t(weapons++)] = weapon->GetData().Range;
        }
    }
    const CSquad* squad = unit->Squad;
    const bool radarOn = unit->RadarOn != 0;
    for (int32_t j = 0; j < kMaxUnits; ++j) {
        UnitContact& entry = unit->Contacts[j];
        entry.KnownToSquad = 0;
        // Another present unit of the list at its own index; otherwise the entry names whatever
        // unit stood there last, or none.
        const bool listed = j < placement.count && j != index && placement.present[size_t(j)];
        if (listed) PlaceEntry(entry, index, j, placement, pairs);
        CUnit* other = entry.Unit;
        if (!listed && (!other || !Present(other) || other == unit)) {
            ClearEntry(entry, other == unit ? kOwnDistance : kAbsentDistance);
            continue;
        }
        const float concealment = listed ? placement.concealment[size_t(j)] : ConcealmentOf(other->Spec.Concealment);
        const CSquad* otherSquad = listed ? placement.squads[size_t(j)] : other->Squad;
        const float distance = entry.Distance;
        entry.InRadarRange = distance <= spec.RadarRange - concealment;
        entry.InSensorRange = distance <= spec.SensorRange - concealment;
        std::fill(std::begin(entry.InWeaponRange), std::end(entry.InWeaponRange), uint8_t{0});
        for (int32_t w = 0; w < weapons; ++w) {
            entry.InWeaponRange[armed[size_t(w)]] = distance <= weaponRanges[size_t(w)];
        }
        const float cosine = Dot(aim, entry.WorldDir);
        entry.InSensorAngle = sensorCone.Holds(cosine);
        if (entry.InSensorRange && entry.InSensorAngle) {
            const CVector3 to = listed ? placement.centres[size_t(j)] : placement.CentreOf(other, j);
            entry.SightBlocked = sight.map && !LineOfSight(sight, from, to, index, j);
        }
        entry.InAimCone = aimCone.Holds(cosine);
        bool detected;
        if (distance <= kNearDistance || (squad && squad == otherSquad)) {
            detected = true;
        } else if (radarOn) {
            detected = entry.InRadarRange;
        } else {
            detected = entry.InSensorRange && entry.InSensorAngle && !entry.SightBlocked;
        }
        entry.Detected = detected;
        entry.TargetedBy = listed ? placement.lockedOn[size_t(j)] == unit
                                  : other->Target == unit && other->TargetLock == kLockedOn;
        // Whether the other unit is seen goes into its own table: later, unless it comes before.
        // Whether the other unit is seen goes into its own table: at once where its row is done,
        // else when its row is updated.
        const int32_t seenIndex = listed ? j : placement.IndexOf(other);
        if (seenIndex > index) {
            seen.Of(seenIndex, index) = detected;
        } else {
            other->Contacts[index].SeenBy = detected;
        }
        if (listed && j < index) {
            const uint8_t mark = seen.Of(index, j);
            if (mark != SeenMarks::kUnset) entry.SeenBy = mark;
        }
    }
}
