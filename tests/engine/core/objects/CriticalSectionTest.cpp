/*
 * Checks a recursive lock, the scoped guard that enters and leaves it, and a singleton that is
 * built on first use. Where one thread must hold the lock while another looks on, promises fix the
 * order of steps, so no test depends on sleeping. The guard and singleton tests let several
 * threads compete, and join them before reading the plain results they wrote.
 */
#include "engine/core/CriticalLock.h"
#include "engine/core/CriticalSection.h"
#include "engine/core/EngineLocks.h"
#include "engine/core/Exception.h"
#include "engine/core/ThreadId.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

// Returns the message of a failed Leave, or a fixed text when Leave succeeds, so both outcomes can
// be compared as strings.
std::string LeaveError(CCriticalSection& section) {
    try {
        section.Leave();
    } catch (const CRuntimeException& e) {
        return e.GetMessage();
    }
    return "no exception";
}

TEST(CriticalSection, RecursiveEnterAndLeave) {
    CCriticalSection section;
    // An owner of -1 means that no thread is inside.
    EXPECT_EQ(section.GetOwner(), -1);
    EXPECT_EQ(section.Enter(), 1);
    EXPECT_EQ(section.Enter(), 2);
    EXPECT_TRUE(section.IsOwner());
    section.Leave();
    EXPECT_EQ(section.GetOwner(), static_cast<int32_t>(GetCurrentThreadId()));
    EXPECT_EQ(section.GetCount(), 1);
    section.Leave();
    EXPECT_EQ(section.GetOwner(), -1);
    EXPECT_FALSE(section.IsOwner());

    // Another thread gets in now.
    std::thread other([&] {
        EXPECT_EQ(section.Enter(), 1);
        EXPECT_TRUE(section.IsOwner());
        section.Leave();
    });
    other.join();
}

TEST(CriticalSection, OnlyTheHolderOwnsAndMayLeave) {
    CCriticalSection section;
    // `entered` tells the main thread that the holder is inside, and `release` keeps it there
    // until the checks are done.
    std::promise<void> entered;
    std::promise<void> release;
    std::thread holder([&] {
        section.Enter();
        entered.set_value();
        release.get_future().wait();
        section.Leave();
    });
    entered.get_future().wait();
    EXPECT_FALSE(section.IsOwner());
    EXPECT_EQ(LeaveError(section), "CCriticalSectionをEnterしていないのにLeaveしている");
    // The refused Leave must not touch the holder's count, or the holder's own Leave would fail
    // afterwards.
    EXPECT_EQ(section.GetCount(), 1);
    release.set_value();
    holder.join();
    EXPECT_EQ(section.GetOwner(), -1);
}

TEST(CriticalSection, LeaveWithoutEnterThrowsAndChangesNothing) {
    CCriticalSection section;
    EXPECT_EQ(LeaveError(section), "CCriticalSectionをEnterしていないのにLeaveしている");
    EXPECT_EQ(section.GetCount(), 0);
    EXPECT_EQ(section.Enter(), 1);
    section.Leave();
}

TEST(CriticalSectionDeathTest, DestroyedWhileEnteredAborts) {
    // The threadsafe style runs the death test in a freshly started process instead of going on
    // after a plain fork, which matters in a program that also starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto* section = new CCriticalSection();
            section->Enter();
            delete section;
        },
        "CCriticalSectionをEnterした回数だけLeaveしないまま終了している");
}

TEST(CriticalLock, LeavesAsOftenAsItHolds) {
    CCriticalSection section;
    {
        CCriticalLock lock(section);
        lock.Lock();
        lock.Lock();
        // The constructor entered once and the two Lock calls added two more, so the destructor
        // has to leave three times.
        EXPECT_EQ(lock.GetHeld(), 3);
        EXPECT_EQ(section.GetCount(), 3);
    }
    EXPECT_EQ(section.GetCount(), 0);
    EXPECT_EQ(section.GetOwner(), -1);

    {
        CCriticalLock lock(section);
        lock.Unlock();
        // Nothing is held any more, so this call must neither throw nor push the count below 0.
        // The later Lock is then undone once by the destructor.
        lock.Unlock();
        EXPECT_EQ(lock.GetHeld(), 0);
        EXPECT_EQ(section.GetCount(), 0);
        lock.Lock();
    }
    EXPECT_EQ(section.GetCount(), 0);
}

TEST(CriticalLock, GuardsSharedDataBetweenThreads) {
    CCriticalSection section;
    // A plain integer on purpose of the test: without exclusion, increments could be lost and the
    // total could fall short of 4 x 1000 = 4000.
    int64_t total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                CCriticalLock lock(section);
                CCriticalLock nested(section);
                ++total;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(total, 4000);
}

// Counts how often it is built.
struct CBuiltOnce {
    CBuiltOnce() { ++built; }
    static std::atomic<int> built;
};
std::atomic<int> CBuiltOnce::built{0};

// constinit makes the compiler reject anything but constant initialisation, so the holder is ready
// before dynamic initialisers run. The lambda can name the holder without a capture because it is
// a global.
constinit CEngineSingleton<CBuiltOnce> g_builtOnce(SpareLock, [] { g_builtOnce.Destroy(); });

TEST(EngineSingleton, RacingThreadsBuildItOnce) {
    // Counting from the current value keeps the check right when the test is repeated in one
    // process.
    const int builtBefore = CBuiltOnce::built.load();
    std::atomic<bool> go{false};
    std::vector<CBuiltOnce*> seen(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&, t] {
            // The threads spin until all have been created, which makes their first calls to Get
            // overlap as far as possible.
            while (!go.load()) {
                std::this_thread::yield();
            }
            // Each thread writes only its own slot of a vector that is never resized, and the
            // slots are read after the joins, so they need no lock.
            seen[t] = &g_builtOnce.Get();
        });
    }
    go.store(true);
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(CBuiltOnce::built.load() - builtBefore, 1);
    for (CBuiltOnce* instance : seen) {
        EXPECT_EQ(instance, g_builtOnce.Peek());
    }
    // Peek does not build an instance, so it can show that nothing is left after Destroy.
    g_builtOnce.Destroy();
    EXPECT_EQ(g_builtOnce.Peek(), nullptr);
}

}  // namespace
