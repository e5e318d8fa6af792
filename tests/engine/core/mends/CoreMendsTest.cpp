// Engine core faults found in review: a thread restarted from its own body, the single-instance
// check raising a running copy that has no window yet.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/Mutex.h"
#include "engine/core/RunningCopyFinder.h"
#include "engine/core/Thread.h"
#include "platform/window/NativeWindow.h"
#include "tests/support/RuntimeFolderTest.h"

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

using RunningCopyMend = RuntimeFolderTest;

// Activate is true when no window was activated: also when the running copy answered but had
// no window yet to bring to the front.
TEST_F(RunningCopyMend, ActivateReportsWhetherAWindowWasRaised) {
    CMutex running;
    ASSERT_TRUE(running.CheckDoubleStart("GlenMarrow"));
    CRunningCopyFinder finder;
    EXPECT_TRUE(finder.Activate("GlenMarrow")) << "no window yet";

    platform::NativeWindowDesc desc;
    desc.captionUtf8 = "GlenMarrow";
    desc.width = 64;
    desc.height = 48;
    desc.style = WS_VISIBLE | WS_CAPTION;
    HWND window = platform::CreateNativeWindow(desc, &platform::DefWindowProc);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(finder.Activate("GlenMarrow")) << "the window took the request";
    platform::PumpMessages();
    platform::DestroyWindow(window);
    EXPECT_TRUE(finder.Activate("other program")) << "nobody answers";
}
