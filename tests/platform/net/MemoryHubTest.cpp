// The in-memory network: the same session rules as over UDP, and faults that repeat exactly.
#include "platform/net/MemoryHub.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform::net;

const Guid kHubApp = {{1, 2, 3}};

// Takes what is queued now and doesn't wait. That is enough here because the hub delivers during
// calls such as Search, Join and Flush, so an empty result means nothing was delivered, not that
// it is late.
std::vector<NetEvent> DrainEvents(Transport& transport) {
    std::vector<NetEvent> events;
    NetEvent event;
    while (transport.Poll(event)) events.push_back(event);
    return events;
}

// The hub is declared before its endpoints, so it is destroyed after them.
struct HubSession {
    MemoryHub hub{7};
    std::unique_ptr<Transport> host = hub.CreateEndpoint();
    std::unique_ptr<Transport> client = hub.CreateEndpoint();
    PlayerId hostId = 0;
    JoinAnswer answer;

    void Start(int32_t maxPlayers = 4) {
        HostOptions options;
        options.application = kHubApp;
        options.name = "Room";
        options.maxPlayers = maxPlayers;
        ASSERT_TRUE(host->Host(options, hostId));
        ASSERT_TRUE(client->Search(kHubApp, "hub", host->GetPort()));
        const std::vector<NetEvent> found = DrainEvents(*client);
        // There is one host on the hub, so exactly one answer is due; the request below relies on
        // found[0].
        ASSERT_EQ(found.size(), 1u);
        JoinRequest request{kHubApp, found[0].session.instance, found[0].session.address, found[0].session.port, "Fox", ""};
        ASSERT_EQ(client->Join(request, answer), JoinResult::Joined);
        // Drops what the join queued at the host, so that the tests can expect exactly one event
        // after their own action.
        DrainEvents(*host);
    }
};

TEST(MemoryHub, SearchJoinSendAndLeave) {
    HubSession s;
    s.Start();
    EXPECT_EQ(s.answer.host, s.hostId);
    EXPECT_NE(s.answer.own, s.hostId);
    const uint8_t hello[] = {1, 2, 3};
    ASSERT_TRUE(s.client->Send(0, hello, sizeof hello, Channel::Reliable));
    EXPECT_TRUE(DrainEvents(*s.host).empty()) << "nothing arrives before the hub steps";
    s.hub.Flush();
    std::vector<NetEvent> events = DrainEvents(*s.host);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].player, s.answer.own);
    EXPECT_EQ(events[0].data, std::vector<uint8_t>(hello, hello + 3));
    EXPECT_FALSE(s.host->Send(s.answer.own + 1000, hello, 3, Channel::Reliable)) << "no such player";

    s.client->Close();
    s.hub.Flush();
    events = DrainEvents(*s.host);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, NetEvent::Kind::PlayerDestroyed);
    EXPECT_EQ(events[0].reason, Reason::Left);
}

TEST(MemoryHub, FaultsTouchOnlyTheSequencedChannelAndRepeatForASeed) {
    // Every run builds its own hub and endpoints, so two runs share nothing but the seed. The
    // checks inside are EXPECTs because the lambda returns a value.
    const auto run = [](uint32_t seed) {
        MemoryHub hub(seed);
        auto host = hub.CreateEndpoint();
        auto client = hub.CreateEndpoint();
        PlayerId hostId = 0;
        HostOptions options;
        options.application = kHubApp;
        EXPECT_TRUE(host->Host(options, hostId));
        JoinAnswer answer;
        // An empty address and port 0 find the session as well as the exact ones used in
        // HubSession.
        client->Search(kHubApp, "", 0);
        // at(0) throws when no session was found, which fails the test instead of reading past the
        // end.
        const NetEvent found = DrainEvents(*client).at(0);
        EXPECT_EQ(client->Join({kHubApp, found.session.instance, "hub", found.session.port, "x", ""}, answer), JoinResult::Joined);
        DrainEvents(*host);
        // Set only after the join, so the setup runs without faults.
        hub.SetFaults({30, 20, 20, 2});
        // Each payload is its own number, 0 to 99, which makes a gap, a repeat or a change of
        // order visible on arrival.
        for (uint8_t i = 0; i < 100; ++i) {
            client->Send(0, &i, 1, Channel::Reliable);
            client->Send(0, &i, 1, Channel::Sequenced);
        }
        hub.Flush();
        std::vector<uint8_t> reliable, sequenced;
        for (const NetEvent& event : DrainEvents(*host)) {
            (event.channel == Channel::Reliable ? reliable : sequenced).push_back(event.data.at(0));
        }
        return std::make_pair(reliable, sequenced);
    };
    const auto [reliable, sequenced] = run(11);
    ASSERT_EQ(reliable.size(), 100u);
    for (size_t i = 0; i < reliable.size(); ++i) EXPECT_EQ(reliable[i], i);
    // This holds for the chosen seed. Faults that happened to leave exactly 100 messages would
    // fail it, so a new seed or new fault figures may need another look here.
    EXPECT_NE(sequenced.size(), 100u);
    EXPECT_FALSE(std::is_sorted(sequenced.begin(), sequenced.end()) && sequenced.size() == 100);
    EXPECT_EQ(run(11).second, sequenced) << "the same seed gives the same faults";
}

TEST(MemoryHub, FullSessionAndClosedHost) {
    HubSession s;
    s.Start(2);  // the host's own player and one more
    auto late = s.hub.CreateEndpoint();
    late->Search(kHubApp, "", 0);
    const NetEvent found = DrainEvents(*late).at(0);
    EXPECT_EQ(found.session.currentPlayers, 2);
    JoinAnswer answer;
    EXPECT_EQ(late->Join({kHubApp, found.session.instance, "hub", found.session.port, "late", ""}, answer), JoinResult::Full);
    // The close reaches the client only when the hub is flushed.
    s.host->Close();
    s.hub.Flush();
    const std::vector<NetEvent> events = DrainEvents(*s.client);
    // Start emptied the client's queue before joining, so this also shows that the join queues
    // nothing at the joiner: its result comes back through Join and the answer.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, NetEvent::Kind::Terminated);
    // The same request that got Full above now gets NoAnswer, because the host is gone.
    EXPECT_EQ(late->Join({kHubApp, found.session.instance, "hub", found.session.port, "late", ""}, answer), JoinResult::NoAnswer);
}

}  // namespace
