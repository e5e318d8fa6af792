/*
 * Keeps the squads in one list, appended as they are created, and releases them all with the
 * manager.
 */
#include "game/battle/SquadMgr.h"

#include "game/battle/Squad.h"

SquadMgr::~SquadMgr() {
    m_squads.ReleaseAllAndUnlink();
}

CSquad* SquadMgr::CreateSquad(const SquadDesc& desc) {
    auto* squad = new CSquad(m_world, desc.Type, desc.Country, desc.Name);
    // AddTail gives the count after adding, so the first squad gets 1 - 1 = 0.
    squad->SetIndex(m_squads.AddTail(squad) - 1);
    return squad;
}

void SquadMgr::DeleteSquad(CSquad* squad) {
    delete squad;
}

CSquad* SquadMgr::GetHead() const {
    return static_cast<CSquad*>(m_squads.GetHead());
}

CSquad* SquadMgr::GetAt(int32_t index) const {
    return static_cast<CSquad*>(m_squads.GetAt(index));
}

int32_t SquadMgr::IndexOf(const CSquad* squad) const {
    return m_squads.IndexOf(squad);
}
