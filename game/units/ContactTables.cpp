#include "game/units/ContactTables.h"

#include <algorithm>
#include <cmath>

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
        : m_limit(limit), m_cosine(std::cos(double(limit))), m_quick(limit > 0.001f && limit < 3.14f) {}
    bool Holds(float c) const {
        if (m_quick && c >= -1.0f && c <= 1.0f) {
            if (double(c) >= m_cosine + kMargin) return true;
            if (double(c) <= m_cosine - kMargin) return false;
        }
        return AngleOff(c) <= m_limit;
    }

private:
    static constexpr double kMargin = 1e-4;
    float m_limit;
    double m_cosine;
    bool m_quick;
};

// A range less the other unit's concealment, which counts as an unsigned number.
float RangeAgainst(float range, int32_t concealment) { return range - float(uint32_t(concealment)); }

}  // namespace

struct ContactTables::Placement {
    int32_t count = 0;
    std::array<CUnit*, kMaxUnits> units{};
    std::array<bool, kMaxUnits> present{};
    std::array<CVector3, kMaxUnits> centres{};
    std::array<Axes, kMaxUnits> axes{};

    // The centre of the unit the entry of the given index names: usually the unit of that index.
    CVector3 CentreOf(const CUnit* unit, int32_t index) const {
        return unit == units[size_t(index)] && present[size_t(index)] ? centres[size_t(index)] : unit->GetCenter();
    }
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
    UpdateGeometry(placement);
    UpdateFlags(placement, map, paths);
}

void ContactTables::Place(const CRefList& units, Placement& placement) {
    int32_t u = 0;
    for (CUnit* unit = Head(units); unit && u < kMaxUnits; unit = Next(unit), ++u) {
        const bool present = Present(unit);
        placement.units[size_t(u)] = unit;
        placement.present[size_t(u)] = present;
        if (present) {
            placement.centres[size_t(u)] = unit->GetCenter();
            placement.axes[size_t(u)] = Axes(*unit->Model->GetWorldMatrix());
        }
    }
    placement.count = u;
}

void ContactTables::UpdateGeometry(const Placement& placement) {
    for (int32_t u = 0; u < placement.count; ++u) {
        CUnit* a = placement.units[size_t(u)];
        if (!a->IsAlive()) {
            continue;
        }
        if (a->Target && !a->Target->IsAlive()) {
            a->Target = nullptr;
        }
        a->Contacts[u].Unit = a;
        if (!a->Model) {
            continue;
        }
        const CVector3 from = placement.centres[size_t(u)];
        const Axes& axesA = placement.axes[size_t(u)];
        for (int32_t v = u + 1; v < placement.count; ++v) {
            if (!placement.present[size_t(v)]) {
                continue;
            }
            CUnit* b = placement.units[size_t(v)];
            CVector3 d = placement.centres[size_t(v)] - from;
            const float distance = FastSqrt(Dot(d, d));
            UnitContact& ab = a->Contacts[v];
            UnitContact& ba = b->Contacts[u];
            ab.Unit = b;
            ba.Unit = a;
            ab.Distance = ba.Distance = distance;
            if (distance > 0.0f) {
                // Coincident centres have no direction: the last one stays.
                const float inverse = 1.0f / distance;
                d = CVector3(d.x * inverse, d.y * inverse, d.z * inverse);
                const CVector3 back(-d.x, -d.y, -d.z);
                ab.WorldDir = d;
                ab.LocalDir = axesA.ToLocal(d);
                ba.WorldDir = back;
                ba.LocalDir = placement.axes[size_t(v)].ToLocal(back);
            }
        }
    }
}

void ContactTables::UpdateFlags(const Placement& placement, const CBattleMap* map, UnitSightPaths* paths) {
    Sight sight{map, paths, {}};
    for (int32_t u = 0; u < placement.count; ++u) {
        CUnit* unit = placement.units[size_t(u)];
        if (!placement.present[size_t(u)]) {
            for (UnitContact& entry : unit->Contacts) {
                ClearEntry(entry, kAbsentDistance);
            }
            continue;
        }
        UpdateEntries(unit, u, placement, sight);
    }
}

bool ContactTables::LineOfSight(Sight& sight, const CVector3& from, const CVector3& to, int32_t a, int32_t b) {
    // The map's line of sight is the same both ways, so each pair is walked once a frame, from
    // the lower unit index (so that the pair's path keeps its end cells in one order).
    uint8_t& known = sight.memo[size_t(std::min(a, b)) * kMaxUnits + size_t(std::max(a, b))];
    if (known == kSightUnknown) {
        const CVector3& p = a < b ? from : to;
        const CVector3& q = a < b ? to : from;
        SightPath* path = sight.paths ? &sight.paths->Of(a, b) : nullptr;
        known = sight.map->HasLineOfSight(p.x, p.y, p.z, q.x, q.y, q.z, path) ? kSightClear : kSightBlocked;
    }
    return known == kSightClear;
}

void ContactTables::UpdateEntries(CUnit* unit, int32_t index, const Placement& placement, Sight& sight) {
    for (UnitContact& entry : unit->Contacts) {
        entry.KnownToSquad = 0;
    }
    const CMatrix* aimMatrix = unit->GetAimMatrix();
    const CVector3 aim = aimMatrix ? Row(*aimMatrix, 3) : unit->Front;
    const UnitSpec& spec = unit->Spec;
    const CVector3 from = placement.centres[size_t(index)];
    const AngleLimit sensorCone(spec.SensorAngle * 0.5f);
    static const AngleLimit aimCone(kAimConeHalfAngle);
    for (int32_t j = 0; j < kMaxUnits; ++j) {
        UnitContact& entry = unit->Contacts[j];
        CUnit* other = entry.Unit;
        if (!other || !Present(other) || other == unit) {
            ClearEntry(entry, other == unit ? kOwnDistance : kAbsentDistance);
            continue;
        }
        const float distance = entry.Distance;
        entry.InRadarRange = distance <= RangeAgainst(spec.RadarRange, other->Spec.Concealment);
        entry.InSensorRange = distance <= RangeAgainst(spec.SensorRange, other->Spec.Concealment);
        for (int k = 0; k < kWeaponSlots; ++k) {
            const CWeapon* weapon = unit->Weapons[k];
            entry.InWeaponRange[k] = weapon && distance <= weapon->GetData().Range;
        }
        const float cosine = Dot(aim, entry.WorldDir);
        entry.InSensorAngle = sensorCone.Holds(cosine);
        if (entry.InSensorRange && entry.InSensorAngle) {
            entry.SightBlocked = sight.map && !LineOfSight(sight, from, placement.CentreOf(other, j), index, j);
        }
        entry.InAimCone = aimCone.Holds(cosine);
        bool detected;
        if (distance <= kNearDistance || (unit->Squad && unit->Squad == other->Squad)) {
            detected = true;
        } else if (unit->RadarOn) {
            detected = entry.InRadarRange;
        } else {
            detected = entry.InSensorRange && entry.InSensorAngle && !entry.SightBlocked;
        }
        entry.Detected = detected;
        other->Contacts[index].SeenBy = detected;
        entry.TargetedBy = other->Target == unit && other->TargetLock == kLockedOn;
    }
}
