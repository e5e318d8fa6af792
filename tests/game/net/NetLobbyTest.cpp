// The network game manager and its peers in the lobby, on the in-memory network: a host that
// plays (role 2) and three clients, each machine with its own manager and a front end that
// keeps the menus' lobby roster. Every check looks at what each machine's roster and front end
// were told.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/menus/LobbyEvents.h"
#include "game/menus/LobbyRoster.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/net/EngineMessages.h"
#include "game/net/GameProtocol.h"
#include "game/net/HostSettings.h"
#include "game/net/NetClient.h"
#include "game/net/NetGame.h"
#include "game/net/NetMenuLink.h"
#include "game/net/NetServer.h"
#include "game/net/SessionAppData.h"
#include "game/net/YPlayServer.h"
#include "game/net/YPlaySession.h"
#include "game/shell/PlayerData.h"
#include "platform/net/MemoryHub.h"

namespace {

// A missing player becomes the word "null", so a report that carries none can still be logged and
// compared, as in "join null 11" further down.
std::string NameOf(const SessionPlayer* player) { return player ? player->name : "null"; }

// The lobby screen: the lines of its message log.
class LobbyScreen : public CLobbyEvents {
public:
    void AddChatLine(const SessionPlayer* sender, const char* text) override {
        // With no sender the line stands bare, without a name or colon. With one it reads like
        // "Baker: over here", which is the form the chat tests compare.
        lines.push_back((sender ? std::string(sender->name) + ": " : "") + text);
    }
    void RefreshSlots() override {}
    void RequestRefresh() override {}
    void SetReady(bool) override {}
    void OnMissionStart() override {}
    void OnServerClosed() override {}
    std::vector<std::string> lines;
};

// The menus as the network sees them: the real lobby roster, the lobby screen while it is the
// current one, and a log of every report.
class FrontEnd : public CNetMenuLink {
public:
    // The roster call is an argument of Note, so it has already run when the line reaches the log.
    // The report is logged whatever the roster answers, and that answer goes back to the network
    // side unchanged. The handlers below that pass a roster call to Note work the same way.
    bool OnPlayerEnter(SessionPlayer* p) override { return Note("enter " + NameOf(p), roster.OnPlayerEnter(p, Lobby())); }
    bool OnPlayerLeave(SessionPlayer* p) override { return Note("leave " + NameOf(p), roster.OnPlayerLeave(p, Lobby())); }
    bool OnJoinSquad(SessionPlayer* p, int32_t squad, int32_t slot) override {
        // Squad and slot are written as two digits with nothing between them: squad 1, slot 2
        // gives "join Able 12".
        return Note("join " + NameOf(p) + " " + std::to_string(squad) + std::to_string(slot),
                    roster.OnJoinSquad(p, squad, slot, Lobby()));
    }
    bool OnLeaveSquad(int32_t squad, int32_t slot) override {
        return Note("unjoin " + std::to_string(squad) + std::to_string(slot), roster.OnLeaveSquad(squad, slot, Lobby()));
    }
    bool OnNetEvent2(int32_t squad, const char* name) override { return Note("squad name " + std::string(name), true); }
    bool OnNetEvent3(SessionPlayer* p, const void* unit, const void* equipment) override {
        // Copies the key out at once, so later comparisons do not depend on how long the caller's
        // bytes live. The caller must supply at least sizeof(ItemKey) bytes. Each report
        // overwrites the one before, so only the most recent machine can be checked.
        std::memcpy(&lastMachine, unit, sizeof lastMachine);
        return Note("equipment " + NameOf(p), true);
    }
    bool OnStatus(SessionPlayer* p, int32_t status) override {
        return Note("status " + NameOf(p) + " " + std::to_string(status), roster.OnStatus(p, status, Lobby()));
    }
    bool OnReady(SessionPlayer* p, uint8_t ready) override {
        return Note("ready " + NameOf(p) + " " + std::to_string(ready), roster.OnReady(p, ready, Lobby()));
    }
    bool OnMissionStart() override { return Note("start", true); }
    bool OnServerClosed() override { return Note("closed", true); }
    // Left out of the log on purpose of the exact comparisons: a test that matches a whole log
    // need not count the session searches made before a join.
    bool OnSessionListChanged() override { return true; }
    bool OnChat(const ChatEntry* line) override { return Note("chat " + std::string(line->text), roster.OnChat(line, Lobby())); }

