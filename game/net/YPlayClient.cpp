/*
 * Drives a player's connection to a host. EnumSession starts a search, Pump collects the answers
 * through AddHost, and JoinSession connects to one of them and, where enabled, joins voice chat
 * over the same transport. Afterwards Pump passes arriving messages to Receive, which updates the
 * shared session record and then calls the handler. Init has to succeed before any of this, and a
 * failed join goes through Restart, which empties the host list.
 */
#include "game/net/YPlayClient.h"

#include <cstring>

#include "engine/core/DebugLog.h"
#include "game/net/EngineMessages.h"
#include "game/net/NetPeer.h"
#include "game/net/ResultTexts.h"
#include "game/net/YPVoiceClient.h"
#include "game/net/YPlaySession.h"
#include "platform/encoding/Encoding.h"

using platform::net::JoinResult;
using platform::net::NetEvent;

CYPlayClient::CYPlayClient(TransportFactory transports) : m_transports(std::move(transports)) {}

CYPlayClient::~CYPlayClient() { Release(); }

bool CYPlayClient::Init(CYPlaySession* session, bool remote, CNetPeer* handler) {
    if (session == nullptr) return false;
    m_session = session;
    m_handler = handler;
    m_remote = remote;
    m_session->SetLocalRole(remote ? CYPlaySession::kClient : CYPlaySession::kHostAndPlayer);
    m_hosts.clear();
    m_joined = false;
    // An empty factory gives no transport, and Init then fails. The session and handler are
    // already stored at that point.
    m_transport = m_transports ? m_transports() : nullptr;
    if (!m_transport) {
        DebugPrint("YPLAYCLIENT_Init: no transport");
        return false;
    }
    return true;
}

// The session, the handler, the role and the results of the last join are kept. Restart depends on
// the first three, and GetLastJoinText on the last.
void CYPlayClient::Release() {
    // The voice client's uplink holds a plain pointer to the transport, so it must be gone before
    // the transport is destroyed.
    m_voice.reset();  // leaves voice chat first
    if (m_transport) m_transport->Close();
    m_transport.reset();
    ClearHostList();
    m_joinedSession = HostListEntry{};
    m_joined = false;
}

bool CYPlayClient::EnumSession(const char* hostName, int32_t port) {
    if (!m_transport || m_session == nullptr) return false;
    CancelEnum();
    const bool named = hostName != nullptr && hostName[0] != '\0';
    std::string host;
    if (named) host = platform::net::CleanName(hostName, std::strlen(hostName));
    // Both -1 and 70000 select the default port, since neither fits into 16 bits; 0 is passed on
    // as it is.
    const uint16_t searchPort = port < 0 || port > 65535 ? platform::net::kDefaultPort : static_cast<uint16_t>(port);
    return m_transport->Search(m_session->GetApplication(), host, searchPort);
}

bool CYPlayClient::CancelEnum() {
    if (m_transport) m_transport->CancelSearch();
    return true;
}

// The entries are held by pointer, so the address returned stays valid while the list grows, until
// the list is cleared.
const HostListEntry* CYPlayClient::GetHost(int32_t index) const {
    if (index < 0 || index >= GetHostCount()) return nullptr;
    return m_hosts[static_cast<size_t>(index)].get();
}

bool CYPlayClient::ClearHostList() {
    if (m_session != nullptr) m_session->Lock();
    m_hosts.clear();
    if (m_session != nullptr) m_session->Unlock();
    return true;
}

bool CYPlayClient::JoinSession(int32_t index, const char* playerName) {
    if (!m_transport || m_session == nullptr) return false;
    const HostListEntry* entry = GetHost(index);
    if (entry == nullptr) {
        DebugPrint("DXPLAYCLIENT_JoinSession nSession エラー");
        return false;
    }
    // A copy, because the list may be cleared while the session is still running. GetJoinedSession
    // shows it only once m_joined is set.
    m_joinedSession = *entry;
    // The lists of an earlier session go: ids may repeat in another session.
    m_session->ClearPlayers();
    m_session->ClearChat();
    platform::net::JoinRequest request;
    request.application = m_session->GetApplication();
    request.instance = entry->instance;
    request.address = entry->address;
    request.port = entry->port;
    request.name = platform::net::CleanName(playerName ? playerName : "", playerName ? std::strlen(playerName) : 0);
    platform::net::JoinAnswer answer;
    // Otherwise GetLastJoinText would report the voice failure of an earlier attempt.
    m_lastVoiceResult = 0;
    m_lastJoin = m_transport->Join(request, answer);
    if (m_lastJoin != JoinResult::Joined) {
        DebugPrint("セッションに参加することができませんでした。");
        DebugPrint("%s", platform::Cp932ToUtf8(JoinResultText(m_lastJoin)).c_str());
        Restart();
        return false;
    }
    // When voice fails, m_lastJoin still says Joined. The false result and m_lastVoiceResult are
    // what tell the caller about it.
    if (m_session->IsVoiceEnabled() && !JoinVoice()) {
        Restart();
        return false;
    }
    m_joined = true;
    return true;
}

// If no new transport can be made, m_transport stays null, and later searches and joins return
// false.
void CYPlayClient::Restart() {
    CYPlaySession* session = m_session;
    CNetPeer* handler = m_handler;
    Release();
    Init(session, m_remote, handler);
}

bool CYPlayClient::JoinVoice() {
    if (!m_voice) m_voice = std::make_unique<CYPVoiceClient>();
    platform::net::Transport* transport = m_transport.get();
    const auto uplink = [transport](const uint8_t* data, size_t size) {
        // Player 0 stands for the host when a client sends.
        return transport->Send(0, data, size, platform::net::Channel::Voice);
    };
    if (m_voice->Init(uplink, m_voiceOptions.devices) && m_voice->JoinSession()) return true;
    // Has to be read now, as the Restart that follows in JoinSession destroys the voice client.
    m_lastVoiceResult = m_voice->GetLastResult();
    return false;
}

