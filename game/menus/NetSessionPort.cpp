/*
 * Passes every request of the menus straight to the network game and supplies an answer of its own
 * when there is none. The port keeps no state besides that pointer.
 */
#include "game/menus/NetSessionPort.h"

#include "game/net/NetGame.h"

bool CNetGamePort::OpenSession() { return m_net && m_net->OpenSession(); }
bool CNetGamePort::AttachMenu(CNetMenuLink* menus) { return m_net && m_net->AttachMenu(menus); }
// Without a network game this one reports success, unlike the other requests.
bool CNetGamePort::SetRole(int32_t role) { return !m_net || m_net->SetRole(role); }
int32_t CNetGamePort::GetMode() const { return m_net ? m_net->GetMode() : kClient; }
bool CNetGamePort::HostSession(const HostSettings* settings) { return m_net && m_net->HostSession(settings); }
bool CNetGamePort::CloseSession() { return m_net && m_net->CloseSession(); }
bool CNetGamePort::StartMission() { return m_net && m_net->StartMission(); }
bool CNetGamePort::EnumSessions(const char* hostName) { return m_net && m_net->EnumSessions(hostName); }

// 0 means that the list is empty, -1 that there is no list at all.
int32_t CNetGamePort::GetSessionCount() const {
    const HostList* list = m_net ? m_net->GetSessionList() : nullptr;
    return list ? int32_t(list->size()) : -1;
}

// An index out of range or a missing list gives null. The entry stays owned by the list, so the
// pointer is good only as long as the entry is in it.
const HostListEntry* CNetGamePort::GetSession(int32_t index) const {
    const HostList* list = m_net ? m_net->GetSessionList() : nullptr;
    return list && index >= 0 && size_t(index) < list->size() ? (*list)[size_t(index)].get() : nullptr;
}

bool CNetGamePort::JoinSession(int32_t index, const char* playerName) {
    return m_net && m_net->JoinSession(index, playerName);
}
bool CNetGamePort::JoinSquad(int32_t squad, int32_t slot) { return m_net && m_net->JoinSquad(squad, slot); }
bool CNetGamePort::LeaveSquad(int32_t squad, int32_t slot) { return m_net && m_net->LeaveSquad(squad, slot); }
bool CNetGamePort::SetReady(uint8_t ready) { return m_net && m_net->SetReady(ready); }
bool CNetGamePort::SetMemberMode(int32_t status) { return m_net && m_net->SetMemberMode(status); }
bool CNetGamePort::SendEquipment(const UnitKey* machine, const WeaponKey* equipment) {
    return m_net && m_net->SendEquipment(machine, equipment);
}
bool CNetGamePort::SendChat(int32_t mode, int32_t group, const char* text) {
    return m_net && m_net->SendChat(mode, group, text);
}
