/*
 * Checks an event that threads can wait on and a monitor that combines a lock with a list of
 * waiting threads. An event carries a readable flag and a separate signal that one wait uses up. A
 * monitor may only be used by the thread that has entered it, and waiting gives the lock up until
 * the thread wakes. The monitor tests first poll until the waiters are registered and only then
 * notify, since a notification sent earlier would find nobody to wake.
 */
#include "engine/core/CriticalLock.h"
#include "engine/core/Event.h"
#include "engine/core/Exception.h"
#include "engine/core/Monitor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Event, FlagIsSeparateFromTheSignal) {
    CEvent event;
    EXPECT_FALSE(event.IsSet());
    // Wait returns 0 when it got the signal and 1 when the time ran out; a time of 0 only polls.
    EXPECT_EQ(event.Wait(0), 1);
    event.Set();
    EXPECT_TRUE(event.IsSet());
    EXPECT_EQ(event.Wait(0), 0);
    EXPECT_TRUE(event.IsSet());  // the wait consumed the signal, not the flag
    EXPECT_EQ(event.Wait(0), 1);
    event.Set();
    // Reset takes back the pending signal as well as the flag, so the poll below times out.
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_EQ(event.Wait(0), 1);
}

TEST(Event, OneSetReleasesOneWait) {
    CEvent event;
    event.Set();
    // Signals do not add up: two calls to Set before any wait still release only one.
    event.Set();
    EXPECT_EQ(event.Wait(0), 0);
    EXPECT_EQ(event.Wait(5), 1);
}

TEST(Event, WakesAWaitOnAnotherThread) {
    CEvent event;
    CEvent done;
    int32_t result = -1;
    std::thread waiter([&] {
        // A time of -1 waits without limit. It does not matter which thread comes first, because a
        // Set made before the wait stays pending for it.
        result = event.Wait(-1);
        done.Set();
    });
    event.Set();
    EXPECT_EQ(done.Wait(-1), 0);
    // The result is a plain variable, read only after the join.
    waiter.join();
    EXPECT_EQ(result, 0);
}

TEST(Event, WaitAnyConsumesOneSignalLowestFirst) {
    CEvent a;
    CEvent b;
    CEvent* both[] = {&a, &b};
    // WaitAny returns the index of the event whose signal it took, or -1 when none came in time.
    EXPECT_EQ(CEvent::WaitAny(both, 2, 0), -1);
    b.Set();
    EXPECT_EQ(CEvent::WaitAny(both, 2, 0), 1);
    a.Set();
    b.Set();
    // Both are signalled: index 0 wins and only its signal is used up, so the next call still
    // finds index 1.
    EXPECT_EQ(CEvent::WaitAny(both, 2, 0), 0);
    EXPECT_EQ(CEvent::WaitAny(both, 2, 0), 1);
    EXPECT_EQ(CEvent::WaitAny(both, 2, 1), -1);

    // The start value differs from a timeout (-1) and from both indexes, so an unwritten result
    // cannot pass for a real one.
    int32_t result = -2;
    std::thread waiter([&] { result = CEvent::WaitAny(both, 2, 60000); });
    b.Set();
    waiter.join();
    EXPECT_EQ(result, 1);
}

using MonitorCall = std::function<void(CMonitor&)>;

TEST(Monitor, EveryOperationRequiresOwnership) {
    const std::vector<MonitorCall> calls = {
        [](CMonitor& m) { m.Wait(0); },
        [](CMonitor& m) { m.Notify(); },
        [](CMonitor& m) { m.NotifyAll(); },
        [](CMonitor& m) { m.NotifyThread(1); },
        [](CMonitor& m) { m.RemoveWaiters(1); },
        [](CMonitor& m) { m.GetWaiterCount(); },
    };
    CMonitor monitor;
    for (const MonitorCall& call : calls) {
        // Stays empty if the call does not throw, which makes the comparison below fail.
        std::string message;
        try {
            call(monitor);
        } catch (const CIllegalMonitorStateException& e) {
            message = e.GetMessage();
        }
        EXPECT_EQ(message, "CIllegalMonitorStateException例外が発生");
    }
    // Held by another thread is not owned either.
    std::thread other([&] {
        CCriticalLock lock(monitor);
        EXPECT_EQ(monitor.Notify(), 0);
    });
    other.join();
    EXPECT_THROW(monitor.Notify(), CIllegalMonitorStateException);
}