    int32_t GetScreenId() const override { return screen; }
    CPlayerData* GetPlayerData(int index) const override {
        // Two squads, so only 0 and 1 index the array; other values answer null instead of reading
        // past it. A client answers null for both, because its pointers are not filled.
        return index == 0 || index == 1 ? players[index].get() : nullptr;
    }
    SessionSettings GetSessionSettings() const override { return settings; }
    void SetSessionSettings(const SessionSettings& s) override { settings = s; }
    void SetLocalPlayer(SessionPlayer* p) override {
        // Logged before the roster learns of it, and without a result to pass on. Where "local"
        // falls among the "enter" lines is part of what the tests check.
        Note("local " + NameOf(p), true);
        roster.SetLocalPlayer(p);
    }
    SessionPlayer* GetSlotPlayerId(int32_t squad, int32_t slot) const override {
        return roster.GetSlotPlayerId(squad, slot);
    }
    uint8_t GetSlotReady(int32_t squad, int32_t slot) const override { return roster.GetSlotReady(squad, slot); }

    // Who sits where, ready or with which status: "Able r" or "Able 15", "-" for empty.
    std::string Slots() const {
        // Ready hides the status number: a seated player shows either " r" or the status. Slots
        // are joined by ", " and the fourth of each squad is followed by " | ", so the text ends
        // in " | " with its trailing space, and expected strings must end so too.
        std::string text;
        for (int32_t squad = 0; squad < 2; ++squad) {
            for (int32_t slot = 0; slot < 4; ++slot) {
                SessionPlayer* p = roster.GetSlotPlayerId(squad, slot);
                text += p ? NameOf(p) + (roster.GetSlotReady(squad, slot) ? " r" : " " + std::to_string(roster.GetSlotStatus(squad, slot)))
                          : "-";
                text += slot == 3 ? " | " : ", ";
            }
        }
        return text;
    }
    std::vector<std::string> Room() const {
        std::vector<std::string> names;
        // Walks the whole room and skips entries without a player, so gaps close up and the names
        // come in entry order. The name is the roster's own copy in the entry, not read through
        // the player pointer.
        for (int32_t i = 0; i < CLobbyRoster::kRoomSize; ++i) {
            if (const RosterEntry* entry = roster.GetRoomEntry(i); entry && entry->player) names.push_back(entry->name);
        }
        return names;
    }
    std::vector<std::string> ChatLog() const {
        std::vector<std::string> lines;
        for (const ChatLogLine& line : roster.GetChatLog()) lines.push_back(line.text);
        return lines;
    }

