#include "game/units/ContactTables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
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
#if defined(__SSE2__)
    // Holds in four lanes where the quick test answers it: the lanes it answers (all bits set)
    // and, there, the answer.
    __m128 Answered4(__m128 c) const {
        const __m128 inRange = _mm_and_ps(_mm_cmpge_ps(c, _mm_set1_ps(-1.0f)), _mm_cmple_ps(c, _mm_set1_ps(1.0f)));
        const __m128 clear = _mm_or_ps(Within4(c), _mm_cmple_ps(c, _mm_set1_ps(m_beyond)));
        return m_quick ? _mm_and_ps(inRange, clear) : _mm_setzero_ps();
    }
    __m128 Within4(__m128 c) const { return _mm_cmpge_ps(c, _mm_set1_ps(m_within)); }
#endif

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

const AngleLimit kAimCone(kAimConeHalfAngle);

// What a unit's concealment takes off another's ranges: it counts as an unsigned number.
float ConcealmentOf(int32_t concealment) { return float(uint32_t(concealment)); }

}  // namespace

struct ContactTables::Placement {
    int32_t count = 0;
    std::array<CUnit*, kMaxUnits> units{};
    std::array<bool, kMaxUnits> present{};
    alignas(16) std::array<int32_t, kMaxUnits> presentMask{};  // all bits set where present
    // The centres by coordinate, as the row measure reads them (0 where no unit is present).
    alignas(16) std::array<float, kMaxUnits> centreX{}, centreY{}, centreZ{};
    std::array<Axes, kMaxUnits> axes{};
    std::array<SightEnd, kMaxUnits> ends{};  // the centres as ends of lines of sight
    // What the entries of every other unit read about each present unit.
    alignas(16) std::array<float, kMaxUnits> concealment{};
    alignas(16) std::array<const CSquad*, kMaxUnits> squads{};
    alignas(16) std::array<const CUnit*, kMaxUnits> lockedOn{};  // the target while the lock is full, else null

    CVector3 Centre(int32_t index) const {
        const size_t at = size_t(index);
        return CVector3(centreX[at], centreY[at], centreZ[at]);
    }
    // The centre of the unit the entry of the given index names: usually the unit of that index.
    // The same as an end of a line of sight.
    SightEnd SightEndOf(const CUnit* unit, int32_t index) const {
        if (unit == units[size_t(index)] && present[size_t(index)]) return ends[size_t(index)];
        const CVector3 centre = unit->GetCenter();
        return CBattleMap::SightEndAt(centre.x, centre.y, centre.z);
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

// What every entry of one unit's row is measured against.
struct ContactTables::RowFacts {
    CUnit* unit;
    int32_t index;
    SightEnd from;
    CVector3 aim;
    const UnitSpec* spec;
    AngleLimit sensorCone;
    const CSquad* squad;
    bool radarOn;
    // The slots that hold a weapon, and their ranges.
    int32_t weapons;
    std::array<int32_t, kWeaponSlots> armed;
    std::array<float, kWeaponSlots> weaponRanges;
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
        placement.presentMask[size_t(u)] = present ? -1 : 0;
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
            placement.ends[size_t(u)] = CBattleMap::SightEndAt(centre.x, centre.y, centre.z);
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

// A vector in four lanes of each coordinate.
struct Spread {
    explicit Spread(const CVector3& v) : x(_mm_set1_ps(v.x)), y(_mm_set1_ps(v.y)), z(_mm_set1_ps(v.z)) {}
    __m128 x, y, z;
};

// a.x * x + a.y * y + a.z * z in four lanes, in Dot's order.
__m128 Dot4(const Spread& a, __m128 x, __m128 y, __m128 z) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, x), _mm_mul_ps(a.y, y)), _mm_mul_ps(a.z, z));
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
    const Spread lateral(axes.lateral), up(axes.up), forward(axes.forward), aimed(aim);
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
        _mm_store_ps(&row.localX[at], Dot4(lateral, wx, wy, wz));
        _mm_store_ps(&row.localY[at], Dot4(up, wx, wy, wz));
        _mm_store_ps(&row.localZ[at], Dot4(forward, wx, wy, wz));
        _mm_store_ps(&row.cosine[at], Dot4(aimed, wx, wy, wz));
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

uint8_t ContactTables::AskMap(Sight& sight, const SightEnd& from, const SightEnd& to, int32_t a, int32_t b) {
    // From the lower unit index, so that the pair's path keeps its end cells in one order.
    SightPath* path = sight.paths ? &sight.paths->Of(a, b) : nullptr;
    return sight.map->HasLineOfSight(a < b ? from : to, a < b ? to : from, path) ? kSightClear : kSightBlocked;
}

