// The session wrappers on the in-memory network: a host and three clients, each with its own
// session record and a handler that writes down what it is told.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/net/EngineMessages.h"
#include "game/net/HostSettings.h"
#include "game/net/NetPeer.h"
#include "game/net/YPlayClient.h"
#include "game/net/YPlayServer.h"
#include "game/net/YPlaySession.h"
#include "platform/net/MemoryHub.h"

namespace {

// Runs a host and its clients in one thread and checks what their handlers were told and what
// their session records hold afterwards. A call on a client or the server puts messages on the
// shared hub; PumpAll alternates between delivering them and letting each machine handle its
// arrivals, which ends in RecordingPeer adding a line to its log. Results of remote actions can
// therefore be checked only after PumpAll. Players are looked up in the machine's own session
// record, and one that is not listed there shows up in the log as "?".
std::string Name(const SessionPlayer* player) { return player ? player->name : "?"; }

// Writes one line per message; checks that a departing player is still listed while it runs.
class RecordingPeer : public CNetPeer {
public:
    explicit RecordingPeer(CYPlaySession& session) : m_session(session) {}
    bool OnMessage(uint32_t type, const void* message) override {
        switch (type) {
        case kNetMsgCreatePlayer: {
            const auto* m = static_cast<const NetPlayerMessage*>(message);
            log.push_back("create " + Name(m->player));
            break;
        }
        case kNetMsgDestroyPlayer: {
            const auto* m = static_cast<const NetPlayerMessage*>(message);
            // The name comes from the session record, not from the message: had the record been
            // removed before the handler ran, the line would read "destroy ?" and the departure
            // test would fail.
            log.push_back("destroy " + Name(m_session.FindPlayer(m->id)));
            break;
        }
        case kNetMsgReceive: {
            const auto* m = static_cast<const NetReceiveMessage*>(message);
            OnReceive(*m);
            break;
        }
        case kNetMsgTerminateSession:
            log.push_back("terminated");
            break;
        case kNetMsgEnumHostsResponse:
            log.push_back("found");
            break;
        }
        return true;
    }

    std::vector<std::string> log;
    std::function<void(const NetReceiveMessage&)> onChatRequest;

private:
    void OnReceive(const NetReceiveMessage& m) {
        // Payloads that match none of the engine types below are logged by their size alone.
        switch (EngineTypeOf(m.data, m.size).value_or(0)) {
        case kCreatePlayerMsg:
            log.push_back("player " + std::string(DecodeCreatePlayerMsg(m.data, m.size)->name));
            break;
        case kDestroyPlayerMsg:
            log.push_back("gone " + Name(m_session.FindPlayer(*DecodeIdMsg(kDestroyPlayerMsg, m.data, m.size))));
            break;
        case kPlayerIdMsg:
            // The message carries only an id, so the name can be found only if the player's own
            // record arrived earlier. "own id Charlie" in a log thus proves that order too.
            log.push_back("own id " + Name(m_session.FindPlayer(*DecodeIdMsg(kPlayerIdMsg, m.data, m.size))));
            break;
        case kChatRequestMsg:
            // Calling an empty std::function throws, and only the host's peer is given a handler.
            if (onChatRequest) onChatRequest(m);
            break;
        case kChatMsg:
            log.push_back("chat " + std::string(DecodeChatMsg(m.data, m.size)->text));
            break;
        default:
            log.push_back("game " + std::to_string(m.size));
            break;
        }
    }
    CYPlaySession& m_session;
};

struct Machine {
    // The peer keeps a reference to the session, so the session is declared before it and outlives
    // it. The session gets the machine's own lock, which must live as long.
    explicit Machine(platform::net::MemoryHub& hub) : peer(session) {
        session.Init(lock);
        factory = [&hub] { return hub.CreateEndpoint(); };
    }
    std::recursive_mutex lock;
    CYPlaySession session;
    RecordingPeer peer;
    TransportFactory factory;
};

struct Client : Machine {
    // The Machine base is complete before client is built, so the factory, session and peer handed
    // over here already exist; on destruction the client goes first, while they are still there.
    explicit Client(platform::net::MemoryHub& hub) : Machine(hub), client(factory) { client.Init(&session, true, &peer); }
    CYPlayClient client;
};

struct Host : Machine {
    explicit Host(platform::net::MemoryHub& hub) : Machine(hub), server(factory) { server.Init(&session, &peer); }
    CYPlayServer server;
};

class SessionLayer : public testing::Test {
protected:
    SessionLayer() {
        for (int i = 0; i < 3; ++i) clients.push_back(std::make_unique<Client>(hub));
        // Chat goes by way of the host: a client's request arrives here during the host's Pump and
        // is sent out again under the requester's id. Without this handler a client's line would
        // reach nobody.
        host.peer.onChatRequest = [this](const NetReceiveMessage& m) {
            host.server.BroadcastChat(m.sender, DecodeChatRequestMsg(m.data, m.size)->text);
        };
    }

