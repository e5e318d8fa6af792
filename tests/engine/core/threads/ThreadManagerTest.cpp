/*
 * Exercises the manager that owns registered threads and the application object that runs hooks
 * around them. Threads and hooks append lines to one mutex-guarded list, and the tests compare its
 * order to prove when bodies, deletions and hooks happened. The manager and the list are
 * process-wide, so tests empty the list before they begin and wait for running threads before they
 * read it.
 */
#include "engine/core/Hook.h"
#include "engine/core/ThreadManager.h"
#include "engine/core/ThreadSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Lines written by hooks and threads, in order.
std::mutex g_eventsMutex;
std::vector<std::string> g_events;

// Called from several threads, so the lock covers the append.
void Note(const std::string& event) {
    std::lock_guard<std::mutex> lock(g_eventsMutex);
    g_events.push_back(event);
}

std::vector<std::string> TakeEvents() {
    std::lock_guard<std::mutex> lock(g_eventsMutex);
    // Empties the list under the same lock, so no line is lost or returned twice.
    return std::exchange(g_events, {});
}

// A registered thread: runs a function, notes its deletion.
class CNotingThread : public CThread {
public:
    CNotingThread(std::string name, std::function<void(CThread&)> body = {})
        : m_name(std::move(name)), m_body(std::move(body)) {}
    // m_name is still alive here, as members are destroyed after this body.
    ~CNotingThread() override { Note("~" + m_name); }

protected:
    void Run() override {
        // Noted before the body runs, so the name shows that the thread started even if the body
        // blocks.
        Note(m_name);
        if (m_body) {
            m_body(*this);
        }
    }

private:
    std::string m_name;
    std::function<void(CThread&)> m_body;
};

void RunUntilStopped(CThread& self) {
    while (self.IsRunning()) {
        // The wait has no time limit; a stop request ends it and the loop then sees IsRunning turn
        // false.
        self.Sleep(-1);
    }
}

// A thread that cannot be started.
class CUnstartableThread : public CNotingThread {
public:
    CUnstartableThread() : CNotingThread("unstartable") {}
    // Makes RegistThread take its failure path, where it must delete the thread it was given.
    int32_t Start() override { return -1; }
};

TEST(ThreadManager, RegisteredThreadIsDeletedOnceItHasEnded) {
    TakeEvents();
    EXPECT_EQ(RegistThread(new CNotingThread("quick")), 0);
    CThreadManager::GetInstance().WaitAll();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"quick", "~quick"}));
    EXPECT_EQ(CThreadManager::GetInstance().GetRecordCount(), 0u);
    EXPECT_EQ(CThreadManager::GetInstance().GetRunningCount(), 0u);
}

TEST(ThreadManager, NullOrUnstartableThreadsLeaveNoRecord) {
    TakeEvents();
    EXPECT_EQ(RegistThread(nullptr), -1);
    EXPECT_EQ(RegistThread(new CUnstartableThread()), -1);
    // Only the deletion is listed: Run was not reached, and the object was gone by the time
    // RegistThread returned.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"~unstartable"}));
    EXPECT_EQ(CThreadManager::GetInstance().GetRecordCount(), 0u);
    CThreadManager::GetInstance().WaitAll();  // returns: nothing to wait for
}

TEST(ThreadManager, StopAllFromARegisteredThreadStopsTheOthers) {
    TakeEvents();
    ASSERT_EQ(RegistThread(new CNotingThread("a", RunUntilStopped)), 0);
    ASSERT_EQ(RegistThread(new CNotingThread("b", RunUntilStopped)), 0);
    std::atomic<int> first{-1};
    std::atomic<int> second{-1};
    // first and second are captured by reference, so they must stay alive until WaitAll returns.
    ASSERT_EQ(RegistThread(new CNotingThread("stopper",
                                             [&](CThread&) {
                                                 first = CThreadManager::GetInstance().StopAll();
                                                 Note("stopped all");
                                                 second = CThreadManager::GetInstance().StopAll();
                                             })),
              0);
    CThreadManager::GetInstance().WaitAll();
    // The result is not a count of threads: two others were stopped and it is 1. The second call
    // finds them gone and gives 0.
    EXPECT_EQ(first.load(), 1);
    EXPECT_EQ(second.load(), 0);
    std::vector<std::string> events = TakeEvents();
    ASSERT_EQ(events.size(), 7u);
    // The threads may begin in any order, so their names are sorted before the comparison. The 7
    // lines are three starts, three deletions and "stopped all".
    std::vector<std::string> bodies(events.begin(), events.begin() + 3);
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies, (std::vector<std::string>{"a", "b", "stopper"}));
    // Both others were gone before StopAll returned; the stopper goes last.
    std::vector<std::string> middle(events.begin() + 3, events.begin() + 5);
    std::sort(middle.begin(), middle.end());
    EXPECT_EQ(middle, (std::vector<std::string>{"~a", "~b"}));
    EXPECT_EQ(events[5], "stopped all");
    EXPECT_EQ(events[6], "~stopper");
}

TEST(ThreadSystem, HooksRunAroundTheRegisteredThreads) {
    // The hook lists live as long as the process and keep what they are given: once per process.
    static const bool added = [] {
        AddStartHook(new CFunctionHook([] { Note("start 1"); }));
        // Static, because the hook keeps this address for the rest of the process.
        static int object = 0;
        AddStartHook(new CObjectHook([](void* o) { Note(o == &object ? "start 2" : "wrong object"); }, &object));
        AddExitHook(new CFunctionHook([] { Note("exit 1"); }));
        AddExitHook(new CFunctionHook([] { Note("exit 2"); }));
        return true;
    }();
    ASSERT_TRUE(added);
    TakeEvents();
    EXPECT_FALSE(IsMultiThreaded());
    EXPECT_EQ(AppInitializer::GetInstance(), nullptr);

    // No thread registered: the end waits for nothing and runs the exit hooks.
    {
        // Construction runs the start hooks and leaving the scope runs the exit hooks.
        AppInitializer app(nullptr, nullptr, "", 0);
    }
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"start 1", "start 2", "exit 1", "exit 2"}));

    {
        AppInitializer app(nullptr, nullptr, "-D", 5);
        EXPECT_EQ(AppInitializer::GetInstance(), &app);
        EXPECT_TRUE(IsMultiThreaded());
        EXPECT_STREQ(app.GetCommandLine(), "-D");
        EXPECT_EQ(app.GetShowCommand(), 5);
        // No WaitAll here: the destructor has to wait for this thread, so "~app" comes before
        // "exit 1".
        ASSERT_EQ(RegistThread(new CNotingThread("app", [](CThread& self) { self.Sleep(5); })), 0);
    }
    EXPECT_FALSE(IsMultiThreaded());
    EXPECT_EQ(AppInitializer::GetInstance(), nullptr);
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"start 1", "start 2", "app", "~app", "exit 1", "exit 2"}));
}

}  // namespace