bool ContactTables::SightBlocked(Sight& sight, const SightEnd& from, const SightEnd& to, int32_t a, int32_t b) {
    if (!sight.map) return false;
    // The map's line of sight is the same both ways, so each pair is walked once a frame.
    uint8_t& known = sight.memo[size_t(std::min(a, b)) * kMaxUnits + size_t(std::max(a, b))];
    if (known == kSightUnknown) known = AskMap(sight, from, to, a, b);
    return known != kSightClear;
}

void ContactTables::MarkSeen(const RowFacts& facts, CUnit* other, int32_t seenIndex, bool detected, SeenMarks& seen) {
    // Whether the other unit is seen goes into its own table: at once where its row is done,
    // else when its row is updated.
    if (seenIndex > facts.index) {
        seen.Of(seenIndex, facts.index) = detected;
    } else {
        other->Contacts[facts.index].SeenBy = detected;
    }
}

void ContactTables::TakeSeenMark(const RowFacts& facts, int32_t j, UnitContact& entry, SeenMarks& seen) {
    const uint8_t mark = seen.Of(facts.index, j);
    if (mark != SeenMarks::kUnset) entry.SeenBy = mark;
}

void ContactTables::UpdateEntries(CUnit* unit, int32_t index, const Placement& placement, Sight& sight, SeenMarks& seen,
                                  RowGeometry& row) {
    const CMatrix* aimMatrix = unit->GetAimMatrix();
    const UnitSpec& spec = unit->Spec;
    RowFacts facts{unit,
                   index,
                   placement.ends[size_t(index)],
                   aimMatrix ? Row(*aimMatrix, 3) : unit->Front,
                   &spec,
                   AngleLimit(spec.SensorAngle * 0.5f),
                   unit->Squad,
                   unit->RadarOn != 0,
                   0,
                   {},
                   {}};
    for (int k = 0; k < kWeaponSlots; ++k) {
        if (const CWeapon* weapon = unit->Weapons[k]) {
            facts.armed[size_t(facts.weapons)] = k;
            facts.weaponRanges[size_t(facts.weapons++)] = weapon->GetData().Range;
        }
    }
    MeasureRow(index, facts.aim, placement, row);
#if defined(__SSE2__)
    for (int32_t j = 0; j < kMaxUnits; j += 4) {
        if (UpdateFour(facts, j, placement, sight, seen, row)) continue;
        for (int32_t lane = j; lane < j + 4; ++lane) UpdateEntry(facts, lane, placement, sight, seen, row);
    }
#else
    for (int32_t j = 0; j < kMaxUnits; ++j) UpdateEntry(facts, j, placement, sight, seen, row);
#endif
}

void ContactTables::UpdateEntry(const RowFacts& facts, int32_t j, const Placement& placement, Sight& sight,
                                SeenMarks& seen, const RowGeometry& row) {
    CUnit* unit = facts.unit;
    const int32_t index = facts.index;
    const UnitSpec& spec = *facts.spec;
    UnitContact& entry = unit->Contacts[j];
    entry.KnownToSquad = 0;
    // Another present unit of the list at its own index; otherwise the entry names whatever
    // unit stood there last, or none.
    const bool listed = j < placement.count && j != index && placement.present[size_t(j)];
    CUnit* other = listed ? placement.units[size_t(j)] : entry.Unit;
    if (!listed && (!other || !Present(other) || other == unit)) {
        ClearEntry(entry, other == unit ? kOwnDistance : kAbsentDistance);
        return;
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
            cosine = Dot(facts.aim, entry.WorldDir);
        }
    } else {
        cosine = Dot(facts.aim, entry.WorldDir);
    }
    const float concealment = listed ? placement.concealment[size_t(j)] : ConcealmentOf(other->Spec.Concealment);
    const CSquad* otherSquad = listed ? placement.squads[size_t(j)] : other->Squad;
    const float distance = entry.Distance;
    entry.InRadarRange = distance <= spec.RadarRange - concealment;
    entry.InSensorRange = distance <= spec.SensorRange - concealment;
    std::fill(std::begin(entry.InWeaponRange), std::end(entry.InWeaponRange), uint8_t{0});
    for (int32_t w = 0; w < facts.weapons; ++w) {
        entry.InWeaponRange[facts.armed[size_t(w)]] = distance <= facts.weaponRanges[size_t(w)];
    }
    entry.InSensorAngle = facts.sensorCone.Holds(cosine);
    if (entry.InSensorRange && entry.InSensorAngle) {
        const SightEnd to = listed ? placement.ends[size_t(j)] : placement.SightEndOf(other, j);
        entry.SightBlocked = SightBlocked(sight, facts.from, to, index, j);
    }
    entry.InAimCone = kAimCone.Holds(cosine);
    bool detected;
    // Units of one squad always know each other; units without a squad count as one squad.
    if (distance <= kNearDistance || facts.squad == otherSquad) {
        detected = true;
    } else if (facts.radarOn) {
        detected = entry.InRadarRange;
    } else {
        detected = entry.InSensorRange && entry.InSensorAngle && !entry.SightBlocked;
    }
    entry.Detected = detected;
    entry.TargetedBy = listed ? placement.lockedOn[size_t(j)] == unit
                              : other->Target == unit && other->TargetLock == kLockedOn;
    MarkSeen(facts, other, listed ? j : placement.IndexOf(other), detected, seen);
    if (listed && j < index) TakeSeenMark(facts, j, entry, seen);
}