    bool HostSession(int32_t maxPlayers = 8, const char* password = "") {
        HostSettings settings;
        std::strcpy(settings.sessionName, "Glen Room");
        std::strcpy(settings.hostName, "Boss");
        settings.maxPlayers = maxPlayers;
        settings.passwordFlag = password[0] != '\0';
        std::strcpy(settings.password, password);
        // The first byte is 7 and the other 271 are zero; the search test looks for both the size
        // and the 7 in the list entry. The settings point into this local array, which lasts until
        // the return.
        const uint8_t appData[272] = {7};
        settings.appData = appData;
        settings.appDataSize = sizeof appData;
        return host.server.CreateSession(&settings);
    }

    bool Join(Client& c, const char* name) {
        // The search answer is taken in by the client's own Pump, without a step of the network.
        // Entry 0 is the one joined, so the wanted session must be first in the client's list;
        // with an empty list no join is tried.
        c.client.EnumSession("hub", host.server.GetPort());
        c.client.Pump();
        return c.client.GetHostCount() > 0 && c.client.JoinSession(0, name);
    }

    // Steps the network and runs every machine's arrivals until nothing moves (bounded).
    void PumpAll() {
        for (int i = 0; i < 50; ++i) {
            host.server.Pump();
            for (auto& c : clients) c->client.Pump();
            // Asked only after everyone has been pumped, because handling a message can send new
            // ones: a chat request taken by the host puts the broadcast in flight within the same
            // round.
            if (hub.GetInFlightCount() == 0) break;
            hub.Step();
        }
        // If the loop ends at its limit of 50, the last Step may have delivered messages that
        // nobody has taken yet.
        host.server.Pump();
        for (auto& c : clients) c->client.Pump();
    }

    std::vector<std::string> Names(CYPlaySession& session) {
        std::vector<std::string> names;
        for (SessionPlayer* p = session.GetPlayerList()->first; p; p = p->next) names.push_back(p->name);
        return names;
    }

    // Declared first and so destroyed last: the factories of the host and the clients hold a
    // reference to it.
    platform::net::MemoryHub hub;
    Host host{hub};
    std::vector<std::unique_ptr<Client>> clients;
};

TEST_F(SessionLayer, NewcomerLearnsHostOthersItselfThenItsId) {
    ASSERT_TRUE(HostSession());
    EXPECT_EQ(Names(host.session), (std::vector<std::string>{"Boss"}));
    const char* names[] = {"Able", "Baker", "Charlie"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Join(*clients[i], names[i]));
        // Each join settles before the next begins, which gives the logs below one fixed order.
        // Able, for instance, has its own id before it hears of Baker.
        PumpAll();
    }
    EXPECT_EQ(clients[2]->peer.log, (std::vector<std::string>{"found", "player Boss", "player Able", "player Baker",
                                                              "player Charlie", "own id Charlie"}));
    EXPECT_EQ(clients[0]->peer.log, (std::vector<std::string>{"found", "player Boss", "player Able", "own id Able",
                                                              "player Baker", "player Charlie"}))
        << "the others hear of each newcomer once";
    // The host's handler is not told of the host's own player, though "Boss" is in its list.
    EXPECT_EQ(host.peer.log, (std::vector<std::string>{"create Able", "create Baker", "create Charlie"}));
    for (auto& c : clients) {
        EXPECT_EQ(Names(c->session), (std::vector<std::string>{"Boss", "Able", "Baker", "Charlie"}));
        EXPECT_EQ(c->session.GetLocalRole(), CYPlaySession::kClient);
    }
    EXPECT_STREQ(clients[1]->session.GetPlayerList()->local->name, "Baker");
    EXPECT_STREQ(host.session.GetPlayerList()->local->name, "Boss");
    EXPECT_EQ(host.session.FindPlayer(host.server.GetServerPlayerId())->name, std::string("Boss"));
}

TEST_F(SessionLayer, DepartureIsSeenByTheHandlersThenTheRecordGoes) {
    ASSERT_TRUE(HostSession());
    ASSERT_TRUE(Join(*clients[0], "Able"));
    ASSERT_TRUE(Join(*clients[1], "Baker"));
    PumpAll();
    clients[0]->client.Release();
    PumpAll();
    EXPECT_EQ(host.peer.log.back(), "destroy Able");
    EXPECT_EQ(clients[1]->peer.log.back(), "gone Able");
    EXPECT_EQ(Names(host.session), (std::vector<std::string>{"Boss", "Baker"}));
    EXPECT_EQ(Names(clients[1]->session), (std::vector<std::string>{"Boss", "Baker"}));
    EXPECT_EQ(host.session.GetPlayerList()->count, 2);
}