    CLobbyRoster roster;
    SessionSettings settings{};
    int32_t screen = CMenuFrontEnd::kLobby;
    std::unique_ptr<CPlayerData> players[2];  // none on the clients
    // One line for each logged report, in order of arrival. Tests compare it whole, by its size,
    // or by its last line.
    std::vector<std::string> log;
    LobbyScreen lobby;
    ItemKey lastMachine{};

private:
    // Looked up afresh on every report, so a test may change screen midway. On another screen the
    // roster still gets the report but has a null lobby to pass lines to.
    CLobbyEvents* Lobby() { return screen == CMenuFrontEnd::kLobby ? &lobby : nullptr; }
    bool Note(const std::string& call, bool result) {
        log.push_back(call);
        return result;
    }
};

// One player's computer. The front end is declared before the network game, so it is built first
// and destroyed last; the game holds a link to it and must not outlive it. The endpoint factory
// keeps a reference to the hub, so the hub has to outlive the machine.
struct Machine {
    explicit Machine(platform::net::MemoryHub& hub, int32_t role)
        : net([&hub] { return hub.CreateEndpoint(); }) {
        // The order matters: OpenSession forgets any attached menu, so attaching first would lose
        // the link. The role comes last, when session and menu are both in place.
        net.OpenSession();
        net.AttachMenu(&front);
        net.SetRole(role);
    }
    // Reads the local player without a check, so call it only while the machine is in a session,
    // whether by hosting or by joining.
    uint32_t OwnId() { return net.GetSession()->GetPlayerList()->local->id; }
    FrontEnd front;
    CNetGame net;
};

// The session description the host announces. Mission 3 and option 1 are the values the first test
// looks for on the other machines' settings; the mode is left to the caller so that a test can
// announce one the game refuses.
std::vector<uint8_t> AppData(int32_t mode) {
    SessionAppData data;
    data.mission = 3;
    std::strcpy(data.missionName, "Ridge");
    data.mode = mode;
    data.option = 1;
    return EncodeSessionAppData(data);
}

// One hub, one host and three clients, rebuilt for each test. Members are destroyed in reverse
// order, so the hub, declared first, goes after the machines whose factories refer to it. No
// session exists until a test calls Host or Gather.
class NetLobby : public testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<Machine>(hub, kNetRoleHostAndPlayer);
        // The host tells a newcomer about each squad from its own player data.
        for (auto& data : host->front.players) data = std::make_unique<CPlayerData>("no-such-folder");
        for (int i = 0; i < 3; ++i) clients.push_back(std::make_unique<Machine>(hub, kNetRoleClient));
    }

    bool Host(int32_t mode = 2) {
        HostSettings settings;
        std::strcpy(settings.sessionName, "Glen Room");
        std::strcpy(settings.hostName, "Boss");
        settings.maxPlayers = 8;
        // Kept in a member because the settings carry only a pointer and a size: a local vector
        // would be gone as soon as Host returned.
        appData = AppData(mode);
        settings.appData = appData.data();
        settings.appDataSize = static_cast<uint32_t>(appData.size());
        return host->net.HostSession(&settings);
    }

    // Searches, updates once to take in the result, then joins the first session found, so the
    // host must already be hosting. The returned value is JoinSession's immediate answer; the pump
    // after it lets every machine hear of the newcomer before the test goes on.
    bool Join(Machine& m, const char* name) {
        m.net.EnumSessions(nullptr);
        m.net.Update(0);
        const bool joined = m.net.JoinSession(0, name);
        PumpAll();
        return joined;
    }

    // Everyone joins and opens the lobby.
    void Gather() {
        // An ASSERT returns from the function it stands in, which is why Gather returns void. The
        // clients join one at a time, so the room order is Boss, Able, Baker, Charlie on every
        // machine.
        ASSERT_TRUE(Host());
        const char* names[] = {"Able", "Baker", "Charlie"};
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(Join(*clients[i], names[i]));
        // This 15 is the number that Slots prints after the name of a seated player who is not
        // ready, as in "Boss 15".
        host->net.SetMemberMode(15);
        for (auto& c : clients) c->net.SetMemberMode(15);
        PumpAll();
    }

    // Steps the network and runs every machine's update until nothing moves (bounded).
    void PumpAll() {
        // Updates come before the check because handling a message may send another. Nothing in
        // flight after everyone has had a turn means the exchange has settled. The limit of 50
        // keeps two machines that answer each other endlessly from hanging the test, and the
        // update after the loop handles whatever the last step delivered.
        for (int i = 0; i < 50; ++i) {
            UpdateAll();
            if (hub.GetInFlightCount() == 0) break;
            hub.Step();
        }
        UpdateAll();
    }
    void UpdateAll() {
        host->net.Update(0);
        for (auto& c : clients) c->net.Update(0);
    }

    std::vector<Machine*> All() {
        // The host comes first, then the clients in order of creation. Tests that store a value
        // for each machine and compare by index later rely on this order staying the same.
        std::vector<Machine*> all{host.get()};
        for (auto& c : clients) all.push_back(c.get());
        return all;
    }

    // Expects the same slots on all the given machines. The local player's name is added to a
    // failure, since the compared text alone would not tell which machine differs.
    static void ExpectSlots(const std::vector<Machine*>& machines, const std::string& slots) {
        for (Machine* m : machines) EXPECT_EQ(m->front.Slots(), slots) << NameOf(m->net.GetSession()->GetPlayerList()->local);
    }

    platform::net::MemoryHub hub;
    std::unique_ptr<Machine> host;
    std::vector<std::unique_ptr<Machine>> clients;
    std::vector<uint8_t> appData;
};

TEST_F(NetLobby, JoinLeaveReadyAndStatusReachEveryPlayer) {
    Gather();
    for (Machine* m : All()) EXPECT_EQ(m->front.Room(), (std::vector<std::string>{"Boss", "Able", "Baker", "Charlie"}));
    EXPECT_EQ(clients[1]->front.settings.mode, 2) << "the session's settings come with the join";
    EXPECT_EQ(clients[1]->front.settings.mission, 3);
    EXPECT_EQ(host->front.settings.option, 1);

    EXPECT_TRUE(host->net.JoinSquad(0, 0));
    EXPECT_TRUE(clients[0]->net.JoinSquad(1, 0));
    EXPECT_TRUE(clients[1]->net.JoinSquad(0, 2));
    EXPECT_TRUE(clients[2]->net.JoinSquad(1, 3));
    PumpAll();
    ExpectSlots(All(), "Boss 15, -, Baker 15, - | Able 15, -, -, Charlie 15 | ");

    clients[0]->net.SetReady(1);
    host->net.SetReady(1);
    clients[2]->net.LeaveSquad(1, 3);
    PumpAll();
    ExpectSlots(All(), "Boss r, -, Baker 15, - | Able r, -, -, - | ");
    // The local squad follows the player's own seat: Able sits in squad 1, while Charlie has just
    // left his slot and has -1, meaning no squad.
    EXPECT_EQ(clients[0]->front.roster.GetLocalSquad(), 1);
    EXPECT_EQ(clients[2]->front.roster.GetLocalSquad(), -1);

    // Baker leaves the session: everyone's roster lets the slot go.
    clients[1]->net.SetRole(kNetRoleClient);
    PumpAll();
    // Baker's machine is left out, as it is no longer in the session and would not match the
    // others.
    const std::vector<Machine*> stayed{host.get(), clients[0].get(), clients[2].get()};
    ExpectSlots(stayed, "Boss r, -, -, - | Able r, -, -, - | ");
    for (Machine* m : stayed) {
        EXPECT_EQ(m->front.Room(), (std::vector<std::string>{"Boss", "Able", "Charlie"}));
        EXPECT_EQ(m->front.log.back(), "leave Baker");
    }
}

