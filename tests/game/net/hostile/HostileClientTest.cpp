// A client under attack, over real UDP on 127.0.0.1: a hostile host (the Trapper) hosts a
// session through the session layer, greets the client (the Victim) as a host does, seats both
// in the lobby, and then sends what a host never sends. Each row checks the client's side: it
// lives, its roster stays a one-to-one map of the session's players to slots inside the table,
// a refused message changes nothing, and after the budget the client leaves as if the host had
// closed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "HostilePeers.h"
#include "LobbyMachine.h"
#include "game/net/EngineMessages.h"
#include "game/net/GameProtocol.h"
#include "game/net/NetClient.h"
#include "game/net/SessionAppData.h"
#include "game/net/YPlayClient.h"
#include "game/net/SessionPlayer.h"
#include "game/net/YPlaySession.h"
#include "platform/net/ControlMessages.h"

namespace {

using platform::net::Channel;




Bytes UnitStates(float x) {
    GameMessage m = MakeMessage(kMsgUnitStates);
    m.states.push_back(NetUnitState{1, 0, 1.0f, 2.0f, 3.0f, 0, 0, 255, 0});
    Bytes bytes = EncodeGameMessage(m);
    uint32_t raw;
    std::memcpy(&raw, &x, 4);
    Put32(bytes, 4 + 8, raw);
    return bytes;
}


class ClientUnderAttack : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(trap.Start());
        ASSERT_TRUE(JoinLobby(victim, trap.Port(), "Victim"));
        ASSERT_TRUE(Until([&] { return victim.menus.Room() == std::vector<std::string>{"Trapper", "Victim"}; }));
        ASSERT_EQ(victim.OwnName(), "Victim");
        trap.Send(Seat(kMsgJoinSquad, trap.HostId(), 0, 0));
        trap.Send(Seat(kMsgJoinSquad, trap.VictimId(), 1, 2));
        ASSERT_TRUE(Until([&] { return victim.menus.Slots() == kSeated; })) << victim.menus.Slots();
        ASSERT_EQ(Refused(), 0);
    }

    template <typename Done>
    bool Until(Done done, int32_t limitMs = 3000) {
        return PumpUntil({&victim}, [&] {
            trap.Pump();
            return done();
        }, limitMs);
    }
    int32_t Refused() { return victim.net.GetClient()->GetRefusedCount(); }
    int32_t Players() { return victim.net.GetSession()->GetPlayerList()->count; }

    // Sends a row the client must refuse; nothing of the client's lobby changes.
    void ExpectRefused(const Row& row) {
        SCOPED_TRACE(row.rule);
        const int32_t refused = Refused(), reports = victim.menus.reports, players = Players();
        const int32_t chat = victim.net.GetSession()->GetChatList()->count;
        ASSERT_TRUE(trap.Send(row.bytes, row.channel));
        EXPECT_TRUE(Until([&] { return Refused() == refused + 1; }));
        EXPECT_EQ(victim.menus.reports, reports);
        EXPECT_EQ(victim.menus.Slots(), kSeated);
        EXPECT_EQ(Players(), players);
        EXPECT_EQ(victim.net.GetSession()->GetChatList()->count, chat);
        EXPECT_EQ(RosterFault(victim), "");
    }

    // Sends the bytes and, after them, a chat line from the host; once the line is in, the
    // bytes have been taken.
    void SendMarked(const Bytes& bytes) {
        ASSERT_TRUE(trap.Send(bytes));
        const std::string mark = "mark " + std::to_string(++marks);
        ASSERT_TRUE(trap.Send(EncodeChatMsg(trap.HostId(), mark.c_str())));
        ASSERT_TRUE(Until([&] {
            const ChatEntry* newest = victim.net.GetSession()->GetChatList()->first;
            while (newest && newest->next) newest = newest->next;
            return newest && mark == newest->text;
        }));
    }

    // Sends a row and, after it, a message the client refuses: once that is counted the row
    // has been taken. The roster must be whole whatever the row did.
    void Send(const Row& row) {
        SCOPED_TRACE(row.rule);
        const int32_t refused = Refused();
        ASSERT_TRUE(trap.Send(row.bytes, row.channel));
        ASSERT_TRUE(trap.Send(Fixed(1012, 2), row.channel));
        EXPECT_TRUE(Until([&] { return Refused() >= refused + 1; }));
        EXPECT_EQ(RosterFault(victim), "");
    }

    static constexpr const char* kSeated = "Trapper, -, -, - | -, -, Victim, -";
    HostileHost trap;
    LobbyMachine victim{kNetRoleClient};
    int32_t marks = 0;
};

