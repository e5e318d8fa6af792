// An honest player 50 ms away (through a relay on 127.0.0.1 that holds each datagram 25 ms each
// way) joins a two-player host while flooders that fetched the host's tickets send connection
// requests they never acknowledge: from many addresses of their own, or from many ports at the
// player's own address. Each row counts the joins of ten players in turn, each within the
// join's own five seconds. Connections that answer the host and then never say hello are
// another row.
#include <string>
#include <vector>

#include "DistantJoin.h"
#include "ForgedPackets.h"
#include "HostilePeers.h"
#include "game/net/YPlaySession.h"

namespace {

TEST_F(DistantJoin, APlayerFiftyMillisecondsAwayJoinsWithoutAFlood) { EXPECT_EQ(HonestJoins(3), 3); }

struct FloodRow {
    const char* rule;
    size_t addresses;  // 0: the player's own address
    size_t ports;      // at each address
    uint32_t perSecond;
};

TEST_F(DistantJoin, FloodsOfTicketedRequestsKeepNoDistantPlayerOut) {
    const FloodRow rows[] = {
        {"8 addresses at 200 a second", 8, 1, 200},
        {"20 addresses at 50 a second", 20, 1, 50},
        {"12 addresses at 200 a second", 12, 1, 200},
        {"20 addresses at 100 a second", 20, 1, 100},
        {"500 addresses at 1,000 a second", 500, 1, 1000},
        {"500 addresses at 100 a second, each asking once in five seconds", 500, 1, 100},
        {"500 addresses at 5,000 a second", 500, 1, 5000},
        {"8 ports at the player's own address at 100 a second", 0, 8, 100},
        {"16 ports at the player's own address at 100 a second", 0, 16, 100},
        {"64 ports at the player's own address at 100 a second", 0, 64, 100},
    };
    for (const FloodRow& row : rows) {
        SCOPED_TRACE(row.rule);
        const std::vector<std::string> from = row.addresses == 0 ? std::vector<std::string>{"127.0.0.1"} : DistantFloodAddresses(row.addresses);
        TicketedHalfOpenFlood flood(HostPort(host), row.perSecond, from, row.ports);
        // Under way for a second, its senders with their tickets.
        ASSERT_TRUE(PumpUntil({&host}, [&] { return flood.Sent() >= row.perSecond; }, 20000)) << "the flood did not start";
        const int64_t start = NowMs();
        const int joined = HonestJoins(kDistantJoins);
        EXPECT_EQ(joined, kDistantJoins) << flood.Sent() << " requests flooded; the joins took " << NowMs() - start << " ms";
        EXPECT_LE(flood.Answers(), flood.Sent()) << "the host sent the flood more than it asked";
    }
}

// Connections that answer ENet's verify step and then never say hello, from two addresses, eight
// each (more than a two-player host has room for), each connecting again as soon as it finds
// itself dropped: players 50 ms away still get in.
TEST_F(DistantJoin, SilentConnectionsFromTwoAddressesKeepNoDistantPlayerOut) {
    HandshakeChurn first("127.0.5.1", HostPort(host), 8), second("127.0.5.2", HostPort(host), 8);
    ASSERT_TRUE(PumpUntil({&host}, [&] { return first.Connected() + second.Connected() >= 10; }, 20000)) << "the churn is under way";
    EXPECT_EQ(HonestJoins(kDistantJoins), kDistantJoins);
}

}  // namespace