// Charlie joins late, after seats and readiness have changed, so this test joins the players
// itself instead of calling Gather. What he hears must rebuild the same roster the others already
// have.
TEST_F(NetLobby, NewcomerIsBroughtUpToDateAloneAndInOrder) {
    ASSERT_TRUE(Host());
    ASSERT_TRUE(Join(*clients[0], "Able"));
    ASSERT_TRUE(Join(*clients[1], "Baker"));
    host->net.JoinSquad(0, 1);
    clients[0]->net.JoinSquad(1, 2);
    clients[1]->net.JoinSquad(0, 3);
    clients[0]->net.SetReady(1);
    PumpAll();
    // Marks the end of Able's log before Charlie comes. Whatever lies past this index was caused
    // by the join, and it should be the single "enter Charlie".
    const size_t ableHeard = clients[0]->front.log.size();

    ASSERT_TRUE(Join(*clients[2], "Charlie"));
    // The order is fixed: first everyone in the room, then who Charlie is himself, then the seats
    // by squad and slot (01, 03, 12), and last the equipment and readiness of each seated player
    // in that same order. Readiness is sent even when it is 0.
    EXPECT_EQ(clients[2]->front.log,
              (std::vector<std::string>{"enter Boss", "enter Able", "enter Baker", "enter Charlie", "local Charlie",
                                        "join Boss 01", "join Baker 03", "join Able 12",
                                        "equipment Boss", "ready Boss 0", "equipment Baker", "ready Baker 0",
                                        "equipment Able", "ready Able 1"}));
    EXPECT_EQ(clients[2]->front.Slots(), clients[0]->front.Slots());
    EXPECT_EQ(std::vector<std::string>(clients[0]->front.log.begin() + static_cast<long>(ableHeard),
                                       clients[0]->front.log.end()),
              (std::vector<std::string>{"enter Charlie"}))
        << "the catch-up goes to the newcomer only";
    // Able sits in squad 1, slot 2, hence players[1] and member 2. His equipment is the last one
    // reported in the catch-up, so it is what lastMachine still holds.
    const UnitKey* machine = host->front.players[1]->GetMemberUnit(2);
    ASSERT_NE(machine, nullptr);
    const ItemKey expected = MakeItemKey(machine->Country, machine->Type, machine->Reg);
    EXPECT_EQ(std::memcmp(clients[2]->front.lastMachine.bytes, expected.bytes, kItemKeySize), 0)
        << "the last slot's machine comes from the host's player data of its squad";
}

TEST_F(NetLobby, ChatReachesEveryPlayerAndTheHostsLog) {
    Gather();
    clients[1]->net.SendChat(0, 0, "over here");
    PumpAll();
    for (Machine* m : All()) {
        EXPECT_EQ(m->front.ChatLog().back(), "over here");
        EXPECT_EQ(m->front.roster.GetChatLog().back().playerId, static_cast<int32_t>(clients[1]->OwnId()));
        EXPECT_EQ(m->front.lobby.lines.back(), "Baker: over here");
    }
    // Only one line has been sent so far, so the first entry of the host's own list has to be it.
    EXPECT_STREQ(host->net.GetSession()->GetChatList()->first->text, "over here");

    host->net.SendChat(0, 0, "from the host");
    PumpAll();
    for (Machine* m : All()) EXPECT_EQ(m->front.lobby.lines.back(), "Boss: from the host");

    // A line for squad 1 only reaches its members, the host's own player among them.
    host->net.JoinSquad(1, 0);
    clients[2]->net.JoinSquad(1, 1);
    clients[0]->net.JoinSquad(0, 0);
    PumpAll();
    // Mode 2 addresses the squad given as group, here squad 1 with Boss and Charlie. Able sits in
    // squad 0 and Baker in none, so neither may hear it. Both have older chat lines by now, which
    // makes back() valid on them below.
    clients[2]->net.SendChat(2, 1, "hounds only");
    PumpAll();
    EXPECT_EQ(host->front.ChatLog().back(), "hounds only");
    EXPECT_EQ(clients[2]->front.ChatLog().back(), "hounds only");
    EXPECT_NE(clients[0]->front.ChatLog().back(), "hounds only");
    EXPECT_NE(clients[1]->front.ChatLog().back(), "hounds only");
    // In versus play a line to side 0 reaches squad 0 only.
    clients[0]->net.SendChat(1, 0, "foxes");
    PumpAll();
    EXPECT_EQ(clients[0]->front.ChatLog().back(), "foxes");
    EXPECT_NE(host->front.ChatLog().back(), "foxes");
    EXPECT_NE(clients[2]->front.ChatLog().back(), "foxes");
}