// Test helper: a thread that waits on the monitor once and records the result.
class MonitorTest : public ::testing::Test {
protected:
    // The thread keeps a reference to `result`, so the variable must outlive it and may be read
    // only after the join.
    std::thread StartWaiter(int32_t& result, int32_t milliseconds = -1) {
        return std::thread([this, &result, milliseconds] {
            CCriticalLock lock(monitor);
            // Wait has to release the monitor while it blocks, or AwaitWaiters could never enter
            // to count the waiters.
            result = monitor.Wait(milliseconds);
        });
    }
    // Polls until exactly `count` threads are waiting, with no time limit. The count may only be
    // read by the owner, hence the lock, and the inner scope gives the lock up before yielding so
    // that new waiters can enter.
    void AwaitWaiters(size_t count) {
        for (;;) {
            {
                CCriticalLock lock(monitor);
                if (monitor.GetWaiterCount() == count) {
                    return;
                }
            }
            std::this_thread::yield();
        }
    }
    size_t WaiterCount() {
        CCriticalLock lock(monitor);
        return monitor.GetWaiterCount();
    }

    CMonitor monitor;
};

TEST_F(MonitorTest, NotifyWakesTheLastWaiter) {
    {
        CCriticalLock lock(monitor);
        EXPECT_EQ(monitor.Notify(), 0);
    }
    int32_t first = -1;
    int32_t second = -1;
    std::thread firstThread = StartWaiter(first);
    // Waiting here before starting the second thread fixes the order in which the two register;
    // the test depends on it.
    AwaitWaiters(1);
    std::thread secondThread = StartWaiter(second);
    AwaitWaiters(2);
    {
        CCriticalLock lock(monitor);
        // The return value is the number of threads woken: 1 here, and 0 above where nobody
        // waited.
        EXPECT_EQ(monitor.Notify(), 1);
    }
    secondThread.join();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(WaiterCount(), 1u);  // the first one still waits
    {
        CCriticalLock lock(monitor);
        monitor.Notify();
    }
    firstThread.join();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(WaiterCount(), 0u);
}

TEST_F(MonitorTest, NotifyAllWakesEveryWaiter) {
    // Sized in advance because the threads hold references to its elements; growing the vector
    // would leave them dangling.
    std::vector<int32_t> results(3, -1);
    std::vector<std::thread> threads;
    for (int32_t& result : results) {
        threads.push_back(StartWaiter(result));
    }
    AwaitWaiters(results.size());
    {
        CCriticalLock lock(monitor);
        monitor.NotifyAll();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(results, std::vector<int32_t>(3, 0));
    EXPECT_EQ(WaiterCount(), 0u);
}

TEST_F(MonitorTest, NotifyThreadWakesOnlyThatThread) {
    int32_t first = -1;
    int32_t second = -1;
    uint32_t secondId = 0;
    std::thread firstThread = StartWaiter(first);
    AwaitWaiters(1);
    std::thread secondThread([&] {
        CCriticalLock lock(monitor);
        // Written while the monitor is held and before the wait. The main thread reads it under
        // the same lock after seeing two waiters, so the id is set by then.
        secondId = GetCurrentThreadId();
        second = monitor.Wait(-1);
    });
    AwaitWaiters(2);
    {
        CCriticalLock lock(monitor);
        monitor.NotifyThread(secondId);
    }
    secondThread.join();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(WaiterCount(), 1u);
    {
        // The first thread waits without limit, so it must be woken before the join or the join
        // would never return.
        CCriticalLock lock(monitor);
        monitor.NotifyAll();
    }
    firstThread.join();
}

TEST_F(MonitorTest, WaitTimesOutAndLeavesNoWaiter) {
    CCriticalLock lock(monitor);
    EXPECT_EQ(monitor.Wait(10), 1);
    EXPECT_EQ(monitor.GetWaiterCount(), 0u);
    EXPECT_TRUE(monitor.IsOwner());
    // After a timeout the caller owns the monitor again with the same entry count as before the
    // wait.
    EXPECT_EQ(monitor.GetCount(), 1);
}

}  // namespace
