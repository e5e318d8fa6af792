#pragma once
// What the network game manager and its peers tell the menus about a session (the roster, the
// lobby's progress, the chat), and what they read back (the roster's slots, the player data
// whose squads a newcomer is told about, the current screen, the session's settings). The
// menus' front end answers these calls, on the application thread.
#include <cstdint>

class CPlayerData;
struct ChatEntry;
struct SessionPlayer;

// The session's settings, kept by the menus and handed to and from the network.
struct SessionSettings {
    int32_t mode;  // 0 single, 1 co-operative, 2 versus
    int32_t mission;
    int32_t value;  // stored and handed out only
    int32_t option;
};

class CNetMenuLink {
public:
    virtual ~CNetMenuLink() = default;

    // Reports. Squad numbers are 0 (Fox) and 1 (Hound), slots 0 to 3.
    virtual bool OnPlayerEnter(SessionPlayer* player) = 0;
    virtual bool OnPlayerLeave(SessionPlayer* player) = 0;
    virtual bool OnJoinSquad(SessionPlayer* player, int32_t squad, int32_t slot) = 0;
    virtual bool OnLeaveSquad(int32_t squad, int32_t slot) = 0;
    virtual bool OnNetEvent2(int32_t squad, const char* name) = 0;
    virtual bool OnNetEvent3(SessionPlayer* player, const void* unit, const void* equipment) = 0;
    virtual bool OnStatus(SessionPlayer* player, int32_t status) = 0;
    virtual bool OnReady(SessionPlayer* player, uint8_t ready) = 0;
    virtual bool OnMissionStart() = 0;
    virtual bool OnServerClosed() = 0;
    virtual bool OnSessionListChanged() = 0;
    virtual bool OnChat(const ChatEntry* line) = 0;

    // The menus' state that the peers read.
    virtual int32_t GetScreenId() const = 0;
    // Player data 0 (the local squad) or 1 (the second squad); null for any other index.
    virtual CPlayerData* GetPlayerData(int index) const = 0;
    virtual SessionSettings GetSessionSettings() const = 0;
    virtual void SetSessionSettings(const SessionSettings& settings) = 0;

    // The lobby roster: which session player is this machine's own, who sits in a squad
    // slot (null when empty) and the slot's ready flag.
    virtual void SetLocalPlayer(SessionPlayer* player) {}
    virtual SessionPlayer* GetSlotPlayerId(int32_t squad, int32_t slot) const { return nullptr; }
    virtual uint8_t GetSlotReady(int32_t squad, int32_t slot) const { return 0; }
};

// The ids of the players in the lobby squad's slots, other than `local`, into ids (at most
// limit); their count.
int32_t OtherPlayersOfSquad(const CNetMenuLink& menu, int32_t squad, const SessionPlayer* local, uint32_t* ids,
                            int32_t limit);
// Whether the player may be seated in the lobby slot: the player sits in no slot and the slot
// is empty.
bool IsSeatFree(const CNetMenuLink& menu, const SessionPlayer* player, int32_t squad, int32_t slot);
