#include "game/menus/NetSessionPort.h"

#include "game/net/NetGame.h"

bool CNetGamePort::OpenSession() { return m_net != nullptr; }

bool CNetGamePort::AttachMenu(CNetMenuLink* menus) {
    if (!m_net) return false;
    m_net->AttachMenu(menus);
    return true;
}

bool CNetGamePort::SetRole(int32_t role) {
    if (m_net) m_net->SetMode(role);
    return true;
}

int32_t CNetGamePort::GetMode() const { return m_net ? m_net->GetMode() : kClient; }

bool CNetGamePort::HostSession(const HostSettings*) { return false; }
bool CNetGamePort::CloseSession() { return false; }
bool CNetGamePort::StartMission() { return false; }
bool CNetGamePort::EnumSessions(const char*) { return false; }
int32_t CNetGamePort::GetSessionCount() const { return -1; }
const HostListEntry* CNetGamePort::GetSession(int32_t) const { return nullptr; }
bool CNetGamePort::JoinSession(int32_t, const char*) { return false; }
bool CNetGamePort::JoinSquad(int32_t, int32_t) { return false; }
bool CNetGamePort::LeaveSquad(int32_t, int32_t) { return false; }
bool CNetGamePort::SetReady(uint8_t) { return false; }
bool CNetGamePort::SetMemberMode(int32_t) { return false; }
bool CNetGamePort::SendChat(int32_t, int32_t, const char*) { return false; }