TEST_F(ClientUnderAttack, MessagesOutOfShapeOrNamingNoPlayerAreRefusedWithNothingChanged) {
    Bytes chat = EncodeChatMsg(trap.HostId(), "");
    std::fill(chat.begin() + 8, chat.end(), 'x');
    const Row rows[] = {
        {"one byte", {0xE9}},
        {"unknown id", Fixed(1012, 16)},
        {"wrong size: a join one byte short", [] { Bytes b = Seat(kMsgJoinSquad, 0, 0, 1); b.pop_back(); return b; }()},
        {"squad out of range", Seat(kMsgJoinSquad, trap.HostId(), 2, 0)},
        {"slot out of range", Seat(kMsgLeaveSquad, trap.HostId(), 0, -1)},
        {"chat without its terminator", chat},
        {"an own id one byte short", Resized(EncodePlayerIdMsg(trap.VictimId()), kPlayerIdMsgSize - 1)},
        {"unit states with a position not a number", UnitStates(std::numeric_limits<float>::quiet_NaN()),
         Channel::Sequenced},
    };
    for (const Row& row : rows) ExpectRefused(row);
    EXPECT_TRUE(victim.net.GetClient()->GetEngineClient()->IsJoined()) << "eight refusals are within the budget";
}

// A lobby message, an arrival or a departure naming an id the session does not know reaches the
// lobby with no player, and a chat line from such an id shows no line: nothing changes and nothing
// counts against the host. Naming a seated player, it is taken.
TEST_F(ClientUnderAttack, LobbyMessagesNamingNoPlayerChangeNothingAndAreNotCounted) {
    const uint32_t trapper = trap.HostId();
    Bytes equipment = Fixed(kMsgEquipment, 152);
    Put32(equipment, 4, 4242);
    const int32_t status = victim.menus.roster.GetSlotStatus(0, 0);
    struct LobbyRow {
        const char* rule;
        Bytes bytes;
        const char* slots;   // the client's lobby after the row
        int32_t hostStatus;  // the host's slot status after the row
    } rows[] = {
        {"a join into an empty slot, naming no player", Seat(kMsgJoinSquad, 4242, 0, 1), kSeated, status},
        {"a join into the host's slot, naming no player", Seat(kMsgJoinSquad, 4242, 0, 0), kSeated, status},
        {"a join into the client's slot, naming no player", Seat(kMsgJoinSquad, 4242, 1, 2), kSeated, status},
        {"equipment naming no player", equipment, kSeated, status},
        {"a status naming no player", Flag(kMsgMemberMode, 4242, 16), kSeated, status},
        {"a ready flag naming no player", Flag(kMsgReady, 4242, 1), kSeated, status},
        {"a player of id 0", EncodeCreatePlayerMsg(0, "Zero"), kSeated, status},
        {"the departure of no player", EncodeDestroyPlayerMsg(4242), kSeated, status},
        {"an arrival one byte short", Resized(EncodeCreatePlayerMsg(5555, "Short"), kCreatePlayerMsgSize - 1), kSeated,
         status},
        {"the host's departure one byte short", Resized(EncodeDestroyPlayerMsg(trapper), kDestroyPlayerMsgSize - 1),
         kSeated, status},
        {"a chat line from no player", EncodeChatMsg(4242, "ghost"), kSeated, status},
        {"a status naming the host", Flag(kMsgMemberMode, trapper, 16), kSeated, 16},
        {"a ready flag naming the host", Flag(kMsgReady, trapper, 1), "Trapper r, -, -, - | -, -, Victim, -", 16},
    };
    for (const LobbyRow& row : rows) {
        SCOPED_TRACE(row.rule);
        const size_t lines = victim.menus.roster.GetChatLog().size();
        SendMarked(row.bytes);
        EXPECT_EQ(Refused(), 0);
        EXPECT_EQ(victim.menus.roster.GetChatLog().size(), lines + 1) << "only the mark is shown";
        EXPECT_EQ(victim.menus.Slots(), row.slots);
        EXPECT_EQ(victim.menus.roster.GetSlotStatus(0, 0), row.hostStatus);
        EXPECT_EQ(Players(), 2);
        EXPECT_EQ(RosterFault(victim), "");
    }
    EXPECT_TRUE(victim.net.GetClient()->GetEngineClient()->IsJoined());
}

