#include "game/units/ContactTables.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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
    // The centres by coordinate, as the row measure reads them (0 where no unit is present).
    alignas(16) std::array<float, kMaxUnits> centreX{}, centreY{}, centreZ{};
    std::array<Axes, kMaxUnits> axes{};
    // What the entries of every other unit read about each present unit.
    std::array<float, kMaxUnits> concealment{};
    std::array<const CSquad*, kMaxUnits> squads{};
    std::array<const CUnit*, kMaxUnits> lockedOn{};  // the target while the lock is full, else null

    CVector3 Centre(int32_t index) const {
        const size_t at = size_t(index);
        return CVector3(centreX[at], centreY[at], centreZ[at]);
    }
    // The centre of the unit the entry of the given index names: usually the unit of that index.
    CVector3 CentreOf(const CUnit* unit, int32_t index) const {
        return unit == units[size_t(index)] && present[size_t(index)] ? Centre(index) : unit->GetCenter();
    }
    // The list index of a unit, or -1.
    int32_t IndexOf(const CUnit* unit) const {
        const auto end = units.begin() + count;
        const auto at = std::find(units.begin(), end, unit);
        return at == end ? -1 : int32_t(at - units.begin());
    }
};

// One unit's distance and directions to the centre of every index, with the cosine of each
// direction to its aim: lane j is about the unit of index j (meaningless where none is present).
// Each pair is measured from the lower index to the higher one and turned round for the higher
// unit, so that both units of a pair hold the same numbers.
struct ContactTables::RowGeometry {
    alignas(16) std::array<float, kMaxUnits> distance, worldX, worldY, worldZ, localX, localY, localZ, cosine;
};

// Whether a unit was seen by a unit before it in the list this frame, by the seen unit's index
// and then the seeing one's: written into the seen unit's table with its own row, so that the
// tables are written row by row.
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
    RowGeometry row;
    for (int32_t u = 0; u < placement.count; ++u) {
        CUnit* unit = placement.units[size_t(u)];
        if (!placement.present[size_t(u)]) {
            for (UnitContact& entry : unit->Contacts) {
                ClearEntry(entry, kAbsentDistance);
            }
            continue;
        }
        UpdateEntries(unit, u, placement, sight, seen, row);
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
            const CVector3 centre = unit->GetCenter();
            placement.centreX[size_t(u)] = centre.x;
            placement.centreY[size_t(u)] = centre.y;
            placement.centreZ[size_t(u)] = centre.z;
            placement.axes[size_t(u)] = Axes(*unit->Model->GetWorldMatrix());
            placement.concealment[size_t(u)] = ConcealmentOf(unit->Spec.Concealment);
            placement.squads[size_t(u)] = unit->Squad;
            placement.lockedOn[size_t(u)] = unit->TargetLock == kLockedOn ? unit->Target : nullptr;
        }
    }
    placement.count = u;
}

#if defined(__SSE2__)
namespace {

__m128 Select(__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }

// a.x * x + a.y * y + a.z * z in four lanes, in Dot's order.
__m128 Dot4(const CVector3& a, __m128 x, __m128 y, __m128 z) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(a.x), x), _mm_mul_ps(_mm_set1_ps(a.y), y)),
                      _mm_mul_ps(_mm_set1_ps(a.z), z));
}

// FastSqrt in four lanes, with the same integer and float steps.
__m128 FastSqrt4(__m128 x) {
    const __m128i bits = _mm_castps_si128(x);
    const __m128i one = _mm_set1_epi32(0x3F800000), two = _mm_set1_epi32(0x40000000);
    const __m128i exponent = _mm_and_si128(
        _mm_add_epi32(_mm_srli_epi32(_mm_sub_epi32(bits, one), 1), one), _mm_set1_epi32(0x7F800000));
    const __m128i odd = _mm_cmpeq_epi32(_mm_and_si128(bits, _mm_set1_epi32(0x800000)), _mm_set1_epi32(0x800000));
    const __m128i base = _mm_or_si128(_mm_and_si128(odd, one), _mm_andnot_si128(odd, two));
    const __m128 scaled = _mm_castsi128_ps(_mm_or_si128(base, _mm_and_si128(bits, _mm_set1_epi32(0x7FFF00))));
    const __m128i mantissa = _mm_and_si128(_mm_castps_si128(_mm_sqrt_ps(scaled)), _mm_set1_epi32(0x007FFFFF));
    const __m128i zero = _mm_cmpeq_epi32(bits, _mm_setzero_si128());
    return _mm_castsi128_ps(_mm_andnot_si128(zero, _mm_or_si128(exponent, mantissa)));
}

}  // namespace

