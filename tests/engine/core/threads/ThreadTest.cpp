/*
 * Checks a thread object through its life: start, stop, sleep, interruption and waiting on its own
 * monitor. Bodies are mostly lambdas run by a small subclass; they report through atomics that the
 * test reads after Stop has joined, or after a handshake when it must act while the body is still
 * running. IsRunning means that no stop was requested, so it is true before the first start,
 * whereas IsStarted turns true only with a start and false again after the end.
 */
#include "engine/core/CriticalLock.h"
#include "engine/core/Exception.h"
#include "engine/core/Thread.h"
#include "engine/core/ThreadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// A thread whose body is a function given by the test.
class CTestThread : public CThread {
public:
    explicit CTestThread(std::function<void(CTestThread&)> body = {}) : m_body(std::move(body)) {}
    // Joins here rather than in the base: Run and m_body belong to this class and must outlive the
    // thread that uses them.
    ~CTestThread() override { Stop(); }
    // Incremented on the started thread and read by the test, hence atomic.
    std::atomic<int> runs{0};

protected:
    void Run() override {
        ++runs;
        if (m_body) {
            m_body(*this);
        }
    }

private:
    std::function<void(CTestThread&)> m_body;
};

// Body that lasts until a stop is requested.
void UntilStopped(CTestThread& self) {
    while (self.IsRunning()) {
        self.Sleep(-1);
    }
}

// Waits until the thread's body waits on its own monitor.
void AwaitMonitorWait(CThread& thread) {
    for (;;) {
        {
            // The count is read with the monitor held. A 1 then means the body has given the
            // monitor up inside its wait, so a notification sent afterwards cannot come too early.
            // The lock ends before the yield; otherwise the body could hardly get in.
            CCriticalLock lock(thread.GetMonitor());
            if (thread.GetMonitor().GetWaiterCount() == 1) {
                return;
            }
        }
        std::this_thread::yield();
    }
}

TEST(Thread, StartRunsTheBodyOnItsOwnThreadAndStopJoinsIt) {
    std::atomic<uint32_t> bodyId{0};
    CTestThread thread([&](CTestThread& self) {
        bodyId = GetCurrentThreadId();
        UntilStopped(self);
    });
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_EQ(thread.GetThreadId(), kNoThreadId);

    EXPECT_EQ(thread.Start(), 0);
    EXPECT_TRUE(thread.IsStarted());
    EXPECT_TRUE(thread.IsRunning());
    // Kept now because Stop resets the id to kNoThreadId.
    const uint32_t id = thread.GetThreadId();
    EXPECT_NE(id, kNoThreadId);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(CThreadManager::GetInstance().GetRunningCount(), 1u);

    EXPECT_EQ(thread.Stop(), 0);
    // Read after the join, when the body has surely stored it.
    EXPECT_EQ(bodyId.load(), id);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_EQ(thread.GetThreadId(), kNoThreadId);
    EXPECT_EQ(thread.runs.load(), 1);
    EXPECT_EQ(CThreadManager::GetInstance().GetRunningCount(), 0u);
}

TEST(Thread, StartOnARunningThreadStopsItAndStartsAgain) {
    CTestThread thread(UntilStopped);
    ASSERT_EQ(thread.Start(), 0);
    const uint32_t firstId = thread.GetThreadId();
    // A second Start ends the first run and creates a new thread, so the running count stays at 1.
    EXPECT_EQ(thread.Start(), 0);
    EXPECT_NE(thread.GetThreadId(), firstId);
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(CThreadManager::GetInstance().GetRunningCount(), 1u);
    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_EQ(thread.runs.load(), 2);
}

// The restart cannot join the thread it runs on: it is refused, the body goes on to its end
// asked to stop, and the object can be stopped and started again from outside.
TEST(Thread, StartFromItsOwnBodyIsRefused) {
    std::atomic<int> restartResult{0};
    std::atomic<bool> stillRunning{true};
    std::atomic<bool> attempted{false};
    CTestThread thread([&](CTestThread& self) {
        // Only the first run tries to restart itself; the later one, started from outside, just
        // returns.
        if (self.runs == 1) {
            restartResult = self.Start();
            stillRunning = self.IsRunning();
            // Set last, so a test that sees it true also finds the other two results stored.
            attempted = true;
        }
    });
    ASSERT_EQ(thread.Start(), 0);
    while (!attempted) std::this_thread::yield();
    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_EQ(restartResult, -1);
    EXPECT_FALSE(stillRunning);
    EXPECT_EQ(thread.runs, 1);
    EXPECT_EQ(thread.Start(), 0);
    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_EQ(thread.runs, 2);
}

