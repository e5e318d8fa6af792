/*
 * Runs a squad as a linked list of four member slots. The constructor appends them in slot order
 * and each walk starts at the head, so updates and messages reach members in that order. An update
 * first pools what the living members have detected, then steps the members, so a contact is
 * already shared before the first of them acts. The squad releases its members when it is
 * destroyed.
 */
#include "game/battle/Squad.h"

#include <cstdint>
#include <cstring>

#include "game/battle/SquadMember.h"
#include "game/units/Unit.h"

CSquad::CSquad(CBattleWorld* world, int32_t type, int32_t country, const char* name)
    : Type(type), Country(country) {
    // A null name leaves Name empty. A long one is cut at 63 characters, and the last byte stays 0
    // because the array starts zeroed.
    if (name) {
        std::strncpy(Name, name, sizeof(Name) - 1);
    }
    for (int32_t slot = 0; slot < kSquadSlots; ++slot) {
        Members.AddTail(new CSquadMember(world, this, slot, country));
    }
}

CSquad::~CSquad() {
    Members.ReleaseAllAndUnlink();
}

CSquadMember* CSquad::GetFirstMember() const {
    return static_cast<CSquadMember*>(Members.GetHead());
}

CSquadMember* CSquad::GetMember(int32_t slot) const {
    // Compares stored slot numbers instead of counting links, so an unknown slot runs off the end
    // and gives null.
    for (auto* m = GetFirstMember(); m; m = static_cast<CSquadMember*>(m->GetNext())) {
        if (m->GetSlot() == slot) {
            return m;
        }
    }
    return nullptr;
}

bool CSquad::Update() {
    ShareDetections();
    for (auto* m = GetFirstMember(); m; m = static_cast<CSquadMember*>(m->GetNext())) {
        m->Update();
    }
    return true;
}

bool CSquad::Deliver(const CMessage& message) {
    for (auto* m = GetFirstMember(); m; m = static_cast<CSquadMember*>(m->GetNext())) {
        m->Deliver(message);
    }
    return true;
}

namespace {

CUnit* LivingUnit(const CSquadMember* member) {
    CUnit* unit = member->GetUnit();
    return unit && unit->IsAlive() ? unit : nullptr;
}

}  // namespace

// A contact any living member detects becomes known to every living member. Empty and dead
// slots read a row of contacts nobody detects, so every entry takes the same four reads.
void CSquad::ShareDetections() {
    // Stands in for missing members: with two living, rows 2 and 3 both point here and add nothing
    // to the OR below.
    static const UnitContact kNoContacts[kMaxUnits]{};
    const UnitContact* rows[kSquadSlots];
    UnitContact* living[kSquadSlots];
    int count = 0;
    for (auto* m = GetFirstMember(); m && count < kSquadSlots; m = static_cast<CSquadMember*>(m->GetNext())) {
        if (CUnit* unit = LivingUnit(m)) living[count++] = unit->GetContacts();
    }
    for (int k = 0; k < kSquadSlots; ++k) rows[k] = k < count ? living[k] : kNoContacts;
    for (int i = 0; i < kMaxUnits; ++i) {
        uint8_t detected = 0;
        for (const UnitContact* row : rows) detected |= row[i].Detected;
        if (detected == 0) continue;
        // Writes go only to living rows, never to the shared empty one. The flag is only set here,
        // never cleared.
        for (int k = 0; k < count; ++k) living[k][i].KnownToSquad = 1;
    }
}
