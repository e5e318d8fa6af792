#pragma once
// The client side of a session: searches for hosts of this game (on the local network or at
// a named host), keeps the sessions found, joins one, sends to the host, and turns what
// arrives into changes of the shared session record before the game's handler sees it. All
// of it runs on the application thread: Pump takes the transport's arrivals.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/net/SessionTransport.h"
#include "game/net/VoiceOptions.h"

class CNetPeer;
class CYPlaySession;
class CYPVoiceClient;

struct HostListEntry {
    platform::net::Guid instance;  // the key of the list
    std::string address;           // where the host answered
    uint16_t port = 0;
    int32_t maxPlayers = 0;
    int32_t currentPlayers = 0;
    char name[128] = {};  // "Untitled" when the session has none
    std::vector<uint8_t> appData;
};

// The sessions found, in the order they first answered.
using HostList = std::vector<std::unique_ptr<HostListEntry>>;

class CYPlayClient {
public:
    // Sessions listed from answers: kHostListLimit from anywhere, and as many again of the host
    // a search names, so that a flood of sessions on the local network keeps no named host off.
    static constexpr int32_t kHostListLimit = 64;

    explicit CYPlayClient(TransportFactory transports = NetworkTransports());
    virtual ~CYPlayClient();
    CYPlayClient(const CYPlayClient&) = delete;
    CYPlayClient& operator=(const CYPlayClient&) = delete;

    // remote: a client joining over the network (LocalRole 2), else the host's own (0).
    bool Init(CYPlaySession* session, bool remote, CNetPeer* handler);
    void Release();

    // Searches the named host at port (2309 when negative), or the local network when the
    // name is null or empty. A running search is stopped; the list is kept.
    bool EnumSession(const char* hostName, int32_t port);
    bool CancelEnum();
    const HostList& GetHostList() const { return m_hosts; }
    int32_t GetHostCount() const { return static_cast<int32_t>(m_hosts.size()); }
    const HostListEntry* GetHost(int32_t index) const;
    const HostListEntry* GetJoinedSession() const { return m_joined ? &m_joinedSession : nullptr; }
    bool ClearHostList();

    // Joins the listed session at index, blocking at most five seconds; with the session's
    // voice switch on, voice chat joins too, and its failure fails the join. A failed join
    // leaves the client initialised again and ready to search and join anew.
    bool JoinSession(int32_t index, const char* playerName);
    platform::net::JoinResult GetLastJoinResult() const { return m_lastJoin; }
    // What became of the last join, in words (CP932): the voice failure when voice failed it.
    const char* GetLastJoinText() const;
    void SetVoiceOptions(VoiceOptions options) { m_voiceOptions = std::move(options); }
    bool IsJoined() const { return m_joined; }

    bool SendChat(int32_t mode, int32_t group, const char* text);
    // One game message to the host.
    bool Send(const void* data, size_t size);
    bool ChangeVoiceTarget(int32_t count, const uint32_t* ids);

    // Runs what has arrived: the session's bookkeeping, then the handler, in arrival order.
    void Pump();

private:
    void AddHost(const platform::net::SessionFound& found);
    bool JoinVoice();
    // After a failed join: released and initialised again.
    void Restart();
    void Receive(const platform::net::NetEvent& event);

    TransportFactory m_transports;
    std::unique_ptr<platform::net::Transport> m_transport;
    CYPlaySession* m_session = nullptr;
    CNetPeer* m_handler = nullptr;
    bool m_remote = true;
    HostList m_hosts;
    HostListEntry m_joinedSession;
    bool m_joined = false;
    platform::net::JoinResult m_lastJoin = platform::net::JoinResult::Failed;
    VoiceOptions m_voiceOptions;
    std::unique_ptr<CYPVoiceClient> m_voice;
    int32_t m_lastVoiceResult = 0;
};
