/*
 * Tests frame pacing against a fake clock that moves when a test advances it or the pacer sleeps,
 * so sleep lengths are exact. Wait closes a frame: it sleeps up to the due time or, when late,
 * leaves the sleep out and lets later frames catch up. How late a frame is decides among catching
 * up, skipping and restarting the schedule. Rate and skip counts are derived from frames already
 * closed.
 */
#include "engine/core/FrameRate.h"
#include "tests/engine/core/timing/FakeClockFixture.h"

#include <vector>

namespace {

// 1000 ms in 16.16 fixed point over 60, rounded down to 1092266. The lost fraction puts frame 60
// at 999 ms rather than 1000.
constexpr uint64_t kPeriod60 = 65536000 / 60;

// Where the schedule stands after n frames at 60 fps: whole milliseconds, fraction carried.
uint32_t ScheduleAfter(uint64_t frames) { return static_cast<uint32_t>(frames * kPeriod60 >> 16); }

}  // namespace

using FrameRate = FakeClockTest;

TEST_F(FrameRate, IdleFramesSleepTheFrameLengthsOfTheSchedule) {
    // The second start is 256 ms before the 32-bit millisecond counter wraps, so the run crosses
    // the wrap.
    for (uint32_t start : {1000u, 0xFFFFFF00u}) {
        platform::FakeClock device(start);
        // Must be set before the pacer is built, and the fixture's clock put back before device
        // goes out of scope.
        platform::SetClock(&device);
        {
            CFrameRate pacer;
            for (int i = 0; i < 600; ++i) {
                pacer.Wait();
                EXPECT_FALSE(pacer.IsSkip());
            }
            std::vector<uint32_t> sleeps = device.TakeSleeps();
            ASSERT_EQ(sleeps.size(), 600u);
            std::vector<uint32_t> first(sleeps.begin(), sleeps.begin() + 9);
            // Due times are 16, 33, 49, 66, 83, 99, 116, 133 and 149 ms; these are the
            // differences.
            EXPECT_EQ(first, (std::vector<uint32_t>{16, 17, 16, 17, 17, 16, 17, 17, 16}));
            uint32_t total = 0;
            for (size_t i = 0; i < sleeps.size(); ++i) {
                total += sleeps[i];
                ASSERT_EQ(total, ScheduleAfter(i + 1)) << "frame " << i;
            }
            EXPECT_EQ(ScheduleAfter(60), 999u);
            // Unsigned subtraction gives the elapsed time across the wrap as well.
            EXPECT_EQ(device.TimeGetTime() - start, 9999u);
        }
        platform::SetClock(&clock);
    }
}

TEST_F(FrameRate, WorkIsSubtractedFromTheSleep) {
    CFrameRate pacer;
    clock.Advance(10);
    pacer.Wait();  // frame length 16
    clock.Advance(10);
    pacer.Wait();  // frame length 17
    EXPECT_EQ(clock.TakeSleeps(), (std::vector<uint32_t>{6, 7}));
    // 10 + 10: the 6 and 7 ms slept are not work.
    EXPECT_EQ(pacer.GetWorkTime(), 20u);
    pacer.ClearWorkTime();
    EXPECT_EQ(pacer.GetWorkTime(), 0u);
}

TEST_F(FrameRate, LateFramesKeepTheScheduleAndSkipOnlyFarBehind) {
    struct Case {
        uint32_t frameEnd;  // ms after the first frame was due to begin
        bool skip;
        int followers;                 // idle frames after it
        std::vector<uint32_t> sleeps;  // what they sleep (late ones do not)
    };
    // Frame lengths run 16, 17, 16, 17, 17, 16, ...
    const Case cases[] = {
        {40, false, 4, {9, 17, 17}},  // 24 late: the next frame runs late too, then on time
        {70, true, 5, {13, 16}},      // 54 late: skips, three frames catch up
        {300, false, 3, {17, 16, 17}},  // a stall is forgotten: the schedule restarts now
    };
    for (const Case& c : cases) {
        CFrameRate pacer;
        // With 40, frame 1 was due at 16 and frame 2 at 33, so both are late; frame 3 is due at 49
        // and sleeps 9. With 300, the schedule restarts at 300 and the next length is 17.
        clock.Advance(c.frameEnd);
        pacer.Wait();
        EXPECT_EQ(pacer.IsSkip(), c.skip) << c.frameEnd;
        for (int i = 0; i < c.followers; ++i) {
            pacer.Wait();
            EXPECT_FALSE(pacer.IsSkip()) << c.frameEnd;
        }
        EXPECT_EQ(clock.TakeSleeps(), c.sleeps) << c.frameEnd;
    }
}