// A line in a mode that names no group reaches nobody and is no sign of abuse; a line to one
// squad reaches that squad's members, the host's own player among them.
TEST_F(NetLobby, ChatReachesTheGroupItsModeNames) {
    Gather();
    host->net.JoinSquad(1, 0);
    clients[2]->net.JoinSquad(1, 1);
    clients[0]->net.JoinSquad(0, 0);
    PumpAll();
    struct Row {
        int32_t mode, group;
        const char* text;
        bool houndsHear;
    };
    // The row that is heard must stay first: it gives the host and Charlie a chat line, and the
    // checks below call back() on their logs. Each text is different, so a line left from an
    // earlier row cannot pass for the current one.
    const Row rows[] = {
        {2, 1, "squad 1", true},
        {3, 1, "mode 3, group 1", false},
        {3, 0, "mode 3, group 0", false},
        {-1, 1, "mode -1", false},
        {0x7FFFFFFF, 0, "the largest mode", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const int32_t lines = host->net.GetSession()->GetChatList()->count;
        clients[2]->net.SendChat(row.mode, row.group, row.text);
        PumpAll();
        EXPECT_EQ(host->front.ChatLog().back() == row.text, row.houndsHear);
        EXPECT_EQ(clients[2]->front.ChatLog().back() == row.text, row.houndsHear);
        // The host's list grows by one only for a line that is delivered; a mode without a group
        // leaves no trace there either.
        EXPECT_EQ(host->net.GetSession()->GetChatList()->count, lines + (row.houndsHear ? 1 : 0));
        // Able and Baker may have heard no chat at all in this test, and back() on an empty vector
        // is undefined, so emptiness is checked first. Baker belongs to no squad here, yet must
        // hear just as little as Able.
        for (Machine* fox : {clients[0].get(), clients[1].get()})
            EXPECT_TRUE(fox->front.ChatLog().empty() || fox->front.ChatLog().back() != row.text);
        EXPECT_EQ(host->net.GetServer()->GetRefusedCount(clients[2]->OwnId()), 0);
    }
}

TEST_F(NetLobby, TheHostsOwnPlayerActsWithoutNetworkTraffic) {
    ASSERT_TRUE(Host());
    // On the host "local" comes before "enter", the reverse of what a joining client hears, where
    // the whole room is entered first.
    EXPECT_EQ(host->front.log, (std::vector<std::string>{"local Boss", "enter Boss"}));
    // Taken after hosting, so traffic from opening the session does not count. The later
    // comparison covers everything from here on, pumping included.
    const uint64_t sent = hub.GetSentCount();
    EXPECT_TRUE(clients[0]->net.JoinSquad(0, 0)) << "a client that has joined no session sends nothing";
    EXPECT_TRUE(host->net.SetMemberMode(15));
    EXPECT_TRUE(host->net.JoinSquad(1, 2));
    EXPECT_TRUE(host->net.SetReady(1));
    EXPECT_TRUE(host->net.SendChat(0, 0, "alone"));
    PumpAll();
    EXPECT_EQ(hub.GetSentCount(), sent);
    EXPECT_EQ(host->front.Slots(), "-, -, -, - | -, -, Boss r, - | ");
    EXPECT_EQ(host->front.ChatLog().back(), "alone");
}

TEST_F(NetLobby, OperationsWithoutTheirPeerAnswerFalse) {
    // An extra machine on the same hub, used only to ask what it answers; it hosts no session.
    Machine hostOnly(hub, kNetRoleHostOnly);
    EXPECT_NE(hostOnly.net.GetServer(), nullptr);
    EXPECT_FALSE(hostOnly.net.JoinSquad(0, 0)) << "a host without a player has no client peer";
    EXPECT_FALSE(hostOnly.net.SetReady(1));
    EXPECT_EQ(hostOnly.net.GetSessionList(), nullptr);
    EXPECT_FALSE(clients[0]->net.StartMission()) << "a client has no host peer";
    EXPECT_FALSE(clients[0]->net.HostSession(nullptr));

    // A host whose session host cannot start has no host peer at all.
    CNetGame broken([] { return std::unique_ptr<platform::net::Transport>(); });
    broken.OpenSession();
    broken.SetRole(kNetRoleHostAndPlayer);
    EXPECT_EQ(broken.GetServer(), nullptr);
    EXPECT_FALSE(broken.StartMission());

    // A second OpenSession keeps the session and forgets the menus.
    CYPlaySession* session = clients[0]->net.GetSession();
    clients[0]->net.OpenSession();
    EXPECT_EQ(clients[0]->net.GetSession(), session);
    EXPECT_EQ(clients[0]->net.GetMenuLink(), nullptr);
}

TEST_F(NetLobby, MissionStartReachesOnlyLobbiesOnScreen) {
    Gather();
    // Baker leaves the lobby screen. FrontEnd logs a start without looking at its screen, so the
    // missing "start" shows that the network side asks GetScreenId before reporting.
    clients[1]->front.screen = CMenuFrontEnd::kNetworkSquad;
    EXPECT_TRUE(host->net.StartMission());
    PumpAll();
    EXPECT_EQ(clients[0]->front.log.back(), "start");
    EXPECT_EQ(clients[2]->front.log.back(), "start");
    EXPECT_NE(clients[1]->front.log.back(), "start");
}

TEST_F(NetLobby, JoinRefusesASessionOfAnotherKind) {
    ASSERT_TRUE(Host(7));  // a game mode this game does not have
    clients[0]->net.EnumSessions(nullptr);
    clients[0]->net.Update(0);
    // The session is still listed, so the refusal below comes from JoinSession looking at the
    // session's data and not from an empty search.
    ASSERT_EQ(clients[0]->net.GetSessionList()->size(), 1u);
    EXPECT_FALSE(clients[0]->net.JoinSession(0, "Able"));
    PumpAll();
    EXPECT_EQ(host->front.Room(), (std::vector<std::string>{"Boss"}));
}

// Bytes a hostile player sends in place of a message.
struct Hostile {
    const char* rule;
    std::vector<uint8_t> bytes;
    bool counted = true;  // false: refused as an honest player's out-of-date click
};

// Builds a join request whose fields may hold values outside the valid range. The encoder supplies
// the layout, and squad and slot are then written over it at bytes 8 and 12.
std::vector<uint8_t> JoinBytes(uint32_t player, int32_t squad, int32_t slot) {
    GameMessage m;
    m.id = kMsgJoinSquad;
    m.player = player;
    m.squad = squad;
    m.slot = slot;
    std::vector<uint8_t> bytes = EncodeGameMessage(m);
    std::memcpy(bytes.data() + 8, &squad, 4);  // out-of-range values are written as they are
    std::memcpy(bytes.data() + 12, &slot, 4);
    return bytes;
}

// Each row is sent raw by Baker, and afterwards slots, logs and chat must be as before on every
// machine. Able's and Boss's seats are there so that rows can aim at a taken slot.
TEST_F(NetLobby, MalformedMessagesAreRefusedWithNothingChanged) {
    Gather();
    host->net.JoinSquad(0, 0);
    clients[0]->net.JoinSquad(0, 1);
    clients[0]->net.SetReady(1);
    PumpAll();
    std::vector<uint8_t> shortJoin = JoinBytes(0, 1, 1);
    shortJoin.pop_back();
    std::vector<uint8_t> unknown = JoinBytes(0, 1, 1);
    // Only the low byte changes; the id's next byte is already 0x03, and 0x03F4 is 1012. The same
    // trick turns a join into a leave below, with 0x03EA for 1002.
    unknown[0] = 0xF4;  // 1012
    std::vector<uint8_t> chat = EncodeChatRequestMsg(0, 0, "");
    // Fills the entire text field, including the place of the closing zero, so the message has the
    // right size but its text has no end.
    std::memset(chat.data() + 12, 'x', kChatTextSize);
    const Hostile rows[] = {
        {"wrong size", shortJoin},
        {"unknown id", unknown},
        {"squad out of range", JoinBytes(0, 2, 0)},
        {"slot out of range", JoinBytes(0, 1, 4)},
        {"another player's slot", JoinBytes(0, 0, 1), false},
        {"leaving another player's slot", [] { auto b = JoinBytes(0, 0, 1); b[0] = 0xEA; return b; }(), false},  // 1002
        {"chat without its terminator", chat},
        {"chat to no such squad", EncodeChatRequestMsg(2, 5, "lost")},
    };
    Machine& baker = *clients[1];
    CNetServer* server = host->net.GetServer();
    // A running total, because the host's count is not reset between rows. Six of the eight rows
    // count, so the refusal budget must stay above six or Baker would be turned out before the
    // table ends.
    int32_t refused = 0;
    for (const Hostile& row : rows) {
        SCOPED_TRACE(row.rule);
        std::vector<std::string> slots, logs;
        for (Machine* m : All()) {
            slots.push_back(m->front.Slots());
            // The two sizes catch what Slots cannot: a report that reached a front end, or a chat
            // line that was stored, without any seat changing.
            logs.push_back(std::to_string(m->front.log.size()) + "/" + std::to_string(m->front.ChatLog().size()));
        }
        const int32_t chatLines = host->net.GetSession()->GetChatList()->count;
        // Sent through the engine client, below the game's own calls, since those take arguments
        // and build the message themselves.
        baker.net.GetClient()->GetEngineClient()->Send(row.bytes.data(), row.bytes.size());
        PumpAll();
        if (row.counted) ++refused;
        EXPECT_EQ(server->GetRefusedCount(baker.OwnId()), refused);
        EXPECT_EQ(host->net.GetSession()->GetChatList()->count, chatLines);
        size_t i = 0;
        for (Machine* m : All()) {
            EXPECT_EQ(m->front.Slots(), slots[i]);
            EXPECT_EQ(std::to_string(m->front.log.size()) + "/" + std::to_string(m->front.ChatLog().size()), logs[i]);
            ++i;
        }
    }
}

// The player id a client writes into a lobby action is not its to choose: the action is the
// sender's own, and every machine hears it as the sender's.
TEST_F(NetLobby, ALobbyActionNamingAnotherPlayerIsTheSendersOwn) {
    Gather();
    host->net.JoinSquad(0, 0);
    clients[0]->net.JoinSquad(0, 1);
    clients[1]->net.JoinSquad(0, 2);
    PumpAll();
    struct Row {
        const char* rule;
        uint32_t named;
    } rows[] = {
        {"its own id", clients[1]->OwnId()},
        {"no id", 0},
        {"another player's id", clients[0]->OwnId()},
        {"the host's id", host->OwnId()},
        {"an id no player has", 0xFFFFu},
    };
    uint8_t flag = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        GameMessage ready = MakeMessage(kMsgReady, row.named);
        // Flips the flag and stores the result, so the rows send 1, 0, 1, 0, 1. Every row
        // therefore has to change Baker's state, and a message that was ignored would show up as
        // the old slot text.
        ready.ready = flag ^= 1;
        const std::vector<uint8_t> bytes = EncodeGameMessage(ready);
        clients[1]->net.GetClient()->GetEngineClient()->Send(bytes.data(), bytes.size());
        PumpAll();
        // Only Baker's entry depends on the flag. Had the host believed the id in the message,
        // Able's or Boss's entry would have changed instead.
        const std::string expected = std::string("Boss 15, Able 15, Baker ") + (flag ? "r" : "15") + ", - | -, -, -, - | ";
        for (Machine* m : All()) EXPECT_EQ(m->front.Slots(), expected);
        EXPECT_EQ(host->net.GetServer()->GetRefusedCount(clients[1]->OwnId()), 0);
    }
}

