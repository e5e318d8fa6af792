#include "game/battle/Squad.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "game/battle/SquadMember.h"
#include "game/units/Unit.h"

CSquad::CSquad(CBattleWorld* world, int32_t type, int32_t country, const char* name)
    : Type(type), Country(country), World(world) {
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

// A contact any living member detects becomes known to every living member.
void CSquad::ShareDetections() {
    CUnit* living[kSquadSlots];
    int count = 0;
    for (auto* m = GetFirstMember(); m && count < kSquadSlots; m = static_cast<CSquadMember*>(m->GetNext())) {
        if (CUnit* unit = LivingUnit(m)) living[count++] = unit;
    }
    static_assert(kMaxUnits % 64 == 0);
    constexpr int kWords = kMaxUnits / 64;
    for (int w = 0; w < kWords; ++w) {
        uint64_t detected = 0;
        for (int k = 0; k < count; ++k) {
            const UnitContact* contacts = living[k]->GetContacts() + w * 64;
            for (int b = 0; b < 64; ++b) detected |= uint64_t(contacts[b].Detected != 0) << b;
        }
        for (uint64_t bits = detected; bits != 0; bits &= bits - 1) {
            const int i = w * 64 + std::countr_zero(bits);
            for (int k = 0; k < count; ++k) living[k]->GetContacts()[i].KnownToSquad = 1;
        }
    }
}
