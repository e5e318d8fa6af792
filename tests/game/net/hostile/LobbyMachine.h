#pragma once
// One machine of a network game for the hostile-peer tests and the soak: the real network game
// manager over real UDP on 127.0.0.1, with menus that keep the real lobby roster and count
// what reached them. RosterFault says what, if anything, is wrong with a machine's roster.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/menus/LobbyRoster.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/net/NetGame.h"
#include "game/net/NetMenuLink.h"
#include "game/shell/PlayerData.h"

// Transports over ENet bound to 127.0.0.1, each host on a port the system picks.
TransportFactory LoopbackTransports();

class RosterMenus : public CNetMenuLink {
public:
    bool OnPlayerEnter(SessionPlayer* player) override;
    bool OnPlayerLeave(SessionPlayer* player) override;
    bool OnJoinSquad(SessionPlayer* player, int32_t squad, int32_t slot) override;
    bool OnLeaveSquad(int32_t squad, int32_t slot) override;
    bool OnNetEvent2(int32_t squad, const char* name) override;
    bool OnNetEvent3(SessionPlayer* player, const void* unit, const void* equipment) override;
    bool OnStatus(SessionPlayer* player, int32_t status) override;
    bool OnReady(SessionPlayer* player, uint8_t ready) override;
    bool OnMissionStart() override;
    bool OnServerClosed() override;
    bool OnSessionListChanged() override { return true; }
    bool OnChat(const ChatEntry* line) override;

    int32_t GetScreenId() const override { return screen; }
    CPlayerData* GetPlayerData(int index) const override;
    SessionSettings GetSessionSettings() const override { return settings; }
    void SetSessionSettings(const SessionSettings& s) override { settings = s; }
    void SetLocalPlayer(SessionPlayer* player) override { roster.SetLocalPlayer(player); }
    SessionPlayer* GetSlotPlayerId(int32_t squad, int32_t slot) const override {
        return roster.GetSlotPlayerId(squad, slot);
    }
    uint8_t GetSlotReady(int32_t squad, int32_t slot) const override { return roster.GetSlotReady(squad, slot); }

    // Who sits where ("name r" when ready, "-" when empty), squads split by "|".
    std::string Slots() const;
    // The names in the room, in room order.
    std::vector<std::string> Room() const;

    CLobbyRoster roster;
    SessionSettings settings{};
    int32_t screen = CMenuFrontEnd::kLobby;
    std::unique_ptr<CPlayerData> players[2];  // the host's squads; none on clients
    // Every report that reached the menus, and those naming a squad or slot outside the table.
    int32_t reports = 0;
    int32_t outsideTable = 0;
    int32_t statuses = 0;  // member modes among the reports
    int32_t leaves = 0;    // players leaving among the reports
    int32_t missionStarts = 0;
    int32_t serverClosed = 0;
    std::string lastSquadName;
};

struct LobbyMachine {
    LobbyMachine(int32_t role, TransportFactory transports = LoopbackTransports());
    // This machine's own player id (0 before it has one).
    uint32_t OwnId() const;
    std::string OwnName() const;

    RosterMenus menus;
    CNetGame net;
};

// Hosts a lobby (mode 1 co-operative, 2 versus) on a free port; the host's player is named
// hostName; its roster reads the lists of the game in the program folder; a joiner must give the
// password unless it is empty. False when hosting fails.
bool HostLobby(LobbyMachine& host, const char* hostName, int32_t maxPlayers, int32_t mode = 2, const char* password = "");
// The port the machine hosts on.
uint16_t HostPort(const LobbyMachine& host);
// Searches the host at 127.0.0.1:port and joins its session as name.
bool JoinLobby(LobbyMachine& client, uint16_t port, const char* name);

// Runs every machine's update until done() holds, at most limitMs; whether it held.
template <typename Done>
bool PumpUntil(const std::vector<LobbyMachine*>& machines, Done done, int32_t limitMs = 3000);
void UpdateAll(const std::vector<LobbyMachine*>& machines);
void SleepMs(int32_t ms);
int64_t NowMs();

// Empty when the machine's roster is whole: every seated player is a player of the session and
// sits in one slot only; every room entry is a player of the session, listed once; no report named a
// squad or slot outside the table. Else what is wrong.
std::string RosterFault(const LobbyMachine& machine);

template <typename Done>
bool PumpUntil(const std::vector<LobbyMachine*>& machines, Done done, int32_t limitMs) {
    const int64_t deadline = NowMs() + limitMs;
    while (true) {
        UpdateAll(machines);
        if (done()) return true;
        if (NowMs() >= deadline) return false;
        SleepMs(1);
    }
}
