/*
 * Checks sleeping to a deadline on the real clock, then the same calls on a fake one whose time
 * moves only by its sleeps, and last the switch between them. Times are 32-bit millisecond
 * counters that wrap, so deadlines are compared by signed difference.
 */
#include "platform/time/Clock.h"
#include "platform/time/FakeClock.h"
#include "platform/time/RealClock.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RealClock, SleepUntilEndsAtTheDeadlineAndNotBefore) {
    platform::RealClock clock;
    uint32_t deadline = clock.TimeGetTime() + 3;
    clock.SleepUntil(deadline);
    EXPECT_GE(static_cast<int32_t>(clock.TimeGetTime() - deadline), 0);
    // Deadlines behind the counter, also across its wrap, return at once.
    clock.SleepUntil(clock.TimeGetTime() - 1);
    // The farthest distance back that a signed 32-bit difference still shows as past.
    clock.SleepUntil(clock.TimeGetTime() - 0x7FFFFFFF);

    uint64_t before = platform::MonotonicNanoseconds();
    platform::SleepUntilNanoseconds(before + 200000);
    EXPECT_GE(platform::MonotonicNanoseconds(), before + 200000);
}

TEST(FakeClock, SleepsAdvanceTimeAndAreRecorded) {
    platform::FakeClock clock(0xFFFFFFF0u);
    clock.Sleep(5);
    clock.SleepUntil(0x10);  // across the wrap
    clock.SleepUntil(0x08);  // behind: no time passes
    EXPECT_EQ(clock.TimeGetTime(), 0x10u);
    EXPECT_EQ(clock.TickCount(), 0x10u);
    // From 0xFFFFFFF5, after the first sleep, to 0x10 is 0x1B; the deadline already behind is
    // recorded as 0.
    EXPECT_EQ(clock.TakeSleeps(), (std::vector<uint32_t>{5, 0x1B, 0}));
    EXPECT_TRUE(clock.TakeSleeps().empty());
}

TEST(Clock, CurrentClockIsTheRealOneUnlessReplaced) {
    platform::FakeClock fake(42);
    platform::SetClock(&fake);
    EXPECT_EQ(&platform::CurrentClock(), &fake);
    // The fake is a local, so it has to be replaced before the test ends.
    platform::SetClock(nullptr);
    EXPECT_NE(&platform::CurrentClock(), &fake);
}
