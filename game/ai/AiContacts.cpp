/*
 * Scans a contact table once per query and returns a pointer to the chosen entry, or null if none
 * fits. The pointer leads into the caller's table, so it must not outlive it. The shared filters
 * at the top reject empty entries first, which the later reads of the entry's unit rely on.
 */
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

// The first entry is kept on equal distances.
void KeepNearer(const UnitContact& entry, const UnitContact*& nearest) {
    if (!nearest || entry.Distance < nearest->Distance) {
        nearest = &entry;
    }
}

}  // namespace

// Both ends count, so the aircraft types must stay numbered without a gap or a foreign type
// between them.
bool IsAircraftType(int32_t type) { return type >= kFirstAircraftType && type <= kLastAircraftType; }

const UnitContact* FindAttackerOrNearestDetected(std::span<const UnitContact> contacts, int32_t side) {
    const UnitContact* nearest = nullptr;
    for (const UnitContact& entry : contacts) {
        if (!IsOtherSide(entry, side) || entry.Unit->GetType() == kUnitMapObject) {
            continue;
        }
        // Ends the scan at once, whatever the distance: an attacker 400 away beats a detected unit
        // 50 away, even one found earlier.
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

const UnitContact* FindLastAttacker(std::span<const UnitContact> contacts, int32_t side, AttackerFilter filter) {
    const UnitContact* last = nullptr;
    for (const UnitContact& entry : contacts) {
        if (IsOtherSide(entry, side) && entry.AttackedBy && (!filter.knownOnly || entry.KnownToSquad) &&
            (!filter.aliveOnly || entry.Unit->IsAlive())) {
            // Later hits overwrite earlier ones, so "last" means table order, not time: of entries
            // 2 and 7 the result is 7.
            last = &entry;
        }
    }
    return last;
}
