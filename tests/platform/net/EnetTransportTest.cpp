// The transport over real UDP, host and clients in this process on 127.0.0.1 with ports
// chosen by the system. Every wait is bounded.
#include "platform/net/EnetTransport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace platform::net;
using namespace std::chrono_literals;

// The two ids differ only in their third value, so a host that compared less than the whole id
// would let the foreign client through.
const Guid kApp = {{0x47, 0x4d, 1}};
const Guid kOtherApp = {{0x47, 0x4d, 2}};

// Polls until an event matches (kept in `events`), at most `limit`.
bool WaitFor(Transport& transport, std::vector<NetEvent>& events, const std::function<bool(const NetEvent&)>& match,
             std::chrono::milliseconds limit = 5000ms) {
    // The steady clock keeps the limit right when the system time is changed. The limit is looked
    // at only between two rounds of polling.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    NetEvent event;
    while (std::chrono::steady_clock::now() < deadline) {
        while (transport.Poll(event)) {
            events.push_back(event);
            // Stopping at the match leaves it as events.back(), which the tests read right after a
            // successful wait. Later events stay queued in the transport for the next wait.
            if (match(event)) return true;
        }
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

bool IsKind(const NetEvent& event, NetEvent::Kind kind) { return event.kind == kind; }

// Each test calls Host first, since Find reads the port from it. The test thread doesn't poll the
// host while a client searches or joins, so the host has to answer without a Poll call.
class EnetSession : public testing::Test {
protected:
    void Host(int32_t maxPlayers, uint32_t peerTimeoutMs = 0) {
        EnetOptions options;
        options.bindAddress = "127.0.0.1";
        options.peerTimeoutMs = peerTimeoutMs;
        host = std::make_unique<EnetTransport>(options);
        HostOptions settings;
        settings.application = kApp;
        // Port 0 lets the system choose a free port, so parallel runs don't collide; GetPort then
        // gives the real number that the clients need.
        settings.port = 0;
        settings.name = "Loopback Room";
        settings.maxPlayers = maxPlayers;
        settings.appData = {1, 2, 3, 4};
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(host->Host(settings, hostId));
        ASSERT_NE(host->GetPort(), 0);
    }

    SessionFound Find(EnetTransport& client, const Guid& app = kApp) {
        std::vector<NetEvent> events;
        EXPECT_TRUE(client.Search(app, "127.0.0.1", host->GetPort()));
        // EXPECT is used because ASSERT can't stand in a function that returns a value. After a
        // timeout without events the caller gets a default SessionFound and the test is already
        // marked as failed.
        EXPECT_TRUE(WaitFor(client, events, [](const NetEvent& e) { return IsKind(e, NetEvent::Kind::SessionFound); }));
        return events.empty() ? SessionFound{} : events.back().session;
    }

    // The application is passed apart from the session found, so a test can send a valid instance,
    // address and port with a foreign id.
    JoinResult Join(EnetTransport& client, const SessionFound& found, JoinAnswer& answer, const Guid& app = kApp) {
        return client.Join({app, found.instance, found.address, found.port, "Hound", ""}, answer);
    }

    std::unique_ptr<EnetTransport> host;
    PlayerId hostId = 0;
    // Kept across the waits of one test, so older events stay in front and only back() belongs to
    // the latest wait.
    std::vector<NetEvent> hostEvents;
};

TEST_F(EnetSession, SearchFindsTheHostWithItsNameAndCountsThenJoinAndExchange) {
    Host(4);
    EnetTransport client({"127.0.0.1"});
    const SessionFound found = Find(client);
    EXPECT_EQ(found.name, "Loopback Room");
    EXPECT_EQ(found.maxPlayers, 4);
    // The host's own player counts, so the session has one player before anyone joins.
    EXPECT_EQ(found.currentPlayers, 1);
    EXPECT_EQ(found.port, host->GetPort());
    EXPECT_EQ(found.appData, (std::vector<uint8_t>{1, 2, 3, 4}));

    JoinAnswer answer;
    ASSERT_EQ(Join(client, found, answer), JoinResult::Joined);
    EXPECT_EQ(answer.host, hostId);
    ASSERT_TRUE(WaitFor(*host, hostEvents, [](const NetEvent& e) { return IsKind(e, NetEvent::Kind::PlayerCreated); }));
    EXPECT_EQ(hostEvents.back().player, answer.own);
    EXPECT_EQ(hostEvents.back().name, "Hound");

    const uint8_t message[] = {0xE9, 0x03, 0, 0, 7};
    // Target 0 is used in both directions: the client's message arrives at the host, and the
    // host's arrives at the client.
    ASSERT_TRUE(client.Send(0, message, sizeof message, Channel::Reliable));
    ASSERT_TRUE(WaitFor(*host, hostEvents, [](const NetEvent& e) { return IsKind(e, NetEvent::Kind::Received); }));
    EXPECT_EQ(hostEvents.back().player, answer.own);
    EXPECT_EQ(hostEvents.back().data, std::vector<uint8_t>(message, message + sizeof message));

    std::vector<NetEvent> clientEvents;
    ASSERT_TRUE(host->Send(0, message, sizeof message, Channel::Sequenced));
    ASSERT_TRUE(WaitFor(client, clientEvents, [](const NetEvent& e) { return IsKind(e, NetEvent::Kind::Received); }));
    EXPECT_EQ(clientEvents.back().player, hostId);
    EXPECT_EQ(clientEvents.back().channel, Channel::Sequenced);
    // One byte over the limit has to be refused by Send itself. The temporary vector lives until
    // the end of the whole expression, so its pointer holds during the call.
    EXPECT_FALSE(client.Send(0, std::vector<uint8_t>(kPacketLimit + 1).data(), kPacketLimit + 1, Channel::Reliable));
}

TEST_F(EnetSession, JoinOverTheMaximumAndForeignApplicationsAreRefused) {
    Host(2);  // the host's own player and one more
    EnetTransport first({"127.0.0.1"}), second({"127.0.0.1"}), foreign({"127.0.0.1"});
    const SessionFound found = Find(first);
    JoinAnswer answer;
    ASSERT_EQ(Join(first, found, answer), JoinResult::Joined);
    EXPECT_EQ(Join(second, found, answer), JoinResult::Full);
    // The session is already full here, so this answer also shows that a wrong application takes
    // precedence over Full.
    EXPECT_EQ(Join(foreign, found, answer, kOtherApp), JoinResult::WrongApplication);

    // A search for another program's sessions gets no answer, while one for ours does.
    std::vector<NetEvent> events;
    // The search itself succeeds; only the silence after it shows the refusal. The complete search
    // by second that follows gives a wrong answer time to arrive before the single Poll below.
    ASSERT_TRUE(foreign.Search(kOtherApp, "127.0.0.1", host->GetPort()));
    const SessionFound again = Find(second);
    // Still the host and first: the two refused joins took no place.
    EXPECT_EQ(again.currentPlayers, 2);
    NetEvent event;
    EXPECT_FALSE(foreign.Poll(event));
}

TEST_F(EnetSession, HostCloseEndsTheClientsAndAClientLeavingIsSeen) {
    Host(4);
    EnetTransport stays({"127.0.0.1"}), leaves({"127.0.0.1"});
    const SessionFound found = Find(stays);
    JoinAnswer stayer, leaver;
    ASSERT_EQ(Join(stays, found, stayer), JoinResult::Joined);
    ASSERT_EQ(Join(leaves, found, leaver), JoinResult::Joined);
    EXPECT_NE(stayer.own, leaver.own);

    leaves.Close();
    ASSERT_TRUE(WaitFor(*host, hostEvents, [](const NetEvent& e) { return IsKind(e, NetEvent::Kind::PlayerDestroyed); }));
    EXPECT_EQ(hostEvents.back().player, leaver.own);
    EXPECT_EQ(hostEvents.back().reason, Reason::Left);

    host->Close();
    std::vector<NetEvent> events;
    // This is the first poll of stays since its join, so events queued earlier may come first and
    // are passed over.
    ASSERT_TRUE(WaitFor(stays, events, [](const NetEvent& e) { return IsKind(e, NetEvent::Kind::Terminated); }));
    EXPECT_EQ(events.back().reason, Reason::Left);
}

TEST_F(EnetSession, APlayerThatVanishesTimesOut) {
    Host(4, 300);
    EnetTransport client({"127.0.0.1"});
    JoinAnswer answer;
    ASSERT_EQ(Join(client, Find(client), answer), JoinResult::Joined);
    // Close, in the test above, is reported as Left. Here the host must find out by the 300 ms
    // peer timeout and report TimedOut; the wait of 10 s leaves ample room for it.
    client.Abandon();
    ASSERT_TRUE(WaitFor(*host, hostEvents, [](const NetEvent& e) { return IsKind(e, NetEvent::Kind::PlayerDestroyed); },
                        10000ms));
    EXPECT_EQ(hostEvents.back().player, answer.own);
    EXPECT_EQ(hostEvents.back().reason, Reason::TimedOut);
}

TEST_F(EnetSession, APlayerFloodingTheHostIsDisconnected) {
    Host(4);
    EnetOptions options{"127.0.0.1"};
    EnetTransport client(options);
    JoinAnswer answer;
    ASSERT_EQ(Join(client, Find(client), answer), JoinResult::Joined);
    const uint8_t byte = 1;
    // The results are ignored because sends may start to fail once the host has cut the
    // connection.
    for (int i = 0; i < 1000; ++i) client.Send(0, &byte, 1, Channel::Reliable);
    ASSERT_TRUE(WaitFor(*host, hostEvents, [](const NetEvent& e) { return IsKind(e, NetEvent::Kind::PlayerDestroyed); }));
    // The reason tells a player put out by the host from one that left or timed out.
    EXPECT_EQ(hostEvents.back().reason, Reason::Refused);
    std::vector<NetEvent> events;
    EXPECT_TRUE(WaitFor(client, events, [](const NetEvent& e) { return IsKind(e, NetEvent::Kind::Terminated); }));
}

}  // namespace
