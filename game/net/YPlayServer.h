#pragma once
// The host side of a session: hosts it, keeps every machine's player list in step with the
// engine messages (a newcomer learns the host's player, the others, itself, then its id),
// sends game messages to one player or to all, passes chat lines on, and hands every arrival
// to the game's handler after its own bookkeeping. Runs on the application thread (Pump).
// A session's password goes to the transport, which keeps only a key drawn from it to check
// each joiner's answer to a fresh challenge; it is never sent, answered to searches or logged.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/net/SessionTransport.h"
#include "game/net/VoiceOptions.h"

class CNetPeer;
class CYPlaySession;
class CYPVoiceClient;
class CYPVoiceServer;
struct HostSettings;
struct SessionPlayer;

class CYPlayServer {
public:
    explicit CYPlayServer(TransportFactory transports = NetworkTransports());
    virtual ~CYPlayServer();
    CYPlayServer(const CYPlayServer&) = delete;
    CYPlayServer& operator=(const CYPlayServer&) = delete;

    bool Init(CYPlaySession* session, CNetPeer* handler);
    // Hosts the session; with the session's voice switch on, the voice server starts too, and
    // the host's own voice client joins it when the host plays. On failure (voice's included)
    // everything is released (Init again before a retry).
    bool CreateSession(const HostSettings* settings);
    // The voice layer's code of the last voice failure (0: none), for DXPVOICE_ErrorText.
    int32_t GetLastVoiceResult() const { return m_lastVoiceResult; }
    void SetVoiceOptions(VoiceOptions options) { m_voiceOptions = std::move(options); }
    // Ends the hosted session (every player is told) and releases everything.
    bool ReleseSession();
    void Release();

    // A game message to one player, or to every player with 0.
    bool Send(uint32_t to, const void* data, size_t size);
    // A chat line to every player, then into this machine's own chat list.
    bool BroadcastChat(uint32_t sender, const char* text);
    bool SendChatTo(uint32_t sender, uint32_t to, const char* text);
    void SendCreatePlayerMsg(const SessionPlayer* player, uint32_t to);
    void SendPlayerList(uint32_t newcomer);
    void SendPlayerId(uint32_t id);
    void SendDestroyPlayerMsg(const SessionPlayer* player);
    bool ChangeVoiceTarget(int32_t count, const uint32_t* ids);
    // Turns a player out of the session; its departure follows as for any player who leaves.
    void DisconnectPlayer(uint32_t id);

    // The host's own player id (the sender of its chat lines).
    uint32_t GetServerPlayerId() const { return m_serverPlayer; }
    // The port the session listens on.
    uint16_t GetPort() const;
    bool IsHosting() const { return m_hosting; }

    void Pump();

private:
    void OnPlayerCreated(const platform::net::NetEvent& event);
    void OnPlayerDestroyed(const platform::net::NetEvent& event);
    void SendEngine(uint32_t to, const std::vector<uint8_t>& bytes);
    bool SendBytes(uint32_t to, const void* data, size_t size, platform::net::Channel channel);
    bool StartVoice();
    void ReleaseVoice();

    TransportFactory m_transports;
    std::unique_ptr<platform::net::Transport> m_transport;
    CYPlaySession* m_session = nullptr;
    CNetPeer* m_handler = nullptr;
    uint32_t m_serverPlayer = 0;
    bool m_hosting = false;
    VoiceOptions m_voiceOptions;
    std::unique_ptr<CYPVoiceServer> m_voiceServer;
    std::unique_ptr<CYPVoiceClient> m_localVoice;
    int32_t m_lastVoiceResult = 0;
};
