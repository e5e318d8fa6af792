#pragma once
// The host's voice server: every talker's packets come here and go on to the talker's targets.
// The host writes the talker's id into each packet it forwards (whatever the packet claimed),
// forwards only to players the session lists, never back to the talker, and passes at most
// kPacketsPerSecond packets a second of each talker (bursts up to kBurst); the rest are
// dropped. The host's own player, when it plays, is reached without the network through its
// local voice client. Runs on the application thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

#include "platform/net/Transport.h"

class CYPlaySession;
class CYPVoiceClient;

class CYPVoiceServer {
public:
    using Clock = std::function<uint64_t()>;  // milliseconds
    static constexpr uint32_t kPacketsPerSecond = 60;
    static constexpr uint32_t kBurst = 50;  // a second of speech held up on the way

    CYPVoiceServer() = default;
    virtual ~CYPVoiceServer();
    CYPVoiceServer(const CYPVoiceServer&) = delete;
    CYPVoiceServer& operator=(const CYPVoiceServer&) = delete;

    // The transport reaches the players, the session says who they are. An empty clock: the
    // steady clock.
    bool Init(platform::net::Transport* transport, CYPlaySession* session, Clock clock = {});
    bool CreateSession();
    bool ReleaseSession();
    void Release();
    bool IsStarted() const { return m_started; }

    // The host's own player and its voice client (null: none).
    void SetLocalClient(uint32_t player, CYPVoiceClient* client);
    // A talker's packet; from is the sender as the transport or the host's own client knows it.
    void Receive(uint32_t from, const uint8_t* data, size_t size);

private:
    struct Pace {
        uint64_t last = 0;  // ms of the last refill
        double tokens = kBurst;
    };
    bool Admit(uint32_t talker);
    void Deliver(uint32_t to, const std::vector<uint8_t>& bytes);

    platform::net::Transport* m_transport = nullptr;
    CYPlaySession* m_session = nullptr;
    Clock m_clock;
    std::map<uint32_t, Pace> m_pace;
    uint32_t m_localPlayer = 0;
    CYPVoiceClient* m_localClient = nullptr;
    bool m_initialised = false;
    bool m_started = false;
};