// This machine's own id as the host tells it: an id the session does not know leaves the lobby
// with no local player and counts nothing against the host, while the session keeps its own
// record; the own id again gives the lobby its player back.
TEST_F(ClientUnderAttack, AnOwnIdNamingNoPlayerLeavesTheLobbyWithoutOneAndIsNotCounted) {
    const SessionPlayer* self = victim.net.GetSession()->FindPlayer(trap.VictimId());
    ASSERT_NE(self, nullptr);
    ASSERT_EQ(victim.menus.roster.GetLocalPlayer(), self);
    const struct Step {
        const char* rule;
        Bytes bytes;
        const SessionPlayer* local;  // the lobby's local player after the step
    } steps[] = {
        {"its own id again", EncodePlayerIdMsg(trap.VictimId()), self},
        {"an id the session does not know", EncodePlayerIdMsg(4242), nullptr},
        {"its own id once more", EncodePlayerIdMsg(trap.VictimId()), self},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.rule);
        SendMarked(step.bytes);
        EXPECT_EQ(victim.menus.roster.GetLocalPlayer(), step.local);
        EXPECT_EQ(Refused(), 0);
        EXPECT_EQ(victim.OwnName(), "Victim") << "the session keeps its own record";
        EXPECT_EQ(Players(), 2);
        EXPECT_EQ(victim.menus.Slots(), kSeated);
        EXPECT_EQ(RosterFault(victim), "");
    }
    EXPECT_TRUE(victim.net.GetClient()->GetEngineClient()->IsJoined());
}

TEST_F(ClientUnderAttack, WhatAHostMayNotSayKeepsTheRosterWhole) {
    const uint32_t trapper = trap.HostId(), self = trap.VictimId();
    const Row rows[] = {
        {"a known player announced again, renamed", EncodeCreatePlayerMsg(trapper, "Trapper Two")},
        {"a seated player seated in a second slot", Seat(kMsgJoinSquad, trapper, 1, 0)},
        {"a player seated in another's slot", Seat(kMsgJoinSquad, trapper, 1, 2)},
        {"the client's own departure", EncodeDestroyPlayerMsg(self)},
        {"a squad name longer than its field",
         [] { Bytes b = Fixed(kMsgSquadName, 140); std::fill(b.begin() + 12, b.end(), 'n'); return b; }()},
        {"the mission start", Fixed(kMsgMissionStart, 2)},
    };
    for (const Row& row : rows) Send(row);
    EXPECT_EQ(victim.menus.Room(), (std::vector<std::string>{"Trapper", "Victim"}));
    EXPECT_EQ(victim.OwnName(), "Victim") << "the client keeps its own record";
    EXPECT_EQ(victim.menus.lastSquadName, std::string(kSquadNameSize - 1, 'n'));
    EXPECT_EQ(victim.menus.missionStarts, 1);
}