#if defined(__SSE2__)
namespace {

// The entry layout the four-lane writes assume: Unit, LocalDir and WorldDir fill bytes 0..31,
// Distance and the flags rewritten every frame bytes 32..53.
static_assert(sizeof(UnitContact) == 64 && alignof(UnitContact) == 8);
static_assert(offsetof(UnitContact, LocalDir) == 8 && offsetof(UnitContact, WorldDir) == 20);
static_assert(offsetof(UnitContact, Distance) == 32 && offsetof(UnitContact, InRadarRange) == 36);
static_assert(offsetof(UnitContact, InSensorAngle) == 37 && offsetof(UnitContact, InSensorRange) == 38);
static_assert(offsetof(UnitContact, InWeaponRange) == 39 && offsetof(UnitContact, InAimCone) == 50);
static_assert(offsetof(UnitContact, KnownToSquad) == 51 && offsetof(UnitContact, Detected) == 52);
static_assert(offsetof(UnitContact, TargetedBy) == 53);

// Flag bytes four lanes at a time: each lane holds four bytes of an entry, 0 or 1.
class FlagBytes {
public:
    // Sets byte `at` of the lanes where mask is all set.
    void Set(int at, __m128 mask) {
        __m128i& word = m_words[size_t(at / 4)];
        word = _mm_or_si128(word, _mm_and_si128(_mm_castps_si128(mask), _mm_set1_epi32(1 << (8 * (at % 4)))));
    }
    __m128 Word(int w) const { return _mm_castsi128_ps(m_words[size_t(w)]); }

private:
    __m128i m_words[5] = {};
};

// Which of four 64-bit pointers, two in each half, equal p: all bits set in the lane.
__m128 PointersEqual(const void* const* four, const void* p) {
    const __m128i want = _mm_set1_epi64x(int64_t(reinterpret_cast<uintptr_t>(p)));
    auto equal = [&](const void* const* two) {
        const __m128i halves = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(two)), want);
        return _mm_castsi128_ps(_mm_and_si128(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1))));
    };
    return _mm_shuffle_ps(equal(four), equal(four + 2), _MM_SHUFFLE(2, 0, 2, 0));
}

// The lanes whose bit is set in bits, all bits set.
__m128 LanesOf(int bits) {
    const __m128i lanes = _mm_and_si128(_mm_set1_epi32(bits), _mm_setr_epi32(1, 2, 4, 8));
    return _mm_castsi128_ps(_mm_cmpgt_epi32(lanes, _mm_setzero_si128()));
}

}  // namespace

