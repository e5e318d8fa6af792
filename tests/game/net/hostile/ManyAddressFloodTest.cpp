// Floods of ticketed connection requests from more addresses than the host weighs one by one,
// each address asking seldom (a slow flood over many addresses weighs little per address),
// while players 50 ms away join. Each flood has gone round its addresses once before the first
// join: until then every request comes from an address the host has not seen, which weighs what
// a newcomer weighs (see the README's limits). Each flood meets a host of its own.
#include <cstdint>

#include "DistantJoin.h"
#include "ForgedPackets.h"
#include "HostilePeers.h"

namespace {

class ManyAddressFlood : public DistantJoin {
protected:
    // Ten players in turn under a flood from `addresses` addresses at `perSecond`, once it has
    // gone round them.
    void JoinUnderFlood(size_t addresses, uint32_t perSecond) {
        if (!MayOpen(addresses + 1024)) GTEST_SKIP() << "the process may not open a socket for each address";
        TicketedHalfOpenFlood flood(HostPort(host), perSecond, DistantFloodAddresses(addresses));
        const uint64_t round = addresses + perSecond;
        const int32_t limitMs = int32_t(round * 1000 / perSecond) * 2 + 10000;
        ASSERT_TRUE(PumpUntil({&host}, [&] { return flood.Sent() >= round; }, limitMs))
            << "the flood fell behind: " << flood.Sent() << " requests";
        const int64_t start = NowMs();
        EXPECT_EQ(HonestJoins(kDistantJoins), kDistantJoins)
            << flood.Sent() << " requests flooded; the joins took " << NowMs() - start << " ms";
        EXPECT_LE(flood.Answers(), flood.Sent()) << "the host sent the flood more than it asked";
    }
};

TEST_F(ManyAddressFlood, EightThousandAddressesAtAThousandASecondKeepNoDistantPlayerOut) { JoinUnderFlood(8000, 1000); }

TEST_F(ManyAddressFlood, EightThousandAddressesAtFiveThousandASecondKeepNoDistantPlayerOut) { JoinUnderFlood(8000, 5000); }

TEST_F(ManyAddressFlood, SixteenThousandAddressesAtAThousandASecondKeepNoDistantPlayerOut) { JoinUnderFlood(16000, 1000); }

}  // namespace