// A host that announces one id twice: the session holds two records of it, and every lookup,
// seat and departure takes the older until it has gone. The room never holds a freed record.
TEST_F(ClientUnderAttack, AnIdAnnouncedTwiceIsTheOlderRecordUntilItHasGone) {
    const uint32_t twice = 7000;
    // The older's ready flag is not the newer's.
    const char* const kNewerSeated = "Trapper, New, -, - | -, -, Victim, -";
    struct Step {
        const char* rule;
        Bytes bytes;
        int32_t players;     // records in the session after the step
        const char* slots;   // the client's lobby after the step
        int32_t refusals;    // refusals counted by then
    } steps[] = {
        {"announced as Old", EncodeCreatePlayerMsg(twice, "Old"), 3, kSeated, 0},
        {"announced again as New", EncodeCreatePlayerMsg(twice, "New"), 4, kSeated, 0},
        {"seated", Seat(kMsgJoinSquad, twice, 0, 1), 4, "Trapper, Old, -, - | -, -, Victim, -", 0},
        {"ready", Flag(kMsgReady, twice, 1), 4, "Trapper, Old r, -, - | -, -, Victim, -", 0},
        {"chat from it", EncodeChatMsg(twice, "hello"), 4, "Trapper, Old r, -, - | -, -, Victim, -", 0},
        {"the departure of the older", EncodeDestroyPlayerMsg(twice), 3, kSeated, 0},
        {"the newer seated, never announced to the room", Seat(kMsgJoinSquad, twice, 0, 1), 3, kNewerSeated, 0},
        {"chat from the newer", EncodeChatMsg(twice, "again"), 3, kNewerSeated, 0},
        {"the departure of the newer", EncodeDestroyPlayerMsg(twice), 2, kSeated, 0},
        {"a departure with neither left", EncodeDestroyPlayerMsg(twice), 2, kSeated, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.rule);
        SendMarked(step.bytes);
        EXPECT_EQ(Players(), step.players);
        EXPECT_EQ(victim.menus.Slots(), step.slots);
        EXPECT_EQ(Refused(), step.refusals);
        EXPECT_EQ(RosterFault(victim), "");
    }
    EXPECT_EQ(victim.menus.Room(), (std::vector<std::string>{"Trapper", "Victim"}));
    // Announced again and again, one id fills the list to its limit and no further.
    for (int32_t n = 0; n < CYPlaySession::kPlayerLimit + 4; ++n) trap.Send(EncodeCreatePlayerMsg(twice, "Many"));
    ASSERT_TRUE(trap.Send(EncodeChatMsg(trap.HostId(), "last")));
    ASSERT_TRUE(Until([&] { return victim.menus.roster.GetChatLog().back().text == "last"; }));
    EXPECT_EQ(Players(), CYPlaySession::kPlayerLimit);
    EXPECT_EQ(victim.menus.Room(), (std::vector<std::string>{"Trapper", "Victim", "Many"})) << "the room holds the older once";
    EXPECT_EQ(RosterFault(victim), "");
}

