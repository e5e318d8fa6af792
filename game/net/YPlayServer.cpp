/*
 * Hosts a session and keeps every client's player list in step with the host's own. CreateSession
 * opens the transport, enters the host's player and, where enabled, starts the voice server with a
 * local voice client. Pump then turns the transport's events into record changes, messages to the
 * players and calls of the handler. Init has to come before CreateSession, and again after
 * Release, since that drops the transport. Sending to player 0 addresses all listed players but
 * the host's own.
 */
#include "game/net/YPlayServer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/DebugLog.h"
#include "game/net/EngineMessages.h"
#include "game/net/HostSettings.h"
#include "game/net/NetPeer.h"
#include "game/net/YPVoiceClient.h"
#include "game/net/YPVoiceServer.h"
#include "game/net/SessionPlayer.h"
#include "game/net/YPlaySession.h"

using platform::net::NetEvent;

namespace {

// The fields have a fixed size and may be filled to the last byte without a terminator. "abc" in a
// field of 8 gives 3, while 8 characters without a zero give 8.
size_t FieldLength(const char* field, size_t size) {
    const void* end = std::memchr(field, '\0', size);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - field) : size;
}

}  // namespace

CYPlayServer::CYPlayServer(TransportFactory transports) : m_transports(std::move(transports)) {}

CYPlayServer::~CYPlayServer() { Release(); }

bool CYPlayServer::Init(CYPlaySession* session, CNetPeer* handler) {
    if (session == nullptr) return false;
    m_session = session;
    m_handler = handler;
    m_transport = m_transports ? m_transports() : nullptr;
    if (!m_transport) {
        DebugPrint("CYPlayServer::Init: no transport");
        return false;
    }
    return true;
}

bool CYPlayServer::CreateSession(const HostSettings* settings) {
    // A session that is already running refuses a second one; it has to be released first.
    if (!m_transport || m_session == nullptr || settings == nullptr || m_hosting) return false;
    // Must be set before StartVoice, which reads the role to decide whether the host needs a voice
    // client.
    m_session->SetLocalRole(settings->hostPlays ? CYPlaySession::kHostAndPlayer : CYPlaySession::kHostOnly);
    // The lists of an earlier session go: a new session begins empty.
    m_session->ClearPlayers();
    m_session->ClearChat();
    platform::net::HostOptions options;
    options.application = m_session->GetApplication();
    options.port = settings->port;
    options.name.assign(settings->sessionName, FieldLength(settings->sessionName, sizeof settings->sessionName));
    options.maxPlayers = settings->maxPlayers;
    options.hostPlays = settings->hostPlays != 0;
    options.hasPassword = settings->passwordFlag != 0;
    if (options.hasPassword) options.password.assign(settings->password, FieldLength(settings->password, sizeof settings->password));
    if (settings->appData != nullptr) {
        const uint8_t* data = static_cast<const uint8_t*>(settings->appData);
        // Longer application data is cut at kAppDataLimit, not refused.
        options.appData.assign(data, data + std::min<size_t>(settings->appDataSize, platform::net::kAppDataLimit));
    }
    platform::net::PlayerId hostPlayer = 0;
    if (!m_transport->Host(options, hostPlayer)) {
        DebugPrint("DXPLAYSERVER_CreateSession Host エラー");
        // This gives up the transport as well, so another attempt needs Init first.
        Release();
        return false;
    }
    m_serverPlayer = hostPlayer;
    m_hosting = true;
    if (settings->hostPlays) {
        const std::string name = platform::net::CleanName(settings->hostName, sizeof settings->hostName);
        // The host's player is entered directly under the id the transport assigned. Being the
        // local player also shields it in OnPlayerDestroyed.
        m_session->AddPlayer(m_serverPlayer, name.c_str());
        m_session->SetLocalPlayer(m_serverPlayer);
    }
    m_lastVoiceResult = 0;
    if (m_session->IsVoiceEnabled() && !StartVoice()) {
        // A voice failure takes the whole session down. As m_hosting is already set, Release also
        // empties the player and chat lists.
        Release();
        return false;
    }
    return true;
}

