/*
 * Checks CStopWatch and the timer period that its instances share. Time moves only when a test
 * advances a fake clock or when SleepUntil sleeps on it, so readings are compared exactly and not
 * within a tolerance. The first tests cover pausing, setting, restarting and the 32-bit wrap. The
 * last two follow CTimerPeriod from the first watch to the last and across devices of different
 * resolution, where a test that installs its own clock must do so before it builds the watch.
 */
#include "engine/core/StopWatch.h"
#include "engine/core/TimerPeriod.h"
#include "tests/engine/core/timing/FakeClockFixture.h"

#include <memory>
#include <vector>

using StopWatch = FakeClockTest;

TEST_F(StopWatch, NestedPausesFreezeTheReadingUntilTheLastResume) {
    CStopWatch watch;
    clock.Advance(100);
    watch.Pause();
    clock.Advance(50);
    watch.Pause();
    // This undoes only the inner pause. The 50 that follows still falls inside the outer one, so
    // the reading stays at 100 until the second Resume.
    watch.Resume();
    clock.Advance(50);
    EXPECT_TRUE(watch.IsPaused());
    EXPECT_EQ(watch.GetTime(), 100u);
    watch.Resume();
    EXPECT_EQ(watch.GetTime(), 100u);
    clock.Advance(7);
    EXPECT_EQ(watch.GetTime(), 107u);
}

TEST_F(StopWatch, UnpairedResumeIsIgnored) {
    CStopWatch watch;
    // A Resume without a Pause must not be saved up as credit: the next Pause still has to stop
    // the watch, so only the first 10 count.
    watch.Resume();
    clock.Advance(10);
    watch.Pause();
    clock.Advance(10);
    EXPECT_TRUE(watch.IsPaused());
    EXPECT_EQ(watch.GetTime(), 10u);
}

TEST_F(StopWatch, SetTimeIsReadBackPausedOrRunning) {
    for (bool paused : {false, true}) {
        // The values lie below the 30 already elapsed and far above it, so the offset has to work
        // in both directions in unsigned arithmetic.
        for (uint32_t t : {0u, 5u, 0xFFFFFFF0u}) {
            CStopWatch watch;
            clock.Advance(30);
            if (paused) {
                watch.Pause();
            }
            watch.SetTime(t);
            EXPECT_EQ(watch.GetTime(), t) << "paused " << paused;
            clock.Advance(4);
            EXPECT_EQ(watch.GetTime(), paused ? t : t + 4) << "paused " << paused;
        }
    }
}

TEST_F(StopWatch, StartRestartsFromZero) {
    CStopWatch watch;
    clock.Advance(40);
    watch.Pause();
    // Start ends the pause as well as dropping the 40 elapsed, so no Resume is needed before the 3
    // are counted.
    watch.Start();
    EXPECT_FALSE(watch.IsPaused());
    clock.Advance(3);
    EXPECT_EQ(watch.GetTime(), 3u);
}

TEST_F(StopWatch, ReadingsStayRightAcrossTheCounterWrap) {
    // The counter starts 0x100 short of the wrap, so advancing 0x180 leaves it at 0x80. Only a
    // difference modulo 2^32 still gives 0x180. The 0x20 spent paused drops out, and 0x180 + 0x10
    // makes 0x190.
    platform::FakeClock nearWrap(0xFFFFFF00u);
    platform::SetClock(&nearWrap);
    CStopWatch watch;
    nearWrap.Advance(0x180);
    EXPECT_EQ(watch.GetTime(), 0x180u);
    watch.Pause();
    nearWrap.Advance(0x20);
    watch.Resume();
    nearWrap.Advance(0x10);
    EXPECT_EQ(watch.GetTime(), 0x190u);
}

TEST_F(StopWatch, SleepUntilWakesWhenTheWatchReadsTheTime) {
    CStopWatch watch;
    clock.Advance(5);
    watch.SleepUntil(20);
    watch.SleepUntil(12);  // already passed
    // The first wait is 20 - 5 = 15 and carries the clock to 20. For 12 the request must be 0,
    // since 12 - 20 in unsigned arithmetic would be an enormous sleep.
    EXPECT_EQ(clock.TakeSleeps(), (std::vector<uint32_t>{15, 0}));
    EXPECT_EQ(watch.GetTime(), 20u);
}

TEST_F(StopWatch, SharedPeriodLivesWhileAnyStopWatchDoes) {
    // This holds only if no other stop watch is alive in the process when the test starts.
    EXPECT_EQ(CTimerPeriod::GetShared(), nullptr);
    auto first = std::make_unique<CStopWatch>();
    CTimerPeriod* period = CTimerPeriod::GetShared();
    ASSERT_NE(period, nullptr);
    EXPECT_TRUE(period->IsBegun());
    auto second = std::make_unique<CStopWatch>();
    EXPECT_EQ(CTimerPeriod::GetShared(), period);
    first.reset();
    // The period does not belong to the watch that created it: it stays the same object, still
    // begun, until the last watch goes. Two watches therefore give one begin and one end.
    EXPECT_EQ(CTimerPeriod::GetShared(), period);
    EXPECT_TRUE(clock.GetEndPeriods().empty());
    second.reset();
    EXPECT_EQ(CTimerPeriod::GetShared(), nullptr);
    EXPECT_EQ(clock.GetBeginPeriods(), std::vector<uint32_t>{1});
    EXPECT_EQ(clock.GetEndPeriods(), std::vector<uint32_t>{1});
}

TEST_F(StopWatch, CoarseDevicesLeaveThePeriodAloneAndReadTheTickCount) {
    struct Case {
        bool available;
        uint32_t periodMin;
        bool begun;
    };
    // The limit lies between 9 and 10: a minimum of 9 is still begun, 10 is not. Without a begun
    // period the watch reads the tick count, so it shows 70 and not the 25 by which the clock
    // advanced.
    for (Case c : {Case{true, 1, true}, Case{true, 9, true}, Case{true, 10, false},
                   Case{true, 15, false}, Case{false, 1, false}}) {
        platform::FakeClock device(1000);
        device.SetDevCaps(c.available, {c.periodMin, 1000});
        device.SetTickCount(500000);
        platform::SetClock(&device);
        {
            CStopWatch watch;
            device.Advance(25);
            device.SetTickCount(500000 + 70);
            EXPECT_EQ(watch.GetTime(), c.begun ? 25u : 70u) << "min " << c.periodMin;
            EXPECT_EQ(CTimerPeriod::GetShared()->IsBegun(), c.begun);
            // A device that is too coarse, or that reports no capabilities, leaves 1 here and not
            // its own minimum: the case with 15 reads 1.
            EXPECT_EQ(CTimerPeriod::GetShared()->GetCaps().periodMin, c.begun ? c.periodMin : 1u);
        }
        std::vector<uint32_t> expected;
        if (c.begun) {
            expected.push_back(c.periodMin);
        }
        EXPECT_EQ(device.GetBeginPeriods(), expected) << "min " << c.periodMin;
        EXPECT_EQ(device.GetEndPeriods(), expected) << "min " << c.periodMin;
        // The device dies with this iteration, so the fixture's clock goes back in before that.
        // The inner scope has already ended the watch, while the device was still installed to
        // record the end of the period.
        platform::SetClock(&clock);
    }
}
