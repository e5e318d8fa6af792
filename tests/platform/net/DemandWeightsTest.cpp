// The weights of a host's connection requests, on a clock the test moves: a request ENet sends
// again weighs once, whether its sender is weighed in the table or in the sketch, also under a
// flood of other requests; a sender's requests taken off leave it nothing wherever it is
// weighed, and every other key what it weighed.
#include "platform/net/DemandWeights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace platform::net;
using namespace std::chrono_literals;

constexpr DemandClock::time_point kStart{std::chrono::hours(1)};

// The keys that fill a table (at the start), each asking once.
void FillTable(DemandWeights& weights, uint64_t firstKey) {
    for (uint64_t key = firstKey; key < firstKey + kDemandEntries; ++key) weights.Add(key, kStart, 1.0);
}

struct ResendRow {
    const char* rule;
    bool tableFull;         // the sender weighed in the sketch
    uint32_t floodBetween;  // other senders' requests between two resends
};

TEST(DemandWeights, ARequestSentAgainWeighsOnceWhereverItsSenderIsWeighed) {
    const ResendRow rows[] = {
        {"in the table", false, 0},
        {"in the sketch", true, 0},
        {"in the table, 2,000 other requests between resends", false, 2000},
        {"in the sketch, 2,000 other requests between resends", true, 2000},
    };
    // ENet's resends of a connection request: after half a second, then one, two and four more.
    const std::vector<DemandClock::duration> resends = {0ms, 500ms, 1500ms, 3500ms, 7500ms};
    for (const ResendRow& row : rows) {
        SCOPED_TRACE(row.rule);
        DemandWeights weights;
        WeighedRequests weighed;
        if (row.tableFull) FillTable(weights, 1'000'000);
        const uint64_t sender = 7;
        std::vector<double> seen;
        for (size_t i = 0; i < resends.size(); ++i) {
            for (uint32_t n = 0; n < row.floodBetween; ++n) weighed.Weighed(2'000'000 + i * row.floodBetween + n, n);
            const double added = weighed.Weighed(sender, 0xC0FFEEu) ? 0.0 : 1.0;
            seen.push_back(weights.Add(sender, kStart + resends[i], added));
        }
        EXPECT_EQ(weights.InTable(sender), !row.tableFull);
        for (size_t i = 0; i < resends.size(); ++i) {
            EXPECT_NEAR(seen[i], std::exp2(-std::chrono::duration<double>(resends[i]) / kDemandHalfLife), 1e-9)
                << "after send " << i;
        }
        // A new request of the same sender weighs again.
        EXPECT_FALSE(weighed.Weighed(sender, 0xC0FFEFu));
    }
}

struct TakeOffRow {
    const char* rule;
    bool tableFull;
};

TEST(DemandWeights, ASendersRequestsTakenOffLeaveItNothingAndTheOthersWhatTheyWeigh) {
    const TakeOffRow rows[] = {{"in the table", false}, {"in the sketch", true}};
    for (const TakeOffRow& row : rows) {
        SCOPED_TRACE(row.rule);
        DemandWeights weights;
        if (row.tableFull) FillTable(weights, 1'000'000);
        const uint64_t sender = 7;
        for (int tries = 0; tries < 3; ++tries) weights.Add(sender, kStart + tries * 1s, 1.0);
        const DemandClock::time_point now = kStart + 4s;
        ASSERT_GT(weights.WeightOf(sender, now), 2.0);
        weights.TakeOff(sender, now, weights.WeightOf(sender, now));
        EXPECT_NEAR(weights.WeightOf(sender, now), 0.0, 1e-9);
        EXPECT_LE(weights.TableSize(), kDemandEntries);
        // Its place in the table, where nothing weighs, outlasts the sweeps while the sketch
        // still holds what it asked.
        for (int sweep = 1; sweep <= 5; ++sweep) weights.Sweep(now + sweep * 1s);
        EXPECT_NEAR(weights.WeightOf(sender, now + 5s), 0.0, 1e-9);
        // Every key that filled the table weighs what it asked, in the table or in the sketch.
        const double kept = std::exp2(-4.0 / std::chrono::duration<double>(kDemandHalfLife).count());
        for (uint64_t key = 1'000'000; row.tableFull && key < 1'000'000 + kDemandEntries; ++key) {
            ASSERT_NEAR(weights.WeightOf(key, now), kept, 1e-9) << "key " << key;
        }
    }
}

}  // namespace
