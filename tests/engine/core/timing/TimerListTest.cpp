/*
 * Drives CTimerList through its Tick calls with a fake clock and records when its handlers run. An
 * entry fires only inside Tick, and its due time is a reading of the list's stop watch, so
 * pausing, setting or replacing that watch moves the timers with it. Removed entries stay in the
 * count until the next Tick sweeps them out, which is why several tests tick once more before they
 * look at GetCount. The remaining tests cover catching up after a stall, the 32-bit wrap, changes
 * made by handlers during a Tick, and handler lifetime.
 */
#include "engine/core/TimerList.h"
#include "tests/engine/core/timing/FakeClockFixture.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

// Turns a callable into a timer handler. The optional flag is set by the destructor, so a test can
// see when the last reference went; the flag must outlive the handler.
class Handler : public CTimerHandler {
public:
    explicit Handler(std::function<void()> onTimer, bool* destroyed = nullptr)
        : m_onTimer(std::move(onTimer)), m_destroyed(destroyed) {}
    ~Handler() override {
        if (m_destroyed) {
            *m_destroyed = true;
        }
    }
    void OnTimer() override { m_onTimer(); }

private:
    std::function<void()> m_onTimer;
    bool* m_destroyed;
};

CCountedPtr<CTimerHandler> MakeHandler(std::function<void()> onTimer, bool* destroyed = nullptr) {
    CCountedPtr<CTimerHandler> handler;
    handler.Reset(new Handler(std::move(onTimer), destroyed), true);
    return handler;
}

class TimerList : public FakeClockTest {
protected:
    // A handler that records the list's time at every firing.
    CCountedPtr<CTimerHandler> Recorder(std::vector<uint32_t>& times) {
        // Captures the vector by reference, so it must outlive the last Tick that can fire this
        // handler.
        return MakeHandler([this, &times] { times.push_back(list.GetStopWatch()->GetTime()); });
    }
    // Steps the clock by 1 ms with a Tick before each step, so no due time is passed over. The
    // watch must be running, or the loop does not end.
    void TickEveryMsUntil(uint32_t end) {
        while (list.GetStopWatch()->GetTime() < end) {
            list.Tick();
            clock.Advance(1);
        }
        // The loop stops on reaching the end without ticking there. This call covers it, as the
        // firing at 60 in the {0, 20, 0} case needs.
        list.Tick();
    }

    CTimerList list;
};

TEST_F(TimerList, EntriesFireByDelayIntervalAndCount) {
    struct Case {
        uint32_t delay;
        uint32_t interval;
        int32_t count;
        std::vector<uint32_t> times;
    };
    // The fields are delay, interval, count and expected times. {10, 5, 3} fires at 10, then 5
    // later twice, and ends. A count of 0 repeats without end, so only the limit of 60 stops that
    // list of times.
    const Case cases[] = {
        {0, 10, 1, {0}},
        {10, 5, 3, {10, 15, 20}},
        {0, 20, 0, {0, 20, 40, 60}},
        {7, 0, 2, {7, 8}},  // interval 0: once a Tick
    };
    for (const Case& c : cases) {
        // The cases share one list, so its watch goes back to 0 to make each case's times count
        // from its own start.
        list.GetStopWatch()->Start();
        std::vector<uint32_t> times;
        list.Add(1, c.delay, c.interval, c.count, Recorder(times));
        TickEveryMsUntil(60);
        EXPECT_EQ(times, c.times) << c.delay << "/" << c.interval << "/" << c.count;
        EXPECT_EQ(list.GetCount(), c.count == 0 ? 1 : 0);
        // Only the endless entry is still there to remove; the counted ones have already ended by
        // themselves. The Tick that follows takes it out of the count.
        list.Remove(1);
        list.Tick();
        EXPECT_EQ(list.GetCount(), 0);
    }
}

TEST_F(TimerList, LateTickCatchesUpOnEveryPassedInterval) {
    struct Case {
        uint32_t firstTick;  // ms, before the stall
        uint32_t stallEnd;   // ms
        int fired;           // by the tick after the stall
    };
    // Due at 10, 20, 30, ...: one firing for every due time the stall passed.
    for (Case c : {Case{5, 55, 5}, Case{10, 60, 5}, Case{10, 69, 5}, Case{5, 60, 6}}) {
        CTimerList timers;
        int fired = 0;
        timers.Add(1, 10, 10, 0, MakeHandler([&] { ++fired; }));
        clock.Advance(c.firstTick);
        timers.Tick();
        // Drops a firing made by the first tick. In the {10, 60} case the one at 10 goes, leaving
        // 20, 30, 40, 50 and 60, which makes 5; in {5, 60} the one at 10 falls into the stall and
        // makes 6.
        fired = 0;
        clock.Advance(c.stallEnd - c.firstTick);
        timers.Tick();
        EXPECT_EQ(fired, c.fired) << c.firstTick << " to " << c.stallEnd;
    }
}