TEST_F(FrameRate, SkipCountReportsTheLateFramesOfThePreviousSecondOfFrames) {
    CFrameRate pacer;
    auto lateFrame = [&] {
        // An idle frame after it is less than three lengths behind, so one late frame adds one
        // skip.
        clock.Advance(80);  // 63 or 64 behind: three frame lengths or more
        pacer.Wait();
        EXPECT_TRUE(pacer.IsSkip());
    };
    auto runTo = [&](uint32_t frames) {
        while (pacer.GetFrameCount() < frames) {
            pacer.Wait();
        }
    };
    lateFrame();
    runTo(60);
    EXPECT_EQ(pacer.GetSkipCount(), 0u);
    pacer.Wait();  // the 61st frame starts the second second
    EXPECT_EQ(pacer.GetSkipCount(), 1u);
    lateFrame();
    // Idle frames in between let the schedule recover before the next late one.
    runTo(100);
    lateFrame();
    runTo(120);
    EXPECT_EQ(pacer.GetSkipCount(), 1u);
    pacer.Wait();
    EXPECT_EQ(pacer.GetSkipCount(), 2u);

    lateFrame();
    pacer.Reset();
    EXPECT_FALSE(pacer.IsSkip());
    EXPECT_EQ(pacer.GetSkipCount(), 0u);
    lateFrame();
    // Setting the rate restarts the frame count even though it was already 60.
    pacer.SetFps(60);
    EXPECT_FALSE(pacer.IsSkip());
    EXPECT_EQ(pacer.GetFrameCount(), 0u);
}

TEST_F(FrameRate, UnpacedFramesCountButNeverSleep) {
    CFrameRate pacer;
    clock.Advance(70);
    pacer.Wait();
    ASSERT_TRUE(pacer.IsSkip());
    pacer.SetFps(0);
    EXPECT_EQ(pacer.GetFps(), 0u);
    EXPECT_FALSE(pacer.IsSkip());
    for (uint32_t i = 1; i <= 40; ++i) {
        // The 500 ms frame stays out of the rate, because the first timestamp is taken at its end.
        // At frame 16 there are 15 gaps of 10 ms, and 15 frames in 150 ms make 100 fps.
        clock.Advance(i == 1 ? 500 : 10);
        pacer.Wait();
        EXPECT_FALSE(pacer.IsSkip());
        EXPECT_EQ(pacer.GetFrameCount(), i);
        EXPECT_EQ(pacer.GetMeasuredFps(), i < 16 ? 0u : 100u) << i;
        EXPECT_EQ(pacer.GetLoad(), i < 16 ? 0u : 100u) << i;
    }
    EXPECT_TRUE(clock.TakeSleeps().empty());
    EXPECT_EQ(pacer.GetWorkTime(), 0u);
    EXPECT_EQ(pacer.GetSkipCount(), 0u);

    pacer.ClearFrameCount();
    EXPECT_EQ(pacer.GetFrameCount(), 0u);
    for (int i = 0; i < 40; ++i) {
        pacer.Wait();  // the clock stands still: equal timestamps
    }
    // A time span of zero must read as 0 and not be used as a divisor.
    EXPECT_EQ(pacer.GetMeasuredFps(), 0u);
}

TEST_F(FrameRate, MeasuredRateAndLoadFollowTheRing) {
    CFrameRate pacer;
    for (uint32_t i = 1; i <= 40; ++i) {
        clock.Advance(10);
        pacer.Wait();
        if (i < 16) {
            EXPECT_EQ(pacer.GetMeasuredFps(), 0u);
            EXPECT_EQ(pacer.GetLoad(), 0u);
        } else {
            // The 10 ms of work is filled up by sleep to 16 or 17 ms, so 15 gaps take 249 or 250
            // ms, which gives 60.
            EXPECT_EQ(pacer.GetMeasuredFps(), 60u) << i;
        }
    }
    EXPECT_EQ(pacer.GetLoad(), 40u);  // 10 of 16.67 ms at work
}