bool ContactTables::UpdateFour(const RowFacts& facts, int32_t j, const Placement& placement, Sight& sight,
                               SeenMarks& seen, const RowGeometry& row) {
    const size_t at = size_t(j);
    const __m128 distance = _mm_load_ps(&row.distance[at]);
    const __m128 cosine = _mm_load_ps(&row.cosine[at]);
    // Only lanes of other present units with a direction, whose cone tests need no angle.
    const __m128i own = _mm_cmpeq_epi32(_mm_setr_epi32(j, j + 1, j + 2, j + 3), _mm_set1_epi32(facts.index));
    const __m128 listed = _mm_castsi128_ps(
        _mm_andnot_si128(own, _mm_load_si128(reinterpret_cast<const __m128i*>(&placement.presentMask[at]))));
    const __m128 plain = _mm_and_ps(_mm_and_ps(listed, _mm_cmpgt_ps(distance, _mm_setzero_ps())),
                                    _mm_and_ps(facts.sensorCone.Answered4(cosine), kAimCone.Answered4(cosine)));
    if (_mm_movemask_ps(plain) != 0xF) return false;

    UnitContact* entries = facts.unit->Contacts + j;
    const __m128 concealment = _mm_load_ps(&placement.concealment[at]);
    const __m128 radar = _mm_cmple_ps(distance, _mm_sub_ps(_mm_set1_ps(facts.spec->RadarRange), concealment));
    const __m128 sensor = _mm_cmple_ps(distance, _mm_sub_ps(_mm_set1_ps(facts.spec->SensorRange), concealment));
    const __m128 angle = facts.sensorCone.Within4(cosine);
    // The map's line of sight where the sensor covers the other unit.
    const int looks = _mm_movemask_ps(_mm_and_ps(sensor, angle));
    int clear = 0;
    for (int lanes = looks; lanes != 0; lanes &= lanes - 1) {
        const int lane = std::countr_zero(unsigned(lanes));
        const int32_t k = j + lane;
        const bool blocked = SightBlocked(sight, facts.from, placement.ends[size_t(k)], facts.index, k);
        entries[lane].SightBlocked = blocked;
        clear |= blocked ? 0 : 1 << lane;
    }
    const __m128 mates = PointersEqual(reinterpret_cast<const void* const*>(&placement.squads[at]), facts.squad);
    const __m128 sure = _mm_or_ps(_mm_cmple_ps(distance, _mm_set1_ps(kNearDistance)), mates);
    const __m128 detected = _mm_or_ps(sure, facts.radarOn ? radar : LanesOf(clear));

    // Bytes 36..53 from InRadarRange in entry order; KnownToSquad stays clear.
    FlagBytes flags;
    flags.Set(0, radar);
    flags.Set(1, angle);
    flags.Set(2, sensor);
    for (int32_t w = 0; w < facts.weapons; ++w) {
        flags.Set(3 + facts.armed[size_t(w)], _mm_cmple_ps(distance, _mm_set1_ps(facts.weaponRanges[size_t(w)])));
    }
    static_assert(kWeaponSlots == 11);
    flags.Set(14, kAimCone.Within4(cosine));
    flags.Set(16, detected);
    flags.Set(17, PointersEqual(reinterpret_cast<const void* const*>(&placement.lockedOn[at]), facts.unit));
    // Bytes 16..31 of each entry: LocalDir.z and WorldDir; bytes 32..47: Distance and flags 0..11.
    __m128 dirs0 = _mm_load_ps(&row.localZ[at]), dirs1 = _mm_load_ps(&row.worldX[at]);
    __m128 dirs2 = _mm_load_ps(&row.worldY[at]), dirs3 = _mm_load_ps(&row.worldZ[at]);
    _MM_TRANSPOSE4_PS(dirs0, dirs1, dirs2, dirs3);
    __m128 mid0 = distance, mid1 = flags.Word(0), mid2 = flags.Word(1), mid3 = flags.Word(2);
    _MM_TRANSPOSE4_PS(mid0, mid1, mid2, mid3);
    // Bytes 0..15: Unit and LocalDir.x, y.
    const __m128 localX = _mm_load_ps(&row.localX[at]), localY = _mm_load_ps(&row.localY[at]);
    const __m128i localXY01 = _mm_castps_si128(_mm_unpacklo_ps(localX, localY));
    const __m128i localXY23 = _mm_castps_si128(_mm_unpackhi_ps(localX, localY));
    const __m128i units01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&placement.units[at]));
    const __m128i units23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&placement.units[at + 2]));
    const __m128i heads[4] = {_mm_unpacklo_epi64(units01, localXY01), _mm_unpackhi_epi64(units01, localXY01),
                              _mm_unpacklo_epi64(units23, localXY23), _mm_unpackhi_epi64(units23, localXY23)};
    const __m128 dirs[4] = {dirs0, dirs1, dirs2, dirs3};
    const __m128 mids[4] = {mid0, mid1, mid2, mid3};
    // Bytes 48..53: flags 12..17.
    alignas(16) std::array<int32_t, 4> last4, last2;
    _mm_store_ps(reinterpret_cast<float*>(last4.data()), flags.Word(3));
    _mm_store_ps(reinterpret_cast<float*>(last2.data()), flags.Word(4));
    for (size_t lane = 0; lane < 4; ++lane) {
        auto* bytes = reinterpret_cast<unsigned char*>(&entries[lane]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), heads[lane]);
        _mm_storeu_ps(reinterpret_cast<float*>(bytes + 16), dirs[lane]);
        _mm_storeu_ps(reinterpret_cast<float*>(bytes + 32), mids[lane]);
        const uint16_t flags16to17 = uint16_t(last2[lane]);
        std::memcpy(bytes + 48, &last4[lane], sizeof(int32_t));
        std::memcpy(bytes + 52, &flags16to17, sizeof flags16to17);
    }
    const int seenBits = _mm_movemask_ps(detected);
    for (int lane = 0; lane < 4; ++lane) {
        const int32_t k = j + lane;
        MarkSeen(facts, placement.units[size_t(k)], k, (seenBits >> lane) & 1, seen);
        if (k < facts.index) TakeSeenMark(facts, k, entries[lane], seen);
    }
    return true;
}
#endif