bool CYPlayServer::StartVoice() {
    if (!m_voiceServer) m_voiceServer = std::make_unique<CYPVoiceServer>();
    if (!m_voiceServer->Init(m_transport.get(), m_session, m_voiceOptions.clockMs) || !m_voiceServer->CreateSession()) {
        m_lastVoiceResult = kVoiceNotHosting;
        return false;
    }
    // A host that does not play only forwards voice and needs neither microphone nor loudspeaker.
    if (m_session->GetLocalRole() != CYPlaySession::kHostAndPlayer) return true;
    if (!m_localVoice) m_localVoice = std::make_unique<CYPVoiceClient>();
    CYPVoiceServer* server = m_voiceServer.get();
    const uint32_t self = m_serverPlayer;
    // The host's own speech goes straight into the voice server under the host's id, without
    // touching the transport. The server pointer is plain, so the server must outlive this client.
    const auto uplink = [server, self](const uint8_t* data, size_t size) {
        server->Receive(self, data, size);
        return true;
    };
    if (!m_localVoice->Init(uplink, m_voiceOptions.devices) || !m_localVoice->JoinSession()) {
        m_lastVoiceResult = m_localVoice->GetLastResult();
        return false;
    }
    // Done after the join, so the server never delivers to a client that failed to start.
    m_voiceServer->SetLocalClient(self, m_localVoice.get());
    return true;
}

void CYPlayServer::ReleaseVoice() {
    // The client has to go before the server, because its uplink calls into the server.
    m_localVoice.reset();   // leaves voice chat
    m_voiceServer.reset();  // stops the voice session
}

bool CYPlayServer::ReleseSession() {
    if (!m_transport) return false;
    ReleaseVoice();
    m_transport->Close();
    Release();
    return true;
}

void CYPlayServer::Release() {
    // The voice server sends through this transport by a plain pointer and so must be gone before
    // it is closed and destroyed.
    ReleaseVoice();
    if (m_transport) m_transport->Close();
    m_transport.reset();
    // The lists belong to the shared session, so a server that was not hosting leaves them alone.
    if (m_hosting && m_session != nullptr) {
        m_session->ClearPlayers();
        m_session->ClearChat();
    }
    m_hosting = false;
    m_serverPlayer = 0;
}

uint16_t CYPlayServer::GetPort() const { return m_transport ? m_transport->GetPort() : 0; }

bool CYPlayServer::Send(uint32_t to, const void* data, size_t size) {
    if (data == nullptr || !m_transport) return false;
    // With 0 as receiver this succeeds even if single players could not be reached, because
    // SendBytes does not collect their results.
    if (!SendBytes(to, data, size, ChannelOf(data, size))) {
        DebugPrint("DXPlayServer Send Error!!");
        return false;
    }
    return true;
}

void CYPlayServer::SendEngine(uint32_t to, const std::vector<uint8_t>& bytes) {
    if (m_transport) SendBytes(to, bytes.data(), bytes.size(), platform::net::Channel::Reliable);
}

// Uses the transport without a test, so callers must have made sure that there is one.
bool CYPlayServer::SendBytes(uint32_t to, const void* data, size_t size, platform::net::Channel channel) {
    if (to != 0) return m_transport->Send(to, data, size, channel);
    // "Every player" is every player the session lists: one the transport has let in but whose
    // arrival has not been run yet hears nothing before its own player list.
    if (m_session == nullptr) return false;
    // Keeps the list locked until the function returns, so no record disappears during the walk.
    SessionGuard guard(*m_session);
    for (const SessionPlayer* p = m_session->GetPlayerList()->first; p != nullptr; p = p->next) {
        if (p->id != m_serverPlayer) m_transport->Send(p->id, data, size, channel);
    }
    return true;
}

bool CYPlayServer::BroadcastChat(uint32_t sender, const char* text) {
    SendEngine(0, EncodeChatMsg(sender, text));
    // The broadcast leaves out the host's own player, so the line is entered here for the host.
    // The false returned says nothing about delivery.
    if (m_session != nullptr) m_session->AddChat(sender, text);
    return false;
}

bool CYPlayServer::SendChatTo(uint32_t sender, uint32_t to, const char* text) {
    // A private line goes to its receiver only and is not entered in the host's chat list.
    if (to != 0) SendEngine(to, EncodeChatMsg(sender, text));
    return false;
}

void CYPlayServer::SendCreatePlayerMsg(const SessionPlayer* player, uint32_t to) {
    if (player != nullptr) SendEngine(to, EncodeCreatePlayerMsg(player->id, player->name));
}

