/*
 * Checks the process-wide application registry and the task objects that attach themselves to it,
 * with fakes that own neither window nor thread. Each test adds the fixture's fakes to the one
 * registry behind GetInstance and reads its entries back, each tied to the thread that called Add.
 * A FakeMain joins the entry of the thread it is built on, so Add has to come first. The registry
 * outlives each test, so TearDown takes the fakes out again.
 */
#include "engine/core/AppManager.h"

#include "engine/core/AppInterface.h"
#include "engine/core/AppMain.h"
#include "engine/core/DebugLog.h"
#include "engine/core/ThreadId.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// An application without thread or window: the registry only keeps and returns it.
class FakeApplication : public CAppInterface {
public:
    // The handle is an arbitrary number that nothing here dereferences; it only has to differ
    // between the fakes so that GetMainWindow can be compared.
    explicit FakeApplication(uintptr_t handle) : hwnd_(reinterpret_cast<HWND>(handle)) {}
    // Counts before answering, so the call that reports the stop is counted too. The false result
    // after Interrupt is what ends a task's Wait.
    bool Pump() override {
        ++pumps;
        return running;
    }
    void Interrupt() override { running = false; }
    CWindowInterface* GetWindow() override { return nullptr; }
    HWND GetHwnd() const override { return hwnd_; }
    int32_t StartAndWait() override { return 0; }
    LRESULT Close() override { return 0; }
    CTimerList* GetTimerList() override { return nullptr; }
    const char* GetProgramDir() const override { return "."; }
    bool IsMain() const override { return isMain; }
    void SetMain(bool main) override { isMain = main; }
    CThread* GetThread() override { return nullptr; }

    int pumps = 0;
    bool running = true;
    bool isMain = false;

private:
    HWND hwnd_;
};

class FakeMain : public CAppMain {
public:
    void Run() override { ran = true; }
    bool ran = false;
};

class Registry : public ::testing::Test {
protected:
    // The sink goes first because its lambda holds this fixture. All three fakes are removed
    // whether or not the test added them, so Remove has to accept an application that has no
    // entry.
    void TearDown() override {
        DebugLog.SetSink(nullptr);
        for (FakeApplication* app : {&a_, &b_, &c_}) {
            CAppManager::GetInstance()->Remove(app);
        }
    }
    void CaptureLog() {
        DebugLog.SetSink([this](const std::string& line) { log_.push_back(line); });
    }

    FakeApplication a_{0x100};
    FakeApplication b_{0x200};
    FakeApplication c_{0x300};
    std::vector<std::string> log_;
};

TEST_F(Registry, EntriesBelongToTheThreadThatAddedThem) {
    CAppManager* registry = CAppManager::GetInstance();
    registry->Add(&a_);
    EXPECT_EQ(GetMainWindow(), a_.GetHwnd());
    EXPECT_EQ(registry->GetApplication(), &a_);
    // Both variables start as something other than null, so the null results below prove that the
    // other thread looked and found no entry.
    HWND elsewhere = reinterpret_cast<HWND>(1);
    CAppInterface* otherApplication = &a_;
    std::thread other([&] {
        elsewhere = GetMainWindow();
        otherApplication = registry->GetApplication();
    });
    other.join();
    EXPECT_EQ(elsewhere, nullptr);
    EXPECT_EQ(otherApplication, nullptr);
}

TEST_F(Registry, AddingTheSameApplicationTwiceKeepsOneEntryAndLogs) {
    CAppManager* registry = CAppManager::GetInstance();
    CaptureLog();
    registry->Add(&a_);
    registry->Add(&a_);
    ASSERT_EQ(registry->GetEntries().size(), 1u);
    EXPECT_EQ(registry->GetEntries()[0].threadId, GetCurrentThreadId());
    EXPECT_EQ(log_, (std::vector<std::string>{"CAppManager::Addするのに空きが無い"}));
}

TEST_F(Registry, RemoveKeepsTheOtherEntriesInOrder) {
    CAppManager* registry = CAppManager::GetInstance();
    registry->Add(&a_);
    // Joining at once fixes the order a_, b_, c_. The entry of b_ outlasts the thread that made
    // it, and Remove takes it out from a different thread, so entries are found by application and
    // not by caller.
    std::thread([&] { registry->Add(&b_); }).join();
    registry->Add(&c_);
    registry->Remove(&b_);
    std::vector<AppEntry> entries = registry->GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].application, &a_);
    EXPECT_EQ(entries[1].application, &c_);
}

TEST_F(Registry, TasksAndVisualContextsJoinTheCallingThreadsEntry) {
    CAppManager* registry = CAppManager::GetInstance();
    // Only compared as a pointer, never dereferenced here.
    auto* context = reinterpret_cast<CVisualContext*>(0x42);
    CaptureLog();
    registry->SetVisualContext(context);  // no entry yet: logged, nothing changes
    EXPECT_EQ(log_.size(), 1u);
    {
        FakeMain orphan;  // no entry on this thread: not recorded
        EXPECT_TRUE(registry->GetEntries().empty());
    }

    registry->Add(&a_);
    registry->SetVisualContext(context);
    {
        FakeMain task;
        ASSERT_EQ(registry->GetEntries().size(), 1u);
        EXPECT_EQ(registry->GetEntries()[0].task, &task);
        EXPECT_EQ(registry->GetEntries()[0].visualContext, context);
        task.Start();
        EXPECT_TRUE(task.ran);
        EXPECT_EQ(task.GetApplication(), &a_);
        // The flag set through the task has to arrive in the application, and the task's own
        // IsMain has to agree with it.
        task.SetMain(true);
        EXPECT_TRUE(a_.isMain);
        EXPECT_TRUE(task.IsMain());
        registry->ClearVisualContext(context);
    }
    EXPECT_EQ(registry->GetEntries()[0].task, nullptr);
    EXPECT_EQ(registry->GetEntries()[0].visualContext, nullptr);
    // A task destroyed after its entry went leaves the registry as it is.
    auto late = std::make_unique<FakeMain>();
    registry->Remove(&a_);
    late.reset();
    EXPECT_TRUE(registry->GetEntries().empty());
}

TEST_F(Registry, WaitPumpsAndReturnsAtOnceWhenStopped) {
    CAppManager::GetInstance()->Add(&a_);
    FakeMain task;
    task.Start();
    // A wait of zero still pumps once, so pending messages get their turn.
    task.Wait(0);
    EXPECT_EQ(a_.pumps, 1);
    task.Interrupt();
    EXPECT_FALSE(a_.running);
    task.Wait(1000);  // stopped: one check, no sleep
    EXPECT_EQ(a_.pumps, 2);
    EXPECT_FALSE(task.IsRunning());
}

}  // namespace