TEST_F(ClientUnderAttack, FloodsOfPlayersAndChatStayBounded) {
    // More players than the session holds: the list stops at its limit, the room at its size.
    for (uint32_t id = 5000; id < 5000 + CYPlaySession::kPlayerLimit + 4; ++id)
        trap.Send(EncodeCreatePlayerMsg(id, ("P" + std::to_string(id)).c_str()));
    ASSERT_TRUE(trap.Send(EncodeChatMsg(trap.HostId(), "all sent")));
    ASSERT_TRUE(Until([&] { return victim.menus.roster.GetChatLog().back().text == "all sent"; }));
    EXPECT_EQ(Refused(), 0) << "the players past the limit reach the lobby as none";
    EXPECT_EQ(Players(), CYPlaySession::kPlayerLimit);
    EXPECT_EQ(victim.menus.Room().size(), static_cast<size_t>(CLobbyRoster::kRoomSize));
    EXPECT_EQ(RosterFault(victim), "");
    // A player the room has no place for is seated as the host says, and leaves the slot empty.
    const uint32_t roomless = 5000 + CYPlaySession::kPlayerLimit - 3;
    ASSERT_TRUE(trap.Send(Seat(kMsgJoinSquad, roomless, 0, 1)));
    ASSERT_TRUE(Until([&] { return victim.menus.Slots() == "Trapper, P" + std::to_string(roomless) + ", -, - | -, -, Victim, -"; }))
        << victim.menus.Slots();
    EXPECT_EQ(Refused(), 0);
    EXPECT_EQ(RosterFault(victim), "");
    for (uint32_t id = 5000; id < 5000 + CYPlaySession::kPlayerLimit - 2; ++id) trap.Send(EncodeDestroyPlayerMsg(id));
    EXPECT_TRUE(Until([&] { return Players() == 2; }));
    EXPECT_EQ(victim.menus.Room(), (std::vector<std::string>{"Trapper", "Victim"}));
    EXPECT_EQ(victim.menus.Slots(), kSeated);
    EXPECT_EQ(RosterFault(victim), "");

    // Chat far past what the session keeps.
    const size_t notices = victim.menus.roster.GetChatLog().size();
    const int32_t lines = CYPlaySession::kChatLimit + 500;
    for (int32_t i = 0; i < lines; ++i) trap.Send(EncodeChatMsg(trap.HostId(), ("line " + std::to_string(i)).c_str()));
    EXPECT_TRUE(Until([&] {
        const ChatEntry* newest = victim.net.GetSession()->GetChatList()->first;
        while (newest && newest->next) newest = newest->next;
        return newest && std::string(newest->text) == "line " + std::to_string(lines - 1);
    }, 10000));
    EXPECT_EQ(victim.net.GetSession()->GetChatList()->count, CYPlaySession::kChatLimit);
    EXPECT_EQ(victim.menus.roster.GetChatLog().size(), notices + size_t(lines)) << "the lobby's log keeps every line within its bytes";
    EXPECT_LE(victim.menus.roster.GetChatLogBytes(), CLobbyRoster::kChatLogBytes);
    EXPECT_EQ(victim.menus.roster.GetChatLog().back().text, "line " + std::to_string(lines - 1));
    EXPECT_TRUE(victim.net.GetClient()->GetEngineClient()->IsJoined());
}

TEST_F(ClientUnderAttack, AHostThatSpendsTheBudgetIsLeft) {
    std::mt19937 random(49);
    int sent = 0;
    while (victim.menus.serverClosed == 0 && sent < 200) {
        Bytes bytes(1 + random() % 1100);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        trap.Send(bytes, random() % 2 ? Channel::Reliable : Channel::Sequenced);
        ++sent;
        Until([] { return true; }, 0);
        ASSERT_EQ(RosterFault(victim), "") << "after " << sent;
    }
    EXPECT_TRUE(Until([&] { return victim.menus.serverClosed == 1 && !trap.Pump(); }));
    EXPECT_FALSE(victim.net.GetClient()->GetEngineClient()->IsJoined());
    // The client can search and join again.
    HostileHost second;
    ASSERT_TRUE(second.Start());
    EXPECT_TRUE(JoinLobby(victim, second.Port(), "Victim"));
}