const char* CYPlayClient::GetLastJoinText() const {
    return m_lastVoiceResult != 0 ? DXPVOICE_ErrorText(m_lastVoiceResult) : JoinResultText(m_lastJoin);
}

// The text is not added to the local chat list here; Receive does that when a chat message arrives
// from the host.
bool CYPlayClient::SendChat(int32_t mode, int32_t group, const char* text) {
    const std::vector<uint8_t> bytes = EncodeChatRequestMsg(mode, group, text);
    if (m_transport) m_transport->Send(0, bytes.data(), bytes.size(), platform::net::Channel::Reliable);
    return true;
}

bool CYPlayClient::Send(const void* data, size_t size) {
    if (data == nullptr || !m_transport) return false;
    // The channel follows from the message's own bytes. The transport's answer is not passed on,
    // so true means only that the message was handed over.
    m_transport->Send(0, data, size, ChannelOf(data, size));
    return true;
}

bool CYPlayClient::ChangeVoiceTarget(int32_t count, const uint32_t* ids) {
    if (m_session == nullptr || !m_session->IsVoiceEnabled() || !m_voice) return false;
    return m_voice->ChangeTarget(count, ids);
}

// A session that answers again is recognised by its instance and refreshed in place, even when the
// list is full, so its index does not change.
void CYPlayClient::AddHost(const platform::net::SessionFound& found) {
    m_session->Lock();
    int32_t index = 0;
    while (index < GetHostCount() && !(m_hosts[static_cast<size_t>(index)]->instance == found.instance)) ++index;
    if (index == GetHostCount()) {
        // With 70 sessions listed, a new one from the open search is turned away, while one from
        // the named host is taken until there are 128.
        if (GetHostCount() >= (found.fromNamedHost ? 2 : 1) * kHostListLimit) {
            m_session->Unlock();
            return;
        }
        m_hosts.push_back(std::make_unique<HostListEntry>());
    }
    HostListEntry& entry = *m_hosts[static_cast<size_t>(index)];
    entry.instance = found.instance;
    entry.address = found.address;
    entry.port = found.port;
    entry.maxPlayers = found.maxPlayers;
    entry.currentPlayers = found.currentPlayers;
    const std::string name = found.name.empty() ? std::string("Untitled") : found.name;
    CopyNetText(entry.name, sizeof entry.name, name.data(), name.size());
    entry.appData = found.appData;
    m_session->Unlock();
    // The handler runs after the lock is released and gets a pointer into the list, not a copy.
    if (m_handler != nullptr) {
        const NetHostFoundMessage message{index, &entry};
        m_handler->OnMessage(kNetMsgEnumHostsResponse, &message);
    }
}

void CYPlayClient::Receive(const NetEvent& event) {
    const uint8_t* data = event.data.data();
    const size_t size = event.data.size();
    if (event.channel == platform::net::Channel::Voice) {
        // Voice ends here, and the handler does not see it.
        if (m_voice) m_voice->Receive(data, size);
        return;
    }
    uint32_t departed = 0;
    // Data that is no engine message yields 0 and changes nothing in the record, but still reaches
    // the handler below.
    switch (EngineTypeOf(data, size).value_or(0)) {
    case kCreatePlayerMsg:
        if (const auto message = DecodeCreatePlayerMsg(data, size)) m_session->AddPlayer(message->id, message->name);
        break;
    case kDestroyPlayerMsg:
        // A damaged message gives 0, which further down means that nobody leaves.
        departed = DecodeIdMsg(kDestroyPlayerMsg, data, size).value_or(0);
        // This machine's own record stays as long as it is in the session.
        if (m_session->GetPlayerList()->local != nullptr && departed == m_session->GetPlayerList()->local->id) departed = 0;
        break;
    case kPlayerIdMsg:
        if (const auto id = DecodeIdMsg(kPlayerIdMsg, data, size)) m_session->SetLocalPlayer(*id);
        break;
    case kChatMsg:
        if (const auto message = DecodeChatMsg(data, size)) m_session->AddChat(message->sender, message->text);
        break;
    default:
        break;
    }
    if (m_handler != nullptr) {
        // The sender is looked up after the switch, so a player added by this very message is
        // already found. The data pointer refers to the event and is good only during the call.
        const NetReceiveMessage message{event.player, m_session->FindPlayer(event.player), data, size};
        m_handler->OnMessage(kNetMsgReceive, &message);
    }
    // The handler still found the departing player; now the record goes.
    if (departed != 0) m_session->RemovePlayer(departed);
}

void CYPlayClient::Pump() {
    NetEvent event;
    // The count keeps a steady stream of arrivals from holding the loop forever. The transport is
    // tested in each round because a handler may release this client.
    for (size_t n = 0; n < platform::net::kInboxLimit && m_transport && m_transport->Poll(event); ++n) {
        switch (event.kind) {
        case NetEvent::Kind::SessionFound:
            AddHost(event.session);
            break;
        case NetEvent::Kind::Received:
            Receive(event);
            break;
        case NetEvent::Kind::Terminated:
            // Cleared first, so a handler that asks IsJoined already gets false.
            m_joined = false;
            if (m_handler != nullptr) {
                const NetTerminateMessage message{event.reason};
                m_handler->OnMessage(kNetMsgTerminateSession, &message);
            }
            break;
        default:
            break;
        }
    }
    // Comes after the arrivals, so voice received in this pump can be played in the same update.
    if (m_voice) m_voice->Update();
}
