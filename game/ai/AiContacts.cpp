#include "game/ai/AiContacts.h"

#include "game/units/Unit.h"

namespace {

constexpr int32_t kFirstAircraftType = 14;  // fighter
constexpr int32_t kLastAircraftType = 19;   // transport helicopter

bool IsOtherSide(const UnitContact& entry, int32_t side) { return entry.Unit && entry.Unit->GetSide() != side; }

bool IsKnownEnemy(const UnitContact& entry, int32_t side) {
    return IsOtherSide(entry, side) && entry.KnownToSquad && entry.Unit->GetType() != kUnitMapObject &&
           entry.Unit->IsAlive();
}

// The contact update looks along the sight line only while the other unit lies inside the sensor's
// range and cone; elsewhere the sight flag keeps whatever it last held.
bool SightChecked(const UnitContact& entry) { return entry.InSensorRange && entry.InSensorAngle; }

// The unit itself sees the other now: it detects it and its sight, checked this frame, is clear.
bool SeenNow(const UnitContact& entry) { return entry.Detected && SightChecked(entry) && !entry.SightBlocked; }

// The unit knows the other is hidden from it: it does not detect it, or its sight, checked this
// frame, is blocked.
bool KnownHidden(const UnitContact& entry) { return !entry.Detected || (SightChecked(entry) && entry.SightBlocked); }

// The first entry is kept on equal distances.
void KeepNearer(const UnitContact& entry, const UnitContact*& nearest) {
    if (!nearest || entry.Distance < nearest->Distance) {
        nearest = &entry;
    }
}

}  // namespace

bool IsAircraftType(int32_t type) { return type >= kFirstAircraftType && type <= kLastAircraftType; }

const UnitContact* FindAttackerOrNearestDetected(std::span<const UnitContact> contacts, int32_t side) {
    const UnitContact* nearest = nullptr;
    for (const UnitContact& entry : contacts) {
        if (!IsOtherSide(entry, side) || entry.Unit->GetType() == kUnitMapObject) {
            continue;
        }
        if (entry.AttackedBy) {
            return &entry;
        }
        if (entry.Detected && (!nearest || entry.Distance < nearest->Distance)) {
            nearest = &entry;
        }
    }
    return nearest;
}

const UnitContact* FindNearestKnownEnemy(std::span<const UnitContact> contacts, int32_t side) {
    const UnitContact* nearest = nullptr;
    for (const UnitContact& entry : contacts) {
        if (IsKnownEnemy(entry, side)) {
            KeepNearer(entry, nearest);
        }
    }
    return nearest;
}

const UnitContact* FindNearestKnownEnemyInSight(std::span<const UnitContact> contacts, int32_t side) {
    const UnitContact* nearest = nullptr;
    const UnitContact* nearestSeen = nullptr;
    for (const UnitContact& entry : contacts) {
        if (!IsKnownEnemy(entry, side)) {
            continue;
        }
        KeepNearer(entry, nearest);
        if (SeenNow(entry)) {
            KeepNearer(entry, nearestSeen);
        }
    }
    return nearest && nearestSeen && KnownHidden(*nearest) ? nearestSeen : nearest;
}

const UnitContact* FindLastAttacker(std::span<const UnitContact> contacts, int32_t side, AttackerFilter filter) {
    const UnitContact* last = nullptr;
    for (const UnitContact& entry : contacts) {
        if (IsOtherSide(entry, side) && entry.AttackedBy && (!filter.knownOnly || entry.KnownToSquad) &&
            (!filter.aliveOnly || entry.Unit->IsAlive())) {
            last = &entry;
        }
    }
    return last;
}