// A host that connects but never answers the hello, then one that answers and sends what no
// session sends: the client waits its bounded time, joins elsewhere, and ignores the rest.
TEST(ClientAgainstABareHost, AHalfOpenHandshakeEndsInTimeAndControlJunkIsIgnored) {
    RawEnetHost bare;
    std::atomic<bool> done{false};
    std::thread service([&] {
        while (!done) bare.Service(5);
    });
    LobbyMachine victim(kNetRoleClient);
    EXPECT_FALSE(JoinLobby(victim, bare.Port(), "Victim")) << "no welcome ever comes";
    EXPECT_EQ(victim.net.GetClient()->GetEngineClient()->GetLastJoinResult(), platform::net::JoinResult::NoAnswer);
    done = true;
    service.join();
    EXPECT_EQ(bare.hellos, 1u);

    RawEnetHost answering;
    answering.welcome = true;
    done = false;
    service = std::thread([&] {
        while (!done) answering.Service(5);
    });
    ASSERT_TRUE(JoinLobby(victim, answering.Port(), "Victim")) << "the client joins anew after the time-out";
    done = true;
    service.join();
    std::mt19937 random(3);
    Bytes junk(200);
    for (uint8_t& b : junk) b = static_cast<uint8_t>(random());
    const Row rows[] = {
        {"a second welcome", platform::net::EncodeWelcome({4002, 4003})},
        {"a refusal after the welcome", platform::net::EncodeRefusal(platform::net::JoinResult::Full)},
        {"a challenge after the welcome", platform::net::EncodeChallenge(platform::net::Challenge{})},
        {"random bytes on the control channel", junk},
    };
    for (const Row& row : rows) answering.Send(3, row.bytes);
    answering.Send(0, Resized(Seat(kMsgJoinSquad, 4000, 0, 0), platform::net::kPacketLimit + 1));
    answering.Send(1, Bytes(64 * 1024, 0xEE), ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
    // The oversized reliable packet is never taken, so what follows it on its channel waits
    // for good: the last message goes on the sequenced channel.
    answering.Send(1, Fixed(1012, 2), 0);
    EXPECT_TRUE(PumpUntil({&victim}, [&] {
        answering.Service(1);
        return victim.net.GetClient()->GetRefusedCount() >= 1;
    }));
    EXPECT_EQ(victim.net.GetClient()->GetRefusedCount(), 1) << "only the unknown id reached the game";
    EXPECT_TRUE(victim.net.GetClient()->GetEngineClient()->IsJoined());
    EXPECT_EQ(victim.menus.serverClosed, 0);
}

// The client's port is known to whoever answered its search: a stranger connects to it before
// the client joins. The client takes no connection it did not make, and its join succeeds.
TEST(ClientAgainstAStranger, AConnectionFromAnyoneButItsHostIsNeverTakenAndTheJoinSucceeds) {
    LobbyMachine host(kNetRoleHostAndPlayer);
    ASSERT_TRUE(HostLobby(host, "Boss", 8));
    const uint16_t port = HostPort(host);
    platform::net::EnetTransport* transport = nullptr;
    LobbyMachine victim(kNetRoleClient, [&transport] {
        platform::net::EnetOptions options;
        options.bindAddress = "127.0.0.1";
        auto made = std::make_unique<platform::net::EnetTransport>(options);
        transport = made.get();
        return made;
    });
    ASSERT_NE(transport, nullptr);
    ASSERT_TRUE(victim.net.GetClient()->EnumSessions("127.0.0.1", port)) << "the search opens the client's port";
    RawEnetPeer stranger;
    stranger.StartConnect(transport->GetPort(), platform::net::kControlMagic);
    stranger.Service(200);
    EXPECT_TRUE(JoinLobby(victim, port, "Victim")) << "join result "
        << int(victim.net.GetClient()->GetEngineClient()->GetLastJoinResult());
    EXPECT_TRUE(PumpUntil({&host, &victim}, [&] {
        stranger.Service(1);
        return victim.menus.Room() == std::vector<std::string>{"Boss", "Victim"};
    }));
    EXPECT_FALSE(stranger.IsConnected());
}

// A machine on the network that answers every search it hears with `sessions` sessions of its
// own making, all from one UDP port on 127.0.0.1 (port 0: one the system picks).
class SessionFlooder {
public:
    SessionFlooder(int32_t sessions, uint16_t port) : m_sessions(sessions) {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        socklen_t length = sizeof address;
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0) return;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        timeval wait{0, 20000};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        m_thread = std::thread([this] { Answer(); });
    }
    ~SessionFlooder() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        close(m_socket);
    }
    uint16_t Port() const { return m_port; }

