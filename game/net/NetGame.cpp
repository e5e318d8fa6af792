/*
 * Owns the session record and the peers of the current role, and turns each call from the menus or
 * the game flow into a call on whichever peer exists. The peers get the addresses of the menu and
 * battle links rather than their values, so attaching or detaching here reaches them at once.
 * SetRole needs OpenSession first, because the peers are built on the session pointer. Hosting and
 * joining both decode the session's application data and copy it to the menus' settings.
 */
#include "game/net/NetGame.h"

#include "game/battle/BattleScene.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/MessageLog.h"
#include "game/net/HostSettings.h"
#include "game/net/NetClient.h"
#include "game/net/NetMenuLink.h"
#include "game/net/NetServer.h"
#include "game/net/SessionAppData.h"
#include "game/net/YPlaySession.h"

namespace {

// The menus' record of the session, from a session's application data.
void StoreSettings(CNetMenuLink* menu, const SessionAppData& data) {
    // Hosting and joining may run with no menus attached; the settings then stay only in the
    // manager's own session data.
    if (menu == nullptr) return;
    SessionSettings settings{};
    settings.mode = data.mode;
    settings.mission = data.mission;
    settings.value = data.value;
    settings.option = data.option;
    menu->SetSessionSettings(settings);
}

}  // namespace

CNetGame::CNetGame(TransportFactory transports) : m_transports(std::move(transports)) {}

// The links go first, so a peer being destroyed finds no menus or battle through them. The client
// may point at the host peer and both hold the raw session pointer, hence client, server, session.
CNetGame::~CNetGame() {
    Detach();
    m_client.reset();
    m_server.reset();
    m_session.reset();
}

bool CNetGame::OpenSession() {
    if (!m_session) {
        m_session = std::make_unique<CYPlaySession>();
        m_session->Init(m_lock);
    }
    // The list belongs to the session record, which is kept across calls, so this pointer stays
    // good until the manager is destroyed.
    m_players = m_session->GetPlayerList();
    m_menu = nullptr;
    m_battle = nullptr;
    return true;
}

bool CNetGame::AttachMenu(CNetMenuLink* menu) {
    m_menu = menu;
    m_battle = nullptr;
    return true;
}

void CNetGame::Detach() {
    m_menu = nullptr;
    m_battle = nullptr;
}

bool CNetGame::SetRole(int32_t role) {
    // The local client refers to the host peer: it goes first.
    m_client.reset();
    m_server.reset();
    m_role = role;
    switch (role) {
    case kNetRoleClient:
        CreateClient(true);
        break;
    case kNetRoleHostOnly:
        CreateServer();
        break;
    case kNetRoleHostAndPlayer:
        // The host peer must exist before the client, whose Init is given its pointer.
        CreateServer();
        CreateClient(false);
        break;
    default:
        break;
    }
    return true;
}

void CNetGame::CreateServer() {
    m_server = std::make_unique<CNetServer>(m_session.get(), &m_menu, &m_battle, m_transports);
    // A peer that fails to start is dropped, and the null pointer is what makes later operations
    // answer false.
    if (!m_server->Init()) m_server.reset();
}

void CNetGame::CreateClient(bool remote) {
    m_client = std::make_unique<CNetClient>(m_session.get(), &m_menu, &m_battle, m_transports);
    if (!m_client->Init(remote, m_server.get())) m_client.reset();
}

bool CNetGame::HostSession(const HostSettings* settings) {
    if (!m_server || settings == nullptr) return false;
    HostSettings own = *settings;
    // A negative port means none was named: -1 becomes m_port, which is 2309 unless SetPort
    // changed it. The change is made in a copy because the caller's settings are const.
    if (own.port < 0) own.port = m_port;
    if (!m_server->HostSession(&own)) return false;
    auto data = DecodeSessionAppData(static_cast<const uint8_t*>(settings->appData), settings->appDataSize);
    // Missing or unplayable data does not stop the hosting: the session data falls back to its
    // defaults and the menus keep the settings they had.
    if (data && !IsPlayable(*data)) data.reset();
    m_sessionData = data.value_or(SessionAppData{});
    if (m_menu != nullptr) {
        SessionPlayer* own = m_session->GetPlayerList()->local;
        m_menu->SetLocalPlayer(own);
        if (own != nullptr) m_menu->OnPlayerEnter(own);
        if (data) StoreSettings(m_menu, *data);
    }
    return true;
}

bool CNetGame::CloseSession() {
    // With both peers present the host peer decides, so role 2 ends the hosted session and never
    // gets to the list of found sessions.
    if (m_server) return m_server->CloseSession();
    if (m_client) return m_client->ClearSessionList();
    return false;
}