TEST(Thread, StopResults) {
    CTestThread idle;
    EXPECT_EQ(idle.Stop(), 0);

    // Captured variables are declared before the thread: it is destroyed first and joins while
    // they still exist.
    std::atomic<int32_t> fromItself{-1};
    CEvent stopped;
    CTestThread thread([&](CTestThread& self) {
        // A thread cannot join itself, so Stop returns 2 here instead of 0.
        fromItself = self.Stop();
        stopped.Set();
    });
    ASSERT_EQ(thread.Start(), 0);
    // Ensures that the stop from inside comes before the one from outside.
    stopped.Wait(-1);
    EXPECT_EQ(fromItself.load(), 2);
    EXPECT_EQ(thread.Stop(), 0);  // the handle was left in place: this joins
}

TEST(Thread, SleepEndsOnTimeOrStopRequest) {
    CThread thread;
    // An unstarted object can sleep on the calling thread. false means the time ran out, true that
    // a stop was requested.
    EXPECT_FALSE(thread.Sleep(0));
    EXPECT_FALSE(thread.Sleep(5));
    thread.RequestStop();
    EXPECT_TRUE(thread.Sleep(60000));

    std::atomic<int> result{-1};
    CTestThread sleeper([&](CTestThread& self) { result = self.Sleep(60000) ? 1 : 0; });
    ASSERT_EQ(sleeper.Start(), 0);
    // May arrive before or during the sleep; either way Sleep returns true without waiting out the
    // minute.
    sleeper.RequestStop();
    EXPECT_EQ(sleeper.Stop(), 0);
    EXPECT_EQ(result.load(), 1);
}

TEST(Thread, InterruptionIsReportedOnce) {
    CThread thread;
    thread.Interrupt();
    // IsInterrupted only looks at the flag, while Interrupted also clears it.
    EXPECT_TRUE(thread.IsInterrupted());
    EXPECT_TRUE(thread.IsInterrupted());
    EXPECT_TRUE(thread.Interrupted());
    EXPECT_FALSE(thread.Interrupted());
    EXPECT_FALSE(thread.IsInterrupted());

    thread.Interrupt();
    std::string message;
    try {
        // The pending interruption makes Sleep throw instead of waiting, and is used up by it.
        // Without a throw, message stays empty and the comparison fails.
        thread.Sleep(60000);
    } catch (const CInterruptedException& e) {
        message = e.GetMessage();
    }
    EXPECT_EQ(message, "InterruptedException例外が発生");
    EXPECT_FALSE(thread.Sleep(1));  // cleared: waits normally
}

TEST(Thread, InterruptWakesASleepOrAWaitOnAnotherThread) {
    std::atomic<int> sleepInterrupted{0};
    CTestThread sleeper([&](CTestThread& self) {
        // Caught inside the body, because an engine exception that leaves it ends the program.
        try {
            self.Sleep(60000);
        } catch (const CInterruptedException&) {
            sleepInterrupted = 1;
        }
    });
    ASSERT_EQ(sleeper.Start(), 0);
    sleeper.Interrupt();
    EXPECT_EQ(sleeper.Stop(), 0);
    EXPECT_EQ(sleepInterrupted.load(), 1);

    std::atomic<int> waitInterrupted{0};
    CTestThread waiter([&](CTestThread& self) {
        CCriticalLock lock(self.GetMonitor());
        try {
            self.Wait(-1);
        } catch (const CInterruptedException&) {
            waitInterrupted = 1;
        }
    });
    ASSERT_EQ(waiter.Start(), 0);
    // Makes sure the interruption reaches a thread already waiting, not one about to wait.
    AwaitMonitorWait(waiter);
    waiter.Interrupt();
    EXPECT_EQ(waiter.Stop(), 0);
    EXPECT_EQ(waitInterrupted.load(), 1);
}

