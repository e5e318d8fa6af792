/*
 * Runs one lobby peer inside a test: a real network game manager whose reports land in menus that
 * count them and mostly pass them on to a real roster. LobbyMachine wires the two together, then
 * HostLobby or JoinLobby puts the machine into a session. Nothing moves by itself: reports, search
 * answers and joins are worked through in net.Update, so a caller has to keep calling UpdateAll or
 * PumpUntil. RosterFault can be asked between updates and compares the roster with the session's
 * own player list.
 */
#include "LobbyMachine.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "game/net/HostSettings.h"
#include "game/net/NetClient.h"
#include "game/net/NetServer.h"
#include "game/net/SessionAppData.h"
#include "game/net/SessionPlayer.h"
#include "game/net/YPlayServer.h"
#include "game/net/YPlaySession.h"
#include "platform/net/EnetTransport.h"

namespace {

bool InTable(int32_t squad, int32_t slot) {
    return squad >= 0 && squad < CLobbyRoster::kSquads && slot >= 0 && slot < CLobbyRoster::kSlots;
}

// Compares addresses only and never reads through player, so a roster pointer whose record has
// gone can still be asked about. The guard is held for the whole walk of the linked list.
bool Listed(CYPlaySession& session, const SessionPlayer* player) {
    SessionGuard guard(session);
    for (const SessionPlayer* p = session.GetPlayerList()->first; p != nullptr; p = p->next) {
        if (p == player) return true;
    }
    return false;
}

}  // namespace

TransportFactory LoopbackTransports() {
    return [] {
        platform::net::EnetOptions options;
        options.bindAddress = "127.0.0.1";
        return std::make_unique<platform::net::EnetTransport>(options);
    };
}

bool RosterMenus::OnPlayerEnter(SessionPlayer* player) {
    ++reports;
    return roster.OnPlayerEnter(player, nullptr);
}

bool RosterMenus::OnPlayerLeave(SessionPlayer* player) {
    ++reports;
    ++leaves;
    return roster.OnPlayerLeave(player, nullptr);
}

bool RosterMenus::OnJoinSquad(SessionPlayer* player, int32_t squad, int32_t slot) {
    ++reports;
    // A report outside the table is counted and still handed to the roster, so the roster's own
    // bounds handling is exercised too; RosterFault later reads the count.
    if (!InTable(squad, slot)) ++outsideTable;
    return roster.OnJoinSquad(player, squad, slot, nullptr);
}

bool RosterMenus::OnLeaveSquad(int32_t squad, int32_t slot) {
    ++reports;
    if (!InTable(squad, slot)) ++outsideTable;
    return roster.OnLeaveSquad(squad, slot, nullptr);
}

// The lobby takes a squad name, whatever squad it names, and does nothing with it.
bool RosterMenus::OnNetEvent2(int32_t, const char* name) {
    ++reports;
    lastSquadName = name != nullptr ? name : "";
    return true;
}

bool RosterMenus::OnNetEvent3(SessionPlayer* player, const void* unit, const void* equipment) {
    ++reports;
    // The roster is not told; the answer only says whether all three pointers came.
    return player != nullptr && unit != nullptr && equipment != nullptr;
}

bool RosterMenus::OnStatus(SessionPlayer* player, int32_t status) {
    ++reports;
    ++statuses;
    return roster.OnStatus(player, status, nullptr);
}

bool RosterMenus::OnReady(SessionPlayer* player, uint8_t ready) {
    ++reports;
    return roster.OnReady(player, ready, nullptr);
}

bool RosterMenus::OnMissionStart() {
    ++reports;
    // A running count, not a flag: a poller that compares it with the value it last saw notices
    // each new start without having to reset anything.
    ++missionStarts;
    return true;
}

bool RosterMenus::OnServerClosed() {
    ++reports;
    ++serverClosed;
    return true;
}

bool RosterMenus::OnChat(const ChatEntry* line) {
    ++reports;
    return roster.OnChat(line, nullptr);
}

CPlayerData* RosterMenus::GetPlayerData(int index) const {
    // Also null for 0 and 1 until HostLobby has filled players, so a client's menus hand out none.
    return index == 0 || index == 1 ? players[index].get() : nullptr;
}

std::string RosterMenus::Slots() const {
    std::string text;
    for (int32_t squad = 0; squad < CLobbyRoster::kSquads; ++squad) {
        for (int32_t slot = 0; slot < CLobbyRoster::kSlots; ++slot) {
            const SessionPlayer* p = roster.GetSlotPlayerId(squad, slot);
            text += p ? std::string(p->name) + (roster.GetSlotReady(squad, slot) ? " r" : "") : "-";
            // Commas go between the slots of a squad and the bar only after squad 0, so with two
            // slots a squad the text would read "Ann r, - | Bob, -".
            text += slot + 1 < CLobbyRoster::kSlots ? ", " : squad == 0 ? " | " : "";
        }
    }
    return text;
}