void ContactTables::MeasureRow(int32_t index, const CVector3& aim, const Placement& placement, RowGeometry& row) {
    const __m128 ux = _mm_set1_ps(placement.centreX[size_t(index)]);
    const __m128 uy = _mm_set1_ps(placement.centreY[size_t(index)]);
    const __m128 uz = _mm_set1_ps(placement.centreZ[size_t(index)]);
    const Axes& axes = placement.axes[size_t(index)];
    const __m128i own = _mm_set1_epi32(index);
    for (int32_t j = 0; j < kMaxUnits; j += 4) {
        const size_t at = size_t(j);
        const __m128 jx = _mm_load_ps(&placement.centreX[at]);
        const __m128 jy = _mm_load_ps(&placement.centreY[at]);
        const __m128 jz = _mm_load_ps(&placement.centreZ[at]);
        // The lanes of lower indices measure from their unit and are turned round.
        const __m128 before = _mm_castsi128_ps(_mm_cmplt_epi32(_mm_setr_epi32(j, j + 1, j + 2, j + 3), own));
        const __m128 dx = Select(before, _mm_sub_ps(ux, jx), _mm_sub_ps(jx, ux));
        const __m128 dy = Select(before, _mm_sub_ps(uy, jy), _mm_sub_ps(jy, uy));
        const __m128 dz = Select(before, _mm_sub_ps(uz, jz), _mm_sub_ps(jz, uz));
        const __m128 distance = FastSqrt4(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)));
        const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), distance);
        const __m128 turn = _mm_and_ps(before, _mm_set1_ps(-0.0f));
        const __m128 wx = _mm_xor_ps(_mm_mul_ps(dx, inverse), turn);
        const __m128 wy = _mm_xor_ps(_mm_mul_ps(dy, inverse), turn);
        const __m128 wz = _mm_xor_ps(_mm_mul_ps(dz, inverse), turn);
        _mm_store_ps(&row.distance[at], distance);
        _mm_store_ps(&row.worldX[at], wx);
        _mm_store_ps(&row.worldY[at], wy);
        _mm_store_ps(&row.worldZ[at], wz);
        _mm_store_ps(&row.localX[at], Dot4(axes.lateral, wx, wy, wz));
        _mm_store_ps(&row.localY[at], Dot4(axes.up, wx, wy, wz));
        _mm_store_ps(&row.localZ[at], Dot4(axes.forward, wx, wy, wz));
        _mm_store_ps(&row.cosine[at], Dot4(aim, wx, wy, wz));
    }
}
#else
void ContactTables::MeasureRow(int32_t index, const CVector3& aim, const Placement& placement, RowGeometry& row) {
    const CVector3 own = placement.Centre(index);
    const Axes& axes = placement.axes[size_t(index)];
    for (int32_t j = 0; j < kMaxUnits; ++j) {
        const size_t at = size_t(j);
        const CVector3 c = placement.Centre(j);
        const bool before = j < index;
        CVector3 d = before ? CVector3(own.x - c.x, own.y - c.y, own.z - c.z) : CVector3(c.x - own.x, c.y - own.y, c.z - own.z);
        const float distance = FastSqrt(Dot(d, d));
        const float inverse = 1.0f / distance;
        d = CVector3(d.x * inverse, d.y * inverse, d.z * inverse);
        if (before) d = CVector3(-d.x, -d.y, -d.z);
        const CVector3 local = axes.ToLocal(d);
        row.distance[at] = distance;
        row.worldX[at] = d.x, row.worldY[at] = d.y, row.worldZ[at] = d.z;
        row.localX[at] = local.x, row.localY[at] = local.y, row.localZ[at] = local.z;
        row.cosine[at] = Dot(aim, d);
    }
}
#endif

uint8_t ContactTables::AskMap(Sight& sight, const CVector3& from, const CVector3& to, int32_t a, int32_t b) {
    // From the lower unit index, so that the pair's path keeps its end cells in one order.
    const CVector3& p = a < b ? from : to;
    const CVector3& q = a < b ? to : from;
    SightPath* path = sight.paths ? &sight.paths->Of(a, b) : nullptr;
    return sight.map->HasLineOfSight(p.x, p.y, p.z, q.x, q.y, q.z, path) ? kSightClear : kSightBlocked;
}

void ContactTables::UpdateEntries(CUnit* unit, int32_t index, const Placement& placement, Sight& sight, SeenMarks& seen,
                                  RowGeometry& row) {
    const CMatrix* aimMatrix = unit->GetAimMatrix();
    const CVector3 aim = aimMatrix ? Row(*aimMatrix, 3) : unit->Front;
    const UnitSpec& spec = unit->Spec;
    const CVector3 from = placement.Centre(index);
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
    MeasureRow(index, aim, placement, row);
    for (int32_t j = 0; j < kMaxUnits; ++j) {
        UnitContact& entry = unit->Contacts[j];
        entry.KnownToSquad = 0;
        // Another present unit of the list at its own index; otherwise the entry names whatever
        // unit stood there last, or none.
        const bool listed = j < placement.count && j != index && placement.present[size_t(j)];
        CUnit* other = listed ? placement.units[size_t(j)] : entry.Unit;
        if (!listed && (!other || !Present(other) || other == unit)) {
            ClearEntry(entry, other == unit ? kOwnDistance : kAbsentDistance);
            continue;
        }
        float cosine;
        if (listed) {
            const size_t at = size_t(j);
            entry.Unit = other;
            entry.Distance = row.distance[at];
            if (row.distance[at] > 0.0f) {
                entry.WorldDir = CVector3(row.worldX[at], row.worldY[at], row.worldZ[at]);
                entry.LocalDir = CVector3(row.localX[at], row.localY[at], row.localZ[at]);
                cosine = row.cosine[at];
            } else {
                // Coincident centres have no direction: the last one stays.
                cosine = Dot(aim, entry.WorldDir);
            }
        } else {
            cosine = Dot(aim, entry.WorldDir);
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
        entry.InSensorAngle = sensorCone.Holds(cosine);
        if (entry.InSensorRange && entry.InSensorAngle) {
            bool blocked = false;
            if (sight.map) {
                // The map's line of sight is the same both ways, so each pair is walked once a frame.
                uint8_t& known = sight.memo[size_t(std::min(index, j)) * kMaxUnits + size_t(std::max(index, j))];
                if (known == kSightUnknown) {
                    const CVector3 to = listed ? placement.Centre(j) : placement.CentreOf(other, j);
                    known = AskMap(sight, from, to, index, j);
                }
                blocked = known != kSightClear;
            }
            entry.SightBlocked = blocked;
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
