#pragma once
// This machine's record of a network session: the application identity, how this program
// takes part, the players (in order of arrival, with the local player singled out) and the
// chat lines that reached it. Every operation holds the network game manager's one recursive
// lock; whoever walks the lists outside these operations holds it too (Lock, Unlock).
// Lists are bounded: at most kPlayerLimit players and the newest kChatLimit chat lines.
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "game/net/SessionPlayer.h"
#include "platform/net/Transport.h"

struct SessionPlayerList {
    int32_t count;
    SessionPlayer* local;  // this machine's own player, null until known
    SessionPlayer* first;  // oldest arrival
};

struct ChatList {
    int32_t count;
    ChatEntry* first;  // oldest line
};

// The identity that hosts and clients of this game share; other programs' sessions are
// neither listed nor joined.
extern const platform::net::Guid kApplicationGuid;

class CYPlaySession {
public:
    static constexpr int32_t kPlayerLimit = 16;
    static constexpr int32_t kChatLimit = 1000;
    // LocalRole: how this program takes part.
    enum : int32_t { kHostAndPlayer = 0, kHostOnly = 1, kClient = 2 };

    CYPlaySession() = default;
    virtual ~CYPlaySession();
    CYPlaySession(const CYPlaySession&) = delete;
    CYPlaySession& operator=(const CYPlaySession&) = delete;

    bool Init(std::recursive_mutex& lock);
    void Lock();
    void Unlock();

    // A new record at the tail; null for id 0 (every player) or a full list. An id listed twice
    // has two records, and lookups find the older.
    SessionPlayer* AddPlayer(uint32_t id, const char* name);
    bool RemovePlayer(uint32_t id);
    bool SetLocalPlayer(uint32_t id);
    SessionPlayer* FindPlayer(uint32_t id);
    SessionPlayerList* GetPlayerList() { return &m_players; }
    ChatList* GetChatList() { return &m_chat; }
    // False, storing nothing, when the sender is not a listed player.
    bool AddChat(uint32_t sender, const char* text);
    void ClearChat();
    // Empties the player list and the local player (a session ended or a new one begins).
    void ClearPlayers();

    const platform::net::Guid& GetApplication() const { return m_application; }
    int32_t GetLocalRole() const { return m_localRole; }
    void SetLocalRole(int32_t role) { m_localRole = role; }
    bool IsVoiceEnabled() const { return m_voice; }
    // The voice switch: voice chat starts with the next join or hosting while it is on.
    void SetVoiceEnabled(bool on) { m_voice = on; }

private:
    platform::net::Guid m_application;
    int32_t m_localRole = kHostAndPlayer;
    bool m_voice = false;
    SessionPlayerList m_players{};
    ChatList m_chat{};
    ChatEntry* m_chatLast = nullptr;
    std::recursive_mutex* m_lock = nullptr;
    std::recursive_mutex m_ownLock;  // used until Init hands over the manager's lock
};

// Holds a session's lock for a scope.
class SessionGuard {
public:
    explicit SessionGuard(CYPlaySession& session) : m_session(session) { m_session.Lock(); }
    ~SessionGuard() { m_session.Unlock(); }
    SessionGuard(const SessionGuard&) = delete;
    SessionGuard& operator=(const SessionGuard&) = delete;

private:
    CYPlaySession& m_session;
};
