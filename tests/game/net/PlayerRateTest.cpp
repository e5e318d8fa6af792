// The allowance of hand-made actions: each player in the session has its own, whatever its
// address; one left behind goes to the next player from that address (the emptiest of them),
// less one for the join. The cases run in far less time than one action's refill.
#include <gtest/gtest.h>

#include "game/net/PlayerRate.h"

namespace {

// Takes up to n from the player's allowance; how many it gave.
int32_t TakeUpTo(CPlayerRate& rate, uint32_t player, int32_t n) {
    int32_t taken = 0;
    while (taken < n && rate.Take(player)) ++taken;
    return taken;
}

TEST(PlayerRate, TheAllowanceStaysWithTheAddress) {
    CPlayerRate rate(30, 1);
    rate.Join(1, "10.0.0.1");
    rate.Join(2, "10.0.0.1");
    EXPECT_EQ(TakeUpTo(rate, 1, 100), 29) << "a burst, less one for the join";
    EXPECT_EQ(TakeUpTo(rate, 2, 100), 29) << "a player behind the same address has its own";
    rate.Leave(1);
    rate.Join(3, "10.0.0.1");
    EXPECT_EQ(TakeUpTo(rate, 3, 100), 0) << "joining again bought a fresh allowance";
    rate.Join(4, "10.0.0.2");
    EXPECT_EQ(TakeUpTo(rate, 4, 5), 5) << "another address has nothing to do with it";
    rate.Leave(4);
    rate.Join(5, "10.0.0.2");
    EXPECT_EQ(TakeUpTo(rate, 5, 100), 23) << "what player 4 left, less the join";
    // Two left behind at one address: the next joiner takes the emptier, the one after the other.
    rate.Join(6, "10.0.0.3");
    rate.Join(7, "10.0.0.3");
    EXPECT_EQ(TakeUpTo(rate, 6, 10), 10);
    EXPECT_EQ(TakeUpTo(rate, 7, 100), 29);
    rate.Leave(6);
    rate.Leave(7);
    rate.Join(8, "10.0.0.3");
    EXPECT_EQ(TakeUpTo(rate, 8, 100), 0);
    rate.Join(9, "10.0.0.3");
    EXPECT_EQ(TakeUpTo(rate, 9, 100), 18);
    rate.Clear();
    rate.Join(7, "10.0.0.1");
    EXPECT_EQ(TakeUpTo(rate, 7, 100), 29) << "a new session starts afresh";
}

TEST(PlayerRate, APlayerHeardOfOnlyByItsMessagesHasAnAllowanceOfItsOwn) {
    CPlayerRate rate(3, 1);
    EXPECT_EQ(TakeUpTo(rate, 9, 10), 3);
    rate.Leave(9);
    rate.Join(10, "");
    EXPECT_EQ(TakeUpTo(rate, 10, 10), 0);
}

}  // namespace