TEST_F(NetLobby, APlayerWhoKeepsSendingMalformedMessagesIsTurnedOut) {
    Gather();
    // The id in little-endian order: 0xF4 + 3 * 256 = 1012, the same unknown id as in the table of
    // malformed messages.
    const uint8_t junk[] = {0xF4, 0x03, 0, 0};
    // One short of the budget, so Charlie must still be in the room after the pump. The single
    // message sent later brings the total to exactly kRefusalBudget, which is the point where he
    // is put out.
    for (int32_t i = 0; i < CNetServer::kRefusalBudget - 1; ++i) clients[2]->net.GetClient()->GetEngineClient()->Send(junk, 4);
    PumpAll();
    EXPECT_EQ(host->front.Room().size(), 4u) << "still within the budget";
    clients[2]->net.GetClient()->GetEngineClient()->Send(junk, 4);
    PumpAll();
    EXPECT_EQ(host->front.Room(), (std::vector<std::string>{"Boss", "Able", "Baker"}));
    EXPECT_EQ(clients[0]->front.log.back(), "leave Charlie");
    EXPECT_EQ(clients[2]->front.log.back(), "closed");
}

TEST_F(NetLobby, AClientRefusesWhatTheHostMayNotSend) {
    Gather();
    host->net.JoinSquad(0, 0);
    PumpAll();
    Machine& able = *clients[0];
    // The engine below the host's game server, so the test can send one client bytes that the
    // server's own calls would not produce.
    CYPlayServer* engine = host->net.GetServer()->GetEngineServer();
    std::vector<uint8_t> chat = EncodeChatMsg(host->OwnId(), "");
    std::memset(chat.data() + 8, 'x', kChatTextSize);
    const Hostile rows[] = {
        {"slot out of range", JoinBytes(host->OwnId(), 0, 9)},
        {"chat without its terminator", chat},
    };
    for (const Hostile& row : rows) {
        SCOPED_TRACE(row.rule);
        const std::string slots = able.front.Slots();
        const size_t heard = able.front.log.size();
        const int32_t chatLines = able.net.GetSession()->GetChatList()->count;
        engine->Send(able.OwnId(), row.bytes.data(), row.bytes.size());
        PumpAll();
        EXPECT_EQ(able.front.Slots(), slots);
        EXPECT_EQ(able.front.log.size(), heard);
        EXPECT_EQ(able.net.GetSession()->GetChatList()->count, chatLines);
    }
    EXPECT_EQ(able.net.GetClient()->GetRefusedCount(), 2);
    // A lobby message naming no player reaches the lobby with none, which changes nothing, and a
    // chat line from no player shows nothing; neither counts.
    const std::string slots = able.front.Slots();
    const std::vector<uint8_t> noSuchPlayer = JoinBytes(12345, 1, 1);
    engine->Send(able.OwnId(), noSuchPlayer.data(), noSuchPlayer.size());
    PumpAll();
    // The message is well formed, so it is not refused: the front end hears of it with a null
    // player, and squad 1, slot 1 stays empty.
    EXPECT_EQ(able.front.log.back(), "join null 11");
    const size_t heard = able.front.log.size();
    const std::vector<uint8_t> ghost = EncodeChatMsg(12345, "ghost");
    engine->Send(able.OwnId(), ghost.data(), ghost.size());
    PumpAll();
    EXPECT_EQ(able.front.log.size(), heard) << "no line is shown";
    EXPECT_EQ(able.front.Slots(), slots);
    EXPECT_EQ(able.net.GetClient()->GetRefusedCount(), 2);
    const uint8_t junk[] = {0xF4, 0x03, 0, 0};
    // Starts at 2 because both rows above have already been counted. If a counted row is added
    // there, this start must move with it, or more junk is sent than the budget needs.
    for (int32_t i = 2; i < CNetClient::kRefusalBudget; ++i) engine->Send(able.OwnId(), junk, 4);
    PumpAll();
    EXPECT_EQ(able.front.log.back(), "closed") << "a host that keeps at it is left";
    EXPECT_EQ(host->front.log.back(), "leave Able");
}

