// A flood of ticketed connection requests from more addresses than the host keeps weights for,
// stopped after six seconds: while its weights fade, players 50 ms away join as on a fresh host,
// with no flood and under a flood from addresses the host has not seen.
#include <algorithm>
#include <memory>

#include "DistantJoin.h"
#include "ForgedPackets.h"
#include "HostilePeers.h"

namespace {

constexpr size_t kStoppedFloodAddresses = 4100;
constexpr uint32_t kStoppedFloodPerSecond = 5000;
constexpr int kStoppedFloodSeconds = 6;

struct FloodAfterRow {
    const char* rule;
    size_t addresses;  // none: no flood
    uint32_t perSecond;
};

TEST_F(DistantJoin, AFloodThatHasStoppedKeepsNoDistantPlayerOut) {
    const FloodAfterRow rows[] = {
        {"no flood", 0, 0},
        {"500 other addresses at 5,000 a second", 500, 5000},
    };
    size_t mostAddresses = 0;
    for (const FloodAfterRow& row : rows) mostAddresses = std::max(mostAddresses, row.addresses);
    if (!MayOpen(kStoppedFloodAddresses + mostAddresses + 1024)) GTEST_SKIP() << "the process may not open a socket for each address";
    {
        TicketedHalfOpenFlood flood(HostPort(host), kStoppedFloodPerSecond, DistantFloodAddresses(kStoppedFloodAddresses));
        ASSERT_TRUE(PumpUntil({&host}, [&] { return flood.Sent() >= kStoppedFloodSeconds * kStoppedFloodPerSecond; }, 30000))
            << "the flood fell behind";
    }
    for (const FloodAfterRow& row : rows) {
        SCOPED_TRACE(row.rule);
        std::unique_ptr<TicketedHalfOpenFlood> flood;
        if (row.addresses != 0) {
            flood = std::make_unique<TicketedHalfOpenFlood>(HostPort(host), row.perSecond,
                                                            DistantFloodAddresses(row.addresses, kStoppedFloodAddresses));
            // Under way for a second, its senders with their tickets.
            ASSERT_TRUE(PumpUntil({&host}, [&] { return flood->Sent() >= row.perSecond; }, 20000)) << "the flood did not start";
        }
        const int64_t start = NowMs();
        EXPECT_EQ(HonestJoins(kDistantJoins), kDistantJoins) << "the joins took " << NowMs() - start << " ms";
    }
}

}  // namespace
