// Engine core faults found in review: a thread restarted from its own body.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/Thread.h"

namespace {

// A body that calls Start on its own thread object once.
class RestartingThread : public CThread {
public:
    ~RestartingThread() override { Stop(); }
    std::atomic<int> runs{0};
    std::atomic<int> restartResult{0};
    std::atomic<bool> stillRunning{true};
    std::atomic<bool> attempted{false};

protected:
    void Run() override {
        if (++runs == 1) {
            restartResult = Start();
            stillRunning = IsRunning();
            attempted = true;
        }
    }
};

}  // namespace

// The restart cannot join the thread it runs on: it is refused, the body goes on to its end
// asked to stop, and the object can be stopped and started again from outside.
TEST(ThreadMend, StartFromItsOwnBodyIsRefused) {
    RestartingThread thread;
    ASSERT_EQ(thread.Start(), 0);
    while (!thread.attempted) std::this_thread::yield();
    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_EQ(thread.restartResult, -1);
    EXPECT_FALSE(thread.stillRunning);
    EXPECT_EQ(thread.runs, 1);
    EXPECT_EQ(thread.Start(), 0);
    EXPECT_EQ(thread.Stop(), 0);
    EXPECT_EQ(thread.runs, 2);
}
