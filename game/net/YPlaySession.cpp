/*
 * Keeps the players and chat lines of a network session as linked lists whose nodes this class
 * allocates and frees. New entries join at the tail, so both lists run from oldest to newest, and
 * a chat line is accepted only from a listed sender. Adding, finding, removing and clearing hold
 * the lock through SessionGuard; some of them call FindPlayer while holding it, so the mutex has
 * to be recursive.
 */
#include "game/net/YPlaySession.h"

#include <cstring>

#include "game/net/EngineMessages.h"

// Any fixed value serves, as long as every build uses the same one.
const platform::net::Guid kApplicationGuid = {{0x6d, 0x1b, 0x3c, 0x47, 0x9a, 0x52, 0x4e, 0x0f, 0xb2, 0x88, 0x17, 0xc4,
                                               0x5e, 0x2a, 0x90, 0x36}};

CYPlaySession::~CYPlaySession() {
    ClearPlayers();
    ClearChat();
}

bool CYPlaySession::Init(std::recursive_mutex& lock) {
    m_application = kApplicationGuid;
    // Sets the lists to empty without freeing any nodes, so Init belongs where the record holds no
    // players or chat lines.
    m_players = {};
    m_chat = {};
    m_chatLast = nullptr;
    m_lock = &lock;
    return true;
}

// The mutex is chosen anew on each call, so Init must not run between a Lock and its Unlock: the
// Unlock would go to a different mutex.
void CYPlaySession::Lock() { (m_lock ? *m_lock : m_ownLock).lock(); }

void CYPlaySession::Unlock() { (m_lock ? *m_lock : m_ownLock).unlock(); }

SessionPlayer* CYPlaySession::AddPlayer(uint32_t id, const char* name) {
    SessionGuard guard(*this);
    // 0 names every player, never one.
    if (id == 0 || m_players.count >= kPlayerLimit) return nullptr;
    SessionPlayer* player = new SessionPlayer{};
    player->id = id;
    SessionPlayer* last = m_players.first;
    while (last != nullptr && last->next != nullptr) last = last->next;
    player->prev = last;
    (last ? last->next : m_players.first) = player;
    ++m_players.count;
    CopyNetText(player->name, sizeof player->name, name, name == nullptr ? 0 : std::strlen(name));
    return player;
}

bool CYPlaySession::RemovePlayer(uint32_t id) {
    SessionGuard guard(*this);
    SessionPlayer* player = FindPlayer(id);
    if (player == nullptr) return false;
    (player->prev ? player->prev->next : m_players.first) = player->next;
    if (player->next != nullptr) player->next->prev = player->prev;
    // Cleared before the delete, so that the local player never points at a freed record.
    if (m_players.local == player) m_players.local = nullptr;
    delete player;
    --m_players.count;
    return true;
}

bool CYPlaySession::SetLocalPlayer(uint32_t id) {
    SessionGuard guard(*this);
    SessionPlayer* player = FindPlayer(id);
    if (player == nullptr) return false;
    m_players.local = player;
    return true;
}

SessionPlayer* CYPlaySession::FindPlayer(uint32_t id) {
    SessionGuard guard(*this);
    for (SessionPlayer* player = m_players.first; player != nullptr; player = player->next) {
        if (player->id == id) return player;
    }
    return nullptr;
}

bool CYPlaySession::AddChat(uint32_t sender, const char* text) {
    SessionGuard guard(*this);
    if (FindPlayer(sender) == nullptr) return false;
    char line[kChatTextSize];
    CopyNetText(line, sizeof line, text, text == nullptr ? 0 : std::strlen(text));
    // Measured on the bounded copy, so the entry takes just the room that line needs, plus its
    // terminator.
    const size_t length = std::strlen(line);
    ChatEntry* entry = new ChatEntry{};
    entry->sender = sender;
    entry->text = new char[length + 1];
    std::memcpy(entry->text, line, length + 1);
    (m_chatLast ? m_chatLast->next : m_chat.first) = entry;
    m_chatLast = entry;
    // With 1000 lines stored, the next one makes the count 1001, the oldest is freed and the count
    // is 1000 again. The entry just added is never the one removed, so m_chatLast stays valid.
    if (++m_chat.count > kChatLimit) {
        ChatEntry* oldest = m_chat.first;
        m_chat.first = oldest->next;
        delete[] oldest->text;
        delete oldest;
        --m_chat.count;
    }
    return true;
}

void CYPlaySession::ClearChat() {
    SessionGuard guard(*this);
    while (m_chat.first != nullptr) {
        ChatEntry* entry = m_chat.first;
        m_chat.first = entry->next;
        delete[] entry->text;
        delete entry;
    }
    m_chat = {};
    m_chatLast = nullptr;
}

void CYPlaySession::ClearPlayers() {
    SessionGuard guard(*this);
    while (m_players.first != nullptr) {
        SessionPlayer* player = m_players.first;
        m_players.first = player->next;
        delete player;
    }
    m_players = {};
}