TEST_F(SessionLayer, ChatReachesEveryPlayerAndTheHostsOwnLog) {
    ASSERT_TRUE(HostSession());
    // All three share the name "p", so the sender is told apart by id below.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Join(*clients[i], "p"));
    PumpAll();
    clients[1]->client.SendChat(0, 0, "over here");
    PumpAll();
    const uint32_t sender = clients[1]->session.GetPlayerList()->local->id;
    for (auto& c : clients) {
        EXPECT_EQ(c->peer.log.back(), "chat over here");
        ASSERT_EQ(c->session.GetChatList()->count, 1);
        EXPECT_EQ(c->session.GetChatList()->first->sender, sender);
    }
    ASSERT_EQ(host.session.GetChatList()->count, 1) << "the host keeps the line it does not receive back";
    EXPECT_STREQ(host.session.GetChatList()->first->text, "over here");

    host.server.BroadcastChat(host.server.GetServerPlayerId(), "from the host");
    host.server.SendChatTo(host.server.GetServerPlayerId(), sender, "just you");
    PumpAll();
    EXPECT_EQ(host.session.GetChatList()->count, 2) << "a line sent to one player is not kept by the host";
    // This client has the first line, the broadcast and the line sent to it alone, which makes
    // three; client 0 has only the first two.
    EXPECT_EQ(clients[1]->session.GetChatList()->count, 3);
    EXPECT_EQ(clients[0]->session.GetChatList()->count, 2);
}

TEST_F(SessionLayer, ListsAreEmptiedBetweenSessions) {
    ASSERT_TRUE(HostSession());
    ASSERT_TRUE(Join(*clients[0], "Able"));
    PumpAll();
    clients[0]->client.SendChat(0, 0, "first session");
    PumpAll();
    const uint32_t firstHostId = host.server.GetServerPlayerId();
    const uint32_t firstOwnId = clients[0]->session.GetPlayerList()->local->id;

    // The host's lists are empty as soon as this returns, whereas the client learns of the end
    // only through the PumpAll that follows.
    ASSERT_TRUE(host.server.ReleseSession());
    EXPECT_EQ(host.session.GetPlayerList()->count, 0);
    EXPECT_EQ(host.session.GetChatList()->count, 0);
    PumpAll();
    EXPECT_EQ(clients[0]->peer.log.back(), "terminated");

    ASSERT_TRUE(host.server.Init(&host.session, &host.peer));
    ASSERT_TRUE(HostSession());
    EXPECT_EQ(Names(host.session), (std::vector<std::string>{"Boss"}));
    // Join takes entry 0, so the entry of the ended session must be gone before the new one is
    // searched for.
    clients[0]->client.ClearHostList();
    ASSERT_TRUE(Join(*clients[0], "Able"));
    PumpAll();
    EXPECT_EQ(Names(clients[0]->session), (std::vector<std::string>{"Boss", "Able"}));
    EXPECT_EQ(clients[0]->session.GetChatList()->count, 0);
    EXPECT_NE(host.server.GetServerPlayerId(), firstHostId) << "ids are not reused";
    EXPECT_NE(clients[0]->session.GetPlayerList()->local->id, firstOwnId);
}

TEST_F(SessionLayer, AFailedJoinThenAGoodOne) {
    // The host's player takes up one of the two places, so Able fills the session and Baker is
    // refused.
    ASSERT_TRUE(HostSession(2));
    ASSERT_TRUE(Join(*clients[0], "Able"));
    PumpAll();
    EXPECT_FALSE(Join(*clients[1], "Baker"));
    EXPECT_EQ(clients[1]->client.GetLastJoinResult(), platform::net::JoinResult::Full);
    EXPECT_FALSE(clients[1]->client.IsJoined());
    clients[0]->client.Release();
    // The host has to handle the departure before the place is free for Baker.
    PumpAll();
    ASSERT_TRUE(Join(*clients[1], "Baker")) << "the client can search and join again";
    PumpAll();
    EXPECT_EQ(Names(host.session), (std::vector<std::string>{"Boss", "Baker"}));
    EXPECT_EQ(clients[1]->session.GetPlayerList()->local->name, std::string("Baker"));
}

TEST_F(SessionLayer, FoundSessionsAreListedOncePerInstance) {
    ASSERT_TRUE(HostSession(4, "secret"));
    Client& c = *clients[0];
    // Both searches are answered by the same session, once without an address and once at the
    // host's port, yet the list must hold one entry.
    c.client.EnumSession(nullptr, -1);
    c.client.EnumSession("hub", host.server.GetPort());
    c.client.Pump();
    ASSERT_EQ(c.client.GetHostCount(), 1);
    const HostListEntry* entry = c.client.GetHost(0);
    EXPECT_STREQ(entry->name, "Glen Room");
    EXPECT_EQ(entry->maxPlayers, 4);
    EXPECT_EQ(entry->currentPlayers, 1);
    ASSERT_EQ(entry->appData.size(), 272u);
    EXPECT_EQ(entry->appData[0], 7);
    EXPECT_EQ(c.client.GetHost(1), nullptr);
    EXPECT_FALSE(c.client.JoinSession(1, "nobody")) << "an index past the list";

    Host unnamed(hub);
    HostSettings settings;
    ASSERT_TRUE(unnamed.server.CreateSession(&settings) || (unnamed.server.Init(&unnamed.session, &unnamed.peer) &&
                                                             unnamed.server.CreateSession(&settings)));
    // Both sessions answer this search. The known one is not added again and the new one goes
    // behind it, so it is found at index 1.
    c.client.EnumSession(nullptr, -1);
    c.client.Pump();
    ASSERT_EQ(c.client.GetHostCount(), 2);
    EXPECT_STREQ(c.client.GetHost(1)->name, "Untitled");
}

}  // namespace
