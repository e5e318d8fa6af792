/*
 * Forwards voice packets between the players of a session. Receive checks the sender against the
 * session's list, Admit holds each talker to the packet rate, and Deliver hands the rewritten
 * packet to the transport or straight to the host's own client. Init must come before
 * CreateSession, and nothing is forwarded until the latter has been called. The transport, session
 * and local client are borrowed pointers that have to stay valid until Release.
 */
#include "game/net/YPVoiceServer.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "engine/core/DebugLog.h"
#include "game/net/VoicePackets.h"
#include "game/net/YPVoiceClient.h"
#include "game/net/YPlaySession.h"

CYPVoiceServer::~CYPVoiceServer() { Release(); }

bool CYPVoiceServer::Init(platform::net::Transport* transport, CYPlaySession* session, Clock clock) {
    // This also forgets the local client, so SetLocalClient has to be called after Init.
    Release();
    if (transport == nullptr || session == nullptr) {
        DebugPrint("CYPVoiceServer::Init Initialize エラー");
        return false;
    }
    m_transport = transport;
    m_session = session;
    // The steady clock does not jump when the system time is set, so the refill in Admit stays
    // even.
    m_clock = clock ? std::move(clock) : Clock([] {
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    });
    m_initialised = true;
    return true;
}

bool CYPVoiceServer::CreateSession() {
    if (!m_initialised) return false;
    m_pace.clear();
    m_started = true;
    return true;
}

bool CYPVoiceServer::ReleaseSession() {
    if (!m_started) {
        DebugPrint("CYPVoiceServer::ReleaseSession StopSession エラー");
        return false;
    }
    m_started = false;
    m_pace.clear();
    return true;
}

void CYPVoiceServer::Release() {
    if (m_started) ReleaseSession();
    m_transport = nullptr;
    m_session = nullptr;
    m_localClient = nullptr;
    m_localPlayer = 0;
    m_initialised = false;
}

void CYPVoiceServer::SetLocalClient(uint32_t player, CYPVoiceClient* client) {
    m_localPlayer = client != nullptr ? player : 0;
    m_localClient = client;
}

// A token bucket per talker: each packet costs one token, and 60 come back per second. A new
// talker may send 50 packets at once; 100 ms later 6 more pass.
bool CYPVoiceServer::Admit(uint32_t talker) {
    // Talkers who left no longer count towards the table's size.
    if (m_pace.size() > static_cast<size_t>(CYPlaySession::kPlayerLimit)) {
        std::erase_if(m_pace, [this](const auto& entry) { return m_session->FindPlayer(entry.first) == nullptr; });
    }
    const uint64_t now = m_clock();
    const auto [found, added] = m_pace.try_emplace(talker);
    Pace& pace = found->second;
    if (added) pace.last = now;
    // The difference is unsigned, so a clock that went back would otherwise yield a huge refill.
    if (now > pace.last) {
        pace.tokens = std::min<double>(kBurst, pace.tokens + static_cast<double>(now - pace.last) * kPacketsPerSecond / 1000.0);
    }
    pace.last = std::max(pace.last, now);
    if (pace.tokens < 1.0) return false;
    pace.tokens -= 1.0;
    return true;
}

void CYPVoiceServer::Deliver(uint32_t to, const std::vector<uint8_t>& bytes) {
    if (to == m_localPlayer && m_localClient != nullptr) {
        m_localClient->Receive(bytes.data(), bytes.size());
    } else {
        m_transport->Send(to, bytes.data(), bytes.size(), platform::net::Channel::Voice);
    }
}

void CYPVoiceServer::Receive(uint32_t from, const uint8_t* data, size_t size) {
    if (!m_started || from == 0 || m_session->FindPlayer(from) == nullptr) return;
    std::optional<VoicePacket> packet = DecodeVoicePacket(data, size);
    // Admit stands last, so a packet that cannot be decoded or is of the wrong kind costs the
    // sender no token.
    if (!packet || packet->kind != VoicePacketKind::FromTalker || !Admit(from)) return;
    const bool everyone = std::find(packet->targets.begin(), packet->targets.end(), 0u) != packet->targets.end();
    // Receivers are gathered under the lock and served after it is released. Because only listed
    // players are looked at, a target id the session does not know is ignored, and one named twice
    // gets the packet once.
    std::set<uint32_t> receivers;
    m_session->Lock();
    for (const SessionPlayer* player = m_session->GetPlayerList()->first; player != nullptr; player = player->next) {
        const bool named = std::find(packet->targets.begin(), packet->targets.end(), player->id) != packet->targets.end();
        if (player->id != from && (everyone || named)) receivers.insert(player->id);
    }
    m_session->Unlock();
    if (receivers.empty()) return;
    packet->kind = VoicePacketKind::Forwarded;
    packet->talker = from;  // never what the packet claimed
    packet->targets.clear();
    // The forwarded packet is the same for each receiver, so it is coded once.
    const std::vector<uint8_t> bytes = EncodeVoicePacket(*packet);
    for (uint32_t to : receivers) Deliver(to, bytes);
}
