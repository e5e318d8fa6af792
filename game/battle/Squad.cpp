#include "game/battle/Squad.h"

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

void CSquad::ShareDetections() {
    for (auto* q = GetFirstMember(); q; q = static_cast<CSquadMember*>(q->GetNext())) {
        const CUnit* seer = LivingUnit(q);
        if (!seer) {
            continue;
        }
        for (int i = 0; i < kMaxUnits; ++i) {
            if (!seer->GetContacts()[i].Detected) {
                continue;
            }
            for (auto* r = GetFirstMember(); r; r = static_cast<CSquadMember*>(r->GetNext())) {
                if (CUnit* mate = LivingUnit(r)) {
                    mate->GetContacts()[i].KnownToSquad = 1;
                }
            }
        }
    }
}