TEST_F(TimerList, RepeatingEntryWithIntervalZeroFiresOncePerTick) {
    int fired = 0;
    list.Add(1, 0, 0, 0, MakeHandler([&] { ++fired; }));
    for (int i = 0; i < 3; ++i) {
        list.Tick();
    }
    // With interval 0 there are no missed intervals to make up, so the long gap adds a single
    // firing to the three before it.
    clock.Advance(500);
    list.Tick();
    EXPECT_EQ(fired, 4);
}

TEST_F(TimerList, RemoveDropsEveryEntryWithTheIdBeforeItFires) {
    std::vector<int> fired;
    for (int id : {7, 8, 7}) {
        list.Add(id, 10, 10, 0, MakeHandler([&fired, id] { fired.push_back(id); }));
    }
    clock.Advance(5);
    list.Tick();
    // Both entries with id 7 are barred from firing at once, yet the count stays 3 until the next
    // Tick. The unknown id 99 changes nothing.
    list.Remove(7);
    list.Remove(99);
    EXPECT_EQ(list.GetCount(), 3);
    clock.Advance(5);
    list.Tick();
    EXPECT_EQ(fired, std::vector<int>{8});
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(TimerList, TimersStandStillWhileTheStopWatchIsPaused) {
    std::vector<uint32_t> times;
    list.Add(1, 10, 10, 0, Recorder(times));
    clock.Advance(5);
    list.GetStopWatch()->Pause();
    clock.Advance(100);
    list.Tick();
    EXPECT_TRUE(times.empty());
    list.GetStopWatch()->Resume();
    // Brings the watch to 5 + 5 = 10. The 100 that passed while it was paused do not bring the
    // entry closer to its due time.
    clock.Advance(5);
    list.Tick();
    EXPECT_EQ(times, std::vector<uint32_t>{10});
}

TEST_F(TimerList, DueTimesAreReadAgainstANewStopWatch) {
    std::vector<uint32_t> times;
    list.Add(1, 100, 50, 0, Recorder(times));
    CCountedPtr<CStopWatch> other;
    other.Reset(new CStopWatch, true);
    // The due time of 100 is kept as an absolute reading and not as time left, so on a watch that
    // reads 99 the entry is 1 ms away.
    other->SetTime(99);
    list.SetStopWatch(other);
    // Handing the list the watch it already holds must neither destroy that watch nor change its
    // reading.
    list.SetStopWatch(list.GetStopWatch());
    list.Tick();
    EXPECT_TRUE(times.empty());
    clock.Advance(1);
    list.Tick();
    EXPECT_EQ(times, std::vector<uint32_t>{100});

    list.SetStopWatch(CCountedPtr<CStopWatch>());
    EXPECT_THROW(list.Tick(), CNullPointerException);
}

TEST_F(TimerList, DueTimesCompareRightAcrossTheWrap) {
    std::vector<uint32_t> times;
    list.GetStopWatch()->SetTime(0xFFFFFFF0u);
    list.Add(1, 0x20, 0x10, 0, Recorder(times));  // due at 0x10, past the wrap
    // The watch now reads 0xFFFFFFFF, which as a plain number is above the due time 0x10. A simple
    // comparison would fire here; the signed sense of the difference shows 0x11 still to go.
    clock.Advance(0x0F);
    list.Tick();
    EXPECT_TRUE(times.empty());
    clock.Advance(0x11);
    list.Tick();
    EXPECT_EQ(times, std::vector<uint32_t>{0x10});
}

TEST_F(TimerList, HandlersMayRemoveAndAddEntriesWhileTicking) {
    int selfRemoving = 0;
    int added = 0;
    list.Add(1, 0, 1, 0, MakeHandler([&] {
                 // The entry removes itself in the middle of its own catching up. Tick must notice
                 // this after the firing and drop the remaining 50.
                 ++selfRemoving;
                 list.Remove(1);
             }));
    // Adding to the list from inside a handler must not upset the Tick in progress. Two Ticks are
    // allowed for the new entry to fire.
    list.Add(2, 0, 0, 1, MakeHandler([&] { list.Add(3, 0, 0, 1, MakeHandler([&] { ++added; })); }));
    clock.Advance(50);  // the first would otherwise catch up 51 times
    list.Tick();
    list.Tick();
    EXPECT_EQ(selfRemoving, 1);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(TimerList, EntriesShareTheirHandlerUntilTheyEnd) {
    bool endedDestroyed = false;
    bool endlessDestroyed = false;
    {
        CTimerList timers;
        timers.Add(1, 0, 0, 1, MakeHandler([] {}, &endedDestroyed));
        CCountedPtr<CTimerHandler> kept = MakeHandler([] {}, &endlessDestroyed);
        timers.Add(2, 0, 10, 0, kept);
        // Leaves the list's entry as the only holder of the endless handler, so the flag shows
        // when the list lets go of it.
        kept.Clear();
        EXPECT_FALSE(endedDestroyed);
        // The first entry has a count of 1, so it ends in this Tick and releases its handler. The
        // second keeps its handler until the list is destroyed at the end of the scope.
        timers.Tick();
        EXPECT_TRUE(endedDestroyed);
        EXPECT_FALSE(endlessDestroyed);
    }
    EXPECT_TRUE(endlessDestroyed);
}

}  // namespace