// Fixes the byte layout in both directions: 272 bytes, with the mission at 0 in little-endian
// order (0x0102 is stored as 02 01), the name in the 256 bytes from 4, the mode at 260 and the
// option at 268.
TEST(SessionAppData, GoldenBytesBothWays) {
    SessionAppData data;
    data.mission = 0x0102;
    // The "!" is no hex digit, so it ends the escape and the string holds seven characters. The
    // encoder drops the control byte 0x1b, leaving the six of "Ridge!".
    std::strcpy(data.missionName, "Ridge\x1b!");
    data.mode = 2;
    data.value = 0;
    data.option = 1;
    std::vector<uint8_t> expected(272, 0);
    expected[0] = 0x02;
    expected[1] = 0x01;
    std::memcpy(expected.data() + 4, "Ridge!", 6);
    expected[260] = 2;
    expected[268] = 1;
    EXPECT_EQ(EncodeSessionAppData(data), expected) << "control bytes leave the name";
    const auto back = DecodeSessionAppData(expected.data(), expected.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mission, 0x0102);
    EXPECT_STREQ(back->missionName, "Ridge!");
    EXPECT_EQ(back->mode, 2);
    EXPECT_EQ(back->option, 1);

    std::vector<uint8_t> unterminated = expected;
    // Fills all 256 bytes of the name without a zero. Decoding still succeeds but keeps 255
    // characters, so the result has room for its terminator.
    std::memset(unterminated.data() + 4, 'M', 256);
    ASSERT_TRUE(DecodeSessionAppData(unterminated.data(), unterminated.size()));
    EXPECT_EQ(std::strlen(DecodeSessionAppData(unterminated.data(), unterminated.size())->missionName), 255u);
    // One byte short of 272 is enough for the decoder to return nothing.
    EXPECT_FALSE(DecodeSessionAppData(expected.data(), 271));
    std::vector<uint8_t> coop = expected, other = expected, negative = expected;
    coop[260] = 1;
    other[260] = 3;
    // Byte 3 is the highest of the mission number, so 0x80 sets its sign bit and makes the mission
    // negative. Such data still decodes; it is IsPlayable that turns it down, as it does mode 3.
    negative[3] = 0x80;
    EXPECT_TRUE(IsPlayable(*DecodeSessionAppData(coop.data(), coop.size())));
    EXPECT_FALSE(IsPlayable(*DecodeSessionAppData(other.data(), other.size())));
    EXPECT_FALSE(IsPlayable(*DecodeSessionAppData(negative.data(), negative.size())));
}

}  // namespace
