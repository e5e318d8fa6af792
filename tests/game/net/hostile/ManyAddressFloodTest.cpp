// Floods of ticketed connection requests from more addresses than the host weighs one by one,
// each address asking seldom (a slow flood over many addresses weighs little per address),
// while players 50 ms away join. Each flood has gone round its addresses once before the first
// join: until then every request comes from an address the host has not seen, which weighs what
// a newcomer weighs (see the README's limits). Each row's addresses are new to the host; the
// earlier rows' still fill its table.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DistantJoin.h"
#include "ForgedPackets.h"
#include "HostilePeers.h"

namespace {

struct ManyAddressRow {
    const char* rule;
    size_t addresses;
    uint32_t perSecond;
};

TEST_F(DistantJoin, SlowFloodsFromMoreAddressesThanTheHostWeighsOneByOneKeepNoDistantPlayerOut) {
    const ManyAddressRow rows[] = {
        {"8,000 addresses at 1,000 a second", 8000, 1000},
        {"8,000 addresses at 5,000 a second", 8000, 5000},
        {"16,000 addresses at 1,000 a second", 16000, 1000},
    };
    size_t mostAddresses = 0;
    for (const ManyAddressRow& row : rows) mostAddresses = std::max(mostAddresses, row.addresses);
    if (!MayOpen(mostAddresses + 1024)) GTEST_SKIP() << "the process may not open a socket for each address";
    size_t first = 0;
    for (const ManyAddressRow& row : rows) {
        SCOPED_TRACE(row.rule);
        TicketedHalfOpenFlood flood(HostPort(host), row.perSecond, DistantFloodAddresses(row.addresses, first));
        first += row.addresses;
        const uint64_t round = row.addresses + row.perSecond;
        const int32_t limitMs = int32_t(round * 1000 / row.perSecond) * 2 + 10000;
        ASSERT_TRUE(PumpUntil({&host}, [&] { return flood.Sent() >= round; }, limitMs))
            << "the flood fell behind: " << flood.Sent() << " requests";
        const int64_t start = NowMs();
        const int joined = HonestJoins(kDistantJoins);
        EXPECT_EQ(joined, kDistantJoins) << flood.Sent() << " requests flooded; the joins took " << NowMs() - start << " ms";
        EXPECT_LE(flood.Answers(), flood.Sent()) << "the host sent the flood more than it asked";
    }
}

}  // namespace
