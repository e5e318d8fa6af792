#pragma once
// An honest player 50 ms away (through a relay on 127.0.0.1 that holds each datagram 25 ms each
// way) joins a two-player host in turn with other such players, while the test floods the host.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "DelayRelay.h"
#include "LobbyMachine.h"

constexpr int32_t kDistantOneWayMs = 25;
constexpr int kDistantJoins = 10;

// The loopback addresses 127.4.0.1 on, `count` of them from the `first`-th.
std::vector<std::string> DistantFloodAddresses(size_t count, size_t first = 0);

// Whether the process may hold `count` sockets, raising its own limit as far as it is allowed.
bool MayOpen(size_t count);

class DistantJoin : public testing::Test {
protected:
    void SetUp() override;
    // Players in turn join through the relay, are seen in the host's room and leave; how many
    // got in.
    int HonestJoins(int count);

    LobbyMachine host{kNetRoleHostAndPlayer};
    std::unique_ptr<DelayRelay> relay;
};