// The host's own player comes first, then the others. The newcomer is left out because
// OnPlayerCreated announces it to everybody, itself included, right afterwards.
void CYPlayServer::SendPlayerList(uint32_t newcomer) {
    if (m_session == nullptr) return;
    m_session->Lock();
    SessionPlayerList* list = m_session->GetPlayerList();
    if (list->local != nullptr) SendCreatePlayerMsg(list->local, newcomer);
    for (SessionPlayer* player = list->first; player != nullptr; player = player->next) {
        if (player != list->local && player->id != newcomer) SendCreatePlayerMsg(player, newcomer);
    }
    m_session->Unlock();
}

void CYPlayServer::SendPlayerId(uint32_t id) { SendEngine(id, EncodePlayerIdMsg(id)); }

void CYPlayServer::SendDestroyPlayerMsg(const SessionPlayer* player) {
    if (player != nullptr) SendEngine(0, EncodeDestroyPlayerMsg(player->id));
}

bool CYPlayServer::ChangeVoiceTarget(int32_t count, const uint32_t* ids) {
    if (m_session == nullptr || !m_session->IsVoiceEnabled() || !m_localVoice) return false;
    return m_localVoice->ChangeTarget(count, ids);
}

void CYPlayServer::DisconnectPlayer(uint32_t id) {
    // Only the connection is cut here. The record goes when the transport reports the departure
    // and OnPlayerDestroyed runs.
    if (m_transport && id != 0 && id != m_serverPlayer) m_transport->Disconnect(id);
}

void CYPlayServer::OnPlayerCreated(const NetEvent& event) {
    SessionPlayer* player = m_session->AddPlayer(event.player, event.name.c_str());
    if (player == nullptr) {
        // The list is full: the player is turned away before anyone hears of it.
        m_transport->Disconnect(event.player);
        return;
    }
    // The order matters to the newcomer: it must have its own record before it learns which id is
    // its own. With host 1 and player 2 present, newcomer 3 is sent players 1, 2 and 3 and then
    // its id, while player 2 is sent only player 3.
    SendPlayerList(event.player);
    SendCreatePlayerMsg(player, 0);
    SendPlayerId(event.player);
    if (m_handler != nullptr) {
        const NetPlayerMessage message{event.player, player, event.reason, event.address.c_str()};
        m_handler->OnMessage(kNetMsgCreatePlayer, &message);
    }
}

void CYPlayServer::OnPlayerDestroyed(const NetEvent& event) {
    SessionPlayer* player = m_session->FindPlayer(event.player);
    // A player turned away from a full list has no record, so nobody is told of its leaving. The
    // host's own player is never removed this way.
    if (player == nullptr || player == m_session->GetPlayerList()->local) return;
    // Sent while the record is still listed, since the message is built from it.
    SendDestroyPlayerMsg(player);
    if (m_handler != nullptr) {
        const NetPlayerMessage message{event.player, player, event.reason};
        m_handler->OnMessage(kNetMsgDestroyPlayer, &message);
    }
    // The handler still found the departing player; now the record goes.
    m_session->RemovePlayer(event.player);
}

void CYPlayServer::Pump() {
    NetEvent event;
    // The transport is tested in each round because a handler may release the server, and the
    // count bounds the work of one call.
    for (size_t n = 0; n < platform::net::kInboxLimit && m_transport && m_transport->Poll(event); ++n) {
        switch (event.kind) {
        case NetEvent::Kind::PlayerCreated:
            OnPlayerCreated(event);
            break;
        case NetEvent::Kind::PlayerDestroyed:
            OnPlayerDestroyed(event);
            break;
        case NetEvent::Kind::Received: {
            if (event.channel == platform::net::Channel::Voice) {
                // The talker is identified by the connection it came from, not by anything inside
                // the packet.
                if (m_voiceServer) m_voiceServer->Receive(event.player, event.data.data(), event.data.size());
                break;
            }
            SessionPlayer* sender = m_session->FindPlayer(event.player);
            // Messages from someone without a record, such as a player turned away or already
            // removed, do not reach the handler.
            if (sender != nullptr && m_handler != nullptr) {
                const NetReceiveMessage message{event.player, sender, event.data.data(), event.data.size()};
                m_handler->OnMessage(kNetMsgReceive, &message);
            }
            break;
        }
        default:
            break;
        }
    }
    // The host's client plays and records after the events, so voice forwarded to it in this pump
    // can be heard at once.
    if (m_localVoice) m_localVoice->Update();
}
