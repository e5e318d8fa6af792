// A player far away whose link falls silent for a while and comes back: what its client sent
// meanwhile arrives at once, and the host keeps the player; a player that sends faster than the
// host takes is still turned out.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "DelayRelay.h"
#include "platform/net/EnetTransport.h"

namespace {

using namespace platform::net;
using Clock = std::chrono::steady_clock;

// The host takes this many packets a second from a player here, so that a silence of a few
// seconds holds back more than that at the game's 60 a second.
constexpr uint32_t kPacketsPerSecond = 120;

struct PauseRow {
    const char* rule;
    int32_t oneWayMs;
    int32_t perSecond;       // what the client sends
    int32_t silentMs;        // how long the link is down, a second into the run (0: never)
    bool turnedOut;
};

struct PauseRun {
    bool joined = false;
    bool refused = false;  // the host turned the player out as refused
    bool clientLost = false;
    int received = 0;
    int sent = 0;
};

// A client joins through a relay oneWayMs away each way and sends a reliable message perSecond
// for `seconds`, the link silent for a while as the row says; the host polls at each send.
PauseRun Play(const PauseRow& row, int32_t seconds) {
    PauseRun run;
    EnetOptions hostOptions{"127.0.0.1"};
    hostOptions.packetsPerSecond = kPacketsPerSecond;
    EnetTransport host(hostOptions);
    EnetTransport client(EnetOptions{"127.0.0.1"});
    HostOptions options;
    options.application = NewGuid();
    options.port = 0;
    options.name = "Paused";
    PlayerId hostId = 0;
    if (!host.Host(options, hostId)) return run;
    DelayRelay relay(host.GetPort(), row.oneWayMs);
    if (relay.Port() == 0 || !client.Search(options.application, "127.0.0.1", relay.Port())) return run;
    NetEvent event;
    SessionFound found;
    bool have = false;
    for (int i = 0; i < 500 && !have; ++i) {
        while (client.Poll(event)) {
            if (event.kind == NetEvent::Kind::SessionFound) {
                found = event.session;
                have = true;
            }
        }
        while (host.Poll(event)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!have) return run;
    JoinRequest request;
    request.application = options.application;
    request.instance = found.instance;
    request.address = "127.0.0.1";
    request.port = relay.Port();
    request.name = "Far";
    JoinAnswer answer;
    run.joined = client.Join(request, answer) == JoinResult::Joined;
    if (!run.joined) return run;
    const auto takeHost = [&] {
        while (host.Poll(event)) {
            if (event.kind == NetEvent::Kind::Received && event.player == answer.own) ++run.received;
            if (event.kind == NetEvent::Kind::PlayerDestroyed && event.player == answer.own) run.refused = event.reason == Reason::Refused;
        }
    };
    const uint8_t message[20] = {1, 2, 3};
    const Clock::time_point start = Clock::now();
    const auto step = std::chrono::microseconds(1'000'000 / row.perSecond);
    for (int32_t n = 0; n < seconds * row.perSecond && !run.refused && !run.clientLost; ++n) {
        std::this_thread::sleep_until(start + n * step);
        const auto elapsed = Clock::now() - start;
        relay.SetSilent(row.silentMs != 0 && elapsed >= std::chrono::seconds(1) &&
                        elapsed < std::chrono::seconds(1) + std::chrono::milliseconds(row.silentMs));
        if (client.Send(0, message, sizeof message, Channel::Reliable)) ++run.sent;
        takeHost();
        while (client.Poll(event)) run.clientLost = run.clientLost || event.kind == NetEvent::Kind::Terminated;
    }
    // What is still on its way (ENet waits longer between resends the longer a link is silent).
    for (int i = 0; i < 1000 && !run.refused && run.received < run.sent; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        takeHost();
    }
    return run;
}

TEST(PausedLink, WhatASilentLinkHeldBackArrivesAtOnceAndThePlayerStays) {
    const PauseRow rows[] = {
        {"50 ms round trip, no silence", 25, 60, 0, false},
        {"50 ms round trip, silent for 3 s", 25, 60, 3000, false},
        {"300 ms round trip, silent for 3 s", 150, 60, 3000, false},
        {"twice what the host takes, no silence", 25, 2 * kPacketsPerSecond, 0, true},
    };
    for (const PauseRow& row : rows) {
        SCOPED_TRACE(row.rule);
        const PauseRun run = Play(row, 6);
        ASSERT_TRUE(run.joined);
        EXPECT_EQ(run.refused, row.turnedOut) << run.received << " of " << run.sent << " arrived";
        if (!row.turnedOut) {
            EXPECT_FALSE(run.clientLost);
            EXPECT_EQ(run.received, run.sent) << "what the silence held back was lost";
        }
    }
}

}  // namespace