bool CNetGame::StartMission() { return m_server && m_server->SendMissionStart(); }

bool CNetGame::EnumSessions(const char* hostName) { return m_client && m_client->EnumSessions(hostName, m_port); }

const HostList* CNetGame::GetSessionList() const { return m_client ? m_client->GetSessionList() : nullptr; }

bool CNetGame::JoinSession(int32_t index, const char* playerName) {
    if (!m_client) return false;
    const HostList* list = m_client->GetSessionList();
    // The index comes from the menus and is checked against the list as it is now, before it is
    // used to subscript it.
    if (list == nullptr || index < 0 || index >= static_cast<int32_t>(list->size())) return false;
    const std::vector<uint8_t>& bytes = (*list)[static_cast<size_t>(index)]->appData;
    const auto data = DecodeSessionAppData(bytes.data(), bytes.size());
    if (!data || !IsPlayable(*data) || !m_client->JoinSession(index, playerName)) return false;
    // Stored only after the join was accepted, so a failed attempt leaves the data of the previous
    // session in place.
    m_sessionData = *data;
    StoreSettings(m_menu, *data);
    return true;
}

bool CNetGame::JoinSquad(int32_t squad, int32_t slot) { return m_client && m_client->SendJoinSquad(squad, slot); }

bool CNetGame::LeaveSquad(int32_t squad, int32_t slot) { return m_client && m_client->SendLeaveSquad(squad, slot); }

bool CNetGame::SetReady(uint8_t ready) { return m_client && m_client->SendReady(ready); }

bool CNetGame::SetMemberMode(int32_t status) { return m_client && m_client->SendMemberMode(status); }

bool CNetGame::SendEquipment(const UnitKey* machine, const WeaponKey* equipment) {
    return m_client && m_client->SendEquipment(machine, equipment);
}

// Both host roles route the line themselves under the host's player id, past the local client of
// role 2. The answer is true even when no peer took the line.
bool CNetGame::SendChat(int32_t mode, int32_t group, const char* text) {
    if (m_role == kNetRoleHostOnly || m_role == kNetRoleHostAndPlayer) {
        if (m_server) m_server->RouteChat(m_server->GetHostPlayerId(), mode, group, text);
    } else if (m_role == kNetRoleClient && m_client) {
        m_client->SendChat(mode, group, text);
    }
    return true;
}

bool CNetGame::DeliverChat() {
    if (!m_session) return true;
    // The lock is held until the line has been handed over, since newest points into the session's
    // own list.
    m_session->Lock();
    const ChatEntry* newest = m_session->GetChatList()->first;
    while (newest != nullptr && newest->next != nullptr) newest = newest->next;
    if (newest != nullptr && m_menu != nullptr) {
        m_menu->OnChat(newest);
    } else if (newest != nullptr && m_battle != nullptr && m_battle->GetConsole() != nullptr) {
        m_battle->GetConsole()->GetMessageLog()->AddLine(newest->text);
    }
    m_session->Unlock();
    return true;
}

bool CNetGame::SetVoiceTarget(int32_t mode, int32_t group) {
    switch (m_role) {
    case kNetRoleHostOnly:
    case kNetRoleHostAndPlayer: return m_server && m_server->SetVoiceTarget(mode, group);
    case kNetRoleClient: return m_client && m_client->SetVoiceTarget(mode, group);
    default: return true;
    }
}

bool CNetGame::Update(int32_t frame) {
    switch (m_role) {
    case kNetRoleClient:
        if (m_client) m_client->Update(frame);
        break;
    case kNetRoleHostOnly:
        if (m_server) m_server->Update(frame);
        break;
    case kNetRoleHostAndPlayer:
        // The local client runs first, so whatever it hands the host directly in this frame is
        // there before the host's own update.
        if (m_client) m_client->Update(frame);
        if (m_server) m_server->Update(frame);
        break;
    default:
        break;
    }
    return true;
}

bool CNetGame::AttachBattle(CBattleScene* scene) {
    // Dropping the menu link is what turns chat towards the battle, since the menus are tried
    // first. A null scene passes a null world on to both peers.
    m_menu = nullptr;
    m_battle = scene;
    CBattleWorld* world = scene ? scene->GetWorld() : nullptr;
    if (m_server) m_server->AttachBattle(world);
    if (m_client) m_client->AttachBattle(world);
    return true;
}

bool CNetGame::RunsBattle() const {
    if (m_battle == nullptr || m_battle->GetWorld() == nullptr) return false;
    // A client only needs its client peer; both host roles depend on the host peer, even if the
    // local client failed to start.
    return m_role == kNetRoleClient ? m_client != nullptr : m_server != nullptr;
}
