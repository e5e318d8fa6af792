#pragma once
// The roster of a network game as the menus keep it: the players in the session's room, who
// sits in which slot of the two squads, each slot's ready flag and status, the lobby's chat
// log and the local player's squad. The network changes it through the On* calls, each of
// which also writes a line of the lobby log; the lobby screen, when it is current, is given
// as `lobby` and told what changed. Squad and slot numbers from the network are checked: a
// call naming no slot changes nothing and answers false.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class CLobbyEvents;
struct ChatEntry;
struct SessionPlayer;

struct RosterEntry {
    char name[128];  // copied when the player enters the room; empty in slot entries
    SessionPlayer* player;
};

struct ChatLogLine {
    int32_t playerId;  // -1 for a system line
    std::string text;
};

class CLobbyRoster {
public:
    static constexpr int32_t kRoomSize = 8, kSquads = 2, kSlots = 4;
    // Bytes the chat log may hold (a line costs its record and its text): hours of chat by every
    // player of a full room take a few megabytes, so only a flood ever reaches it, and then the
    // oldest lines go first.
    static constexpr size_t kChatLogBytes = size_t{16} << 20;
    enum Status : int32_t { kLobby = 15, kBriefing = 16, kEquipment = 17, kDebriefing = 20 };

    CLobbyRoster();

    bool OnPlayerEnter(SessionPlayer* player, CLobbyEvents* lobby);
    bool OnPlayerLeave(SessionPlayer* player, CLobbyEvents* lobby);
    bool OnJoinSquad(SessionPlayer* player, int32_t squad, int32_t slot, CLobbyEvents* lobby);
    bool OnLeaveSquad(int32_t squad, int32_t slot, CLobbyEvents* lobby);
    bool OnReady(SessionPlayer* player, uint8_t ready, CLobbyEvents* lobby);
    bool OnStatus(SessionPlayer* player, int32_t status, CLobbyEvents* lobby);
    // False for no line.
    bool OnChat(const ChatEntry* line, CLobbyEvents* lobby);

    bool AddChatLog(int32_t playerId, const char* text);
    bool ClearChatLog();
    const std::deque<ChatLogLine>& GetChatLog() const { return m_chat; }
    size_t GetChatLogBytes() const { return m_chatBytes; }
    static size_t ChatLineBytes(const ChatLogLine& line) { return sizeof line + line.text.size(); }
    SessionPlayer* FindPlayer(uint32_t id) const;
    // "準備完了" for a ready slot, else the name of the slot's status.
    const char* GetSlotStatusText(int32_t squad, int32_t slot) const;
    // Whether the host may start: mode 1 co-operative, 2 versus, any other mode true.
    bool IsAllReady(int32_t mode) const;
    // Empties the local-player entry, the room and the slots; flags, statuses, chat log and
    // local squad stay.
    bool ClearNames();

    void SetLocalPlayer(SessionPlayer* player) { m_local.player = player; }
    SessionPlayer* GetLocalPlayer() const { return m_local.player; }
    RosterEntry* GetLocalEntry() { return &m_local; }
    int32_t GetLocalSquad() const { return m_localSquad; }
    const RosterEntry* GetRoomEntry(int32_t index) const;
    RosterEntry* GetSlotEntry(int32_t squad, int32_t slot);
    SessionPlayer* GetSlotPlayerId(int32_t squad, int32_t slot) const;
    uint8_t GetSlotReady(int32_t squad, int32_t slot) const;
    int32_t GetSlotStatus(int32_t squad, int32_t slot) const;

private:
    static bool IsSlot(int32_t squad, int32_t slot);
    bool IsSeated(const SessionPlayer* player, int32_t lastSquad) const;
    // The system line: to the lobby screen when given (then the follow-up call), and to the log.
    void Announce(const std::string& text, CLobbyEvents* lobby, void (CLobbyEvents::*then)());

    RosterEntry m_local{};
    RosterEntry m_room[kRoomSize]{};
    RosterEntry m_slots[kSquads][kSlots]{};
    uint8_t m_ready[kSquads][kSlots]{};
    int32_t m_status[kSquads][kSlots]{};
    std::deque<ChatLogLine> m_chat;
    size_t m_chatBytes = 0;
    int32_t m_localSquad = -1;
};