private:
    void Answer() {
        uint8_t buffer[2048];
        while (!m_stop) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t size = recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            const auto request = size > 0 ? platform::net::DecodeSearchRequest(buffer, size_t(size)) : std::nullopt;
            if (!request) continue;
            SessionAppData app;
            app.mode = 1;
            for (int32_t n = 0; n < m_sessions; ++n) {
                platform::net::SearchAnswer answer;
                answer.application = request->application;
                answer.instance.bytes[0] = uint8_t(n), answer.instance.bytes[1] = uint8_t(n >> 8), answer.instance.bytes[15] = 0xF1;
                answer.nonce = request->nonce;
                answer.maxPlayers = 2;
                answer.currentPlayers = 1;
                answer.name = "Fake " + std::to_string(n);
                answer.appData = EncodeSessionAppData(app);
                const Bytes bytes = platform::net::EncodeSearchAnswer(answer);
                sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
            }
        }
    }

    int32_t m_sessions;
    int m_socket = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// However many sessions a machine on the local network answers a search of it with, a host the
// player then names by its address is listed and can be joined; a named host that answers with
// a flood of its own is listed only so far.
TEST(ClientSearching, AFloodOfSessionsKeepsNoNamedHostOffTheList) {
    const int32_t limit = CYPlayClient::kHostListLimit;
    const struct Row {
        int32_t sessions;
        const char* named;  // the host as the player names it
    } rows[] = {{limit - 1, "127.0.0.1"}, {limit, "127.0.0.1"}, {200, "127.0.0.1"}, {200, "localhost"}};
    for (const Row& row : rows) {
        const int32_t sessions = row.sessions;
        SCOPED_TRACE(std::to_string(sessions) + " sessions, the host named " + row.named);
        LobbyMachine host(kNetRoleHostAndPlayer), client(kNetRoleClient);
        ASSERT_TRUE(HostLobby(host, "Boss", 2));
        SessionFlooder flooder(sessions, platform::net::kDefaultPort);
        if (flooder.Port() == 0) GTEST_SKIP() << "the search port is taken";
        CNetClient& peer = *client.net.GetClient();
        const HostList& list = *client.net.GetSessionList();
        peer.ClearSessionList();
        ASSERT_TRUE(peer.EnumSessions(nullptr, -1));
        ASSERT_TRUE(PumpUntil({&client}, [&] { return list.size() == size_t(std::min(sessions, limit)); }));
        ASSERT_TRUE(peer.EnumSessions(row.named, HostPort(host)));
        const auto listedAt = [&] {
            for (size_t i = 0; i < list.size(); ++i)
                if (std::string(list[i]->name).rfind("Fake", 0) != 0) return int32_t(i);
            return -1;
        };
        ASSERT_TRUE(PumpUntil({&client, &host}, [&] { return listedAt() >= 0; })) << "the named host is not listed";
        EXPECT_EQ(list.size(), size_t(std::min(sessions, limit) + 1));
        EXPECT_TRUE(client.net.JoinSession(listedAt(), "Able"));
    }
    // Named itself, the flooder is listed as far as a named host may be.
    LobbyMachine client(kNetRoleClient);
    SessionFlooder flooder(3 * limit, 0);
    const HostList& list = *client.net.GetSessionList();
    ASSERT_TRUE(client.net.GetClient()->EnumSessions("127.0.0.1", flooder.Port()));
    EXPECT_TRUE(PumpUntil({&client}, [&] { return list.size() == size_t(2 * limit); }));
    PumpUntil({&client}, [] { return false; }, 300);
    EXPECT_EQ(list.size(), size_t(2 * limit));
}

}  // namespace