TEST(Thread, MonitorWaitWakesOnNotifyAndOnStopRequest) {
    std::atomic<int32_t> first{-1};
    std::atomic<int32_t> second{-1};
    CTestThread thread([&](CTestThread& self) {
        CCriticalLock lock(self.GetMonitor());
        first = self.Wait(-1);
        second = self.Wait(-1);
    });
    ASSERT_EQ(thread.Start(), 0);
    AwaitMonitorWait(thread);
    {
        CCriticalLock lock(thread.GetMonitor());
        EXPECT_EQ(thread.Notify(), 1);
    }
    // Until first is stored, the waiter count could still belong to the first Wait, and the next
    // AwaitMonitorWait would return too soon.
    while (first.load() < 0) {
        std::this_thread::yield();
    }
    EXPECT_EQ(first.load(), 0);
    AwaitMonitorWait(thread);
    thread.RequestStop();
    EXPECT_EQ(thread.Stop(), 0);
    // 0 comes back for a notification and for a stop request alike, so the result alone does not
    // tell them apart.
    EXPECT_EQ(second.load(), 0);
}

TEST(Thread, MonitorOperationsRequireOwnership) {
    CThread thread;
    EXPECT_THROW(thread.Wait(0), CIllegalMonitorStateException);
    EXPECT_THROW(thread.Notify(), CIllegalMonitorStateException);
    EXPECT_THROW(thread.NotifyAll(), CIllegalMonitorStateException);
    CCriticalLock lock(thread.GetMonitor());
    // With the monitor held, 1 reports a timeout, and Notify returns how many waiters it woke,
    // here none.
    EXPECT_EQ(thread.Wait(1), 1);
    EXPECT_EQ(thread.Notify(), 0);
}

// A target that records where it ran and when it is destroyed.
class CRecordingTarget : public CRunnable {
public:
    CRecordingTarget(std::atomic<uint32_t>& ranOn, std::atomic<bool>& destroyed)
        : m_ranOn(ranOn), m_destroyed(destroyed) {}
    ~CRecordingTarget() override { m_destroyed = true; }
    void Run() override { m_ranOn = GetCurrentThreadId(); }

private:
    std::atomic<uint32_t>& m_ranOn;
    std::atomic<bool>& m_destroyed;
};

TEST(Thread, TargetRunsInsteadOfRunAndIsDroppedAfterwards) {
    std::atomic<uint32_t> ranOn{0};
    std::atomic<bool> destroyed{false};
    CTestThread thread;
    {
        // The inner scope drops the test's own reference, so afterwards only the thread could keep
        // the target alive.
        CCountedPtr<CRunnable> target;
        target.Reset(new CRecordingTarget(ranOn, destroyed), true);
        ASSERT_EQ(thread.Start(target), 0);
    }
    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_NE(ranOn.load(), 0u);
    EXPECT_NE(ranOn.load(), GetCurrentThreadId());
    EXPECT_EQ(thread.runs.load(), 0);
    EXPECT_TRUE(destroyed.load());  // neither the thread nor its object keeps it

    ASSERT_EQ(thread.Start(), 0);  // without a target: Run again
    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_EQ(thread.runs.load(), 1);
}

TEST(Thread, RunHereRunsTheBodyOnTheCallingThread) {
    std::atomic<uint32_t> ranOn{0};
    std::atomic<bool> startedInside{false};
    std::atomic<size_t> runningInside{0};
    CTestThread thread([&](CTestThread& self) {
        ranOn = GetCurrentThreadId();
        startedInside = self.IsStarted();
        runningInside = CThreadManager::GetInstance().GetRunningCount();
    });
    // RunHere returns once the body has ended, but while it lasts the object counts as started and
    // the manager reports one running thread.
    EXPECT_EQ(thread.RunHere(), 0);
    EXPECT_EQ(ranOn.load(), GetCurrentThreadId());
    EXPECT_TRUE(startedInside.load());
    EXPECT_EQ(runningInside.load(), 1u);
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_EQ(thread.GetThreadId(), kNoThreadId);
    EXPECT_EQ(CThreadManager::GetInstance().GetRunningCount(), 0u);
}

TEST(ThreadDeathTest, AnEngineExceptionLeavingTheBodyEndsTheProgram) {
    // The statement starts a thread, so the child process re-executes the test binary instead of
    // continuing from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The second argument is matched against the child's error output, so the program has to print
    // the exception's message before it ends.
    EXPECT_DEATH(
        {
            CTestThread thread([](CTestThread&) { throw CRuntimeException("本体の誤用"); });
            thread.Start();
            thread.Stop();
        },
        "本体の誤用");
}

}  // namespace