std::vector<std::string> RosterMenus::Room() const {
    std::vector<std::string> names;
    for (int32_t i = 0; i < CLobbyRoster::kRoomSize; ++i) {
        if (const RosterEntry* entry = roster.GetRoomEntry(i); entry && entry->player) names.push_back(entry->name);
    }
    return names;
}

// The menus are attached before the role is set, so that no report caused by the role can miss
// them. Members are destroyed in reverse order: net, declared after menus, goes first and its
// pointer to them stays valid throughout its life.
LobbyMachine::LobbyMachine(int32_t role, TransportFactory transports) : net(std::move(transports)) {
    net.OpenSession();
    net.AttachMenu(&menus);
    net.SetRole(role);
}

uint32_t LobbyMachine::OwnId() const {
    const SessionPlayer* own = net.GetSession()->GetPlayerList()->local;
    return own ? own->id : 0;
}

std::string LobbyMachine::OwnName() const {
    const SessionPlayer* own = net.GetSession()->GetPlayerList()->local;
    return own ? own->name : "";
}

bool HostLobby(LobbyMachine& host, const char* hostName, int32_t maxPlayers, int32_t mode, const char* password) {
    for (auto& data : host.menus.players) data = std::make_unique<CPlayerData>(".");
    SessionAppData app;
    app.mission = 1;
    std::strcpy(app.missionName, "Ridge");
    app.mode = mode;
    // settings carries only a pointer to these bytes, so the vector has to live until HostSession
    // returns.
    const std::vector<uint8_t> bytes = EncodeSessionAppData(app);
    HostSettings settings;
    // Port 0 lets the system pick a free one; HostPort reads it back afterwards.
    settings.port = 0;
    std::strcpy(settings.sessionName, "Glen Room");
    // Longer names are cut. The last byte is not written here, so the terminator of a cut name is
    // whatever settings held there from the start.
    std::strncpy(settings.hostName, hostName, sizeof settings.hostName - 1);
    settings.maxPlayers = maxPlayers;
    settings.passwordFlag = password[0] != '\0' ? 1 : 0;
    std::strncpy(settings.password, password, sizeof settings.password - 1);
    settings.appData = bytes.data();
    settings.appDataSize = static_cast<uint32_t>(bytes.size());
    return host.net.HostSession(&settings);
}

uint16_t HostPort(const LobbyMachine& host) {
    return host.net.GetServer() ? host.net.GetServer()->GetEngineServer()->GetPort() : 0;
}

bool JoinLobby(LobbyMachine& client, uint16_t port, const char* name) {
    CNetClient* peer = client.net.GetClient();
    if (peer == nullptr) return false;
    // Old results are dropped before the search, so the wait below ends on an answer to this
    // search and index 0 is not a leftover.
    peer->ClearSessionList();
    if (!peer->EnumSessions("127.0.0.1", port)) return false;
    const HostList* list = client.net.GetSessionList();
    // Only the client is updated here: a host on the same thread would not be serviced meanwhile.
    // Without an answer this gives up after PumpUntil's default 3000 ms.
    if (!PumpUntil({&client}, [&] { return list != nullptr && !list->empty(); })) return false;
    return client.net.JoinSession(0, name);
}

void UpdateAll(const std::vector<LobbyMachine*>& machines) {
    for (LobbyMachine* m : machines) m->net.Update(0);
}

void SleepMs(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int64_t NowMs() {
    // The steady clock does not jump when the system time is set, so deadlines hold; the values
    // mean something only as differences.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string RosterFault(const LobbyMachine& machine) {
    const CLobbyRoster& roster = machine.menus.roster;
    CYPlaySession& session = *machine.net.GetSession();
    // Nothing here resets this count, so one stray report keeps the machine at fault from then on.
    if (machine.menus.outsideTable != 0) return "a report named a squad or slot outside the table";
    std::vector<const SessionPlayer*> room;
    for (int32_t i = 0; i < CLobbyRoster::kRoomSize; ++i) {
        const SessionPlayer* p = roster.GetRoomEntry(i)->player;
        if (p == nullptr) continue;
        if (!Listed(session, p)) return "room entry " + std::to_string(i) + " is no player of the session";
        for (const SessionPlayer* q : room) {
            if (q == p) return "a player is in the room twice";
        }
        room.push_back(p);
    }
    // One list for both loops, so a player in 0/0 and again in 1/0 is caught, and reported at 1/0,
    // the later slot. Players are told apart by record, not by name. Whether a seated player also
    // stands in the room list is not compared.
    std::vector<const SessionPlayer*> seated;
    for (int32_t squad = 0; squad < CLobbyRoster::kSquads; ++squad) {
        for (int32_t slot = 0; slot < CLobbyRoster::kSlots; ++slot) {
            const SessionPlayer* p = roster.GetSlotPlayerId(squad, slot);
            if (p == nullptr) continue;
            const std::string where = "slot " + std::to_string(squad) + "/" + std::to_string(slot);
            if (!Listed(session, p)) return where + " holds no player of the session";
            for (const SessionPlayer* q : seated) {
                if (q == p) return where + " holds a player seated in another slot";
            }
            seated.push_back(p);
        }
    }
    return "";
}
