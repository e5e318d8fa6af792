/*
 * Covers state kept separately for each thread and the modules that depend on it: COM
 * initialisation counts, the window value and the IME switch. Tests use short-lived worker threads
 * to get untouched per-thread state, and join them before reading what they wrote. The shutdown
 * registry is process-wide: maps enter it when built, leave it when destroyed, and are detached
 * together on notification.
 */
#include "engine/core/Com.h"
#include "engine/core/DebugLog.h"
#include "engine/core/ImeSwitch.h"
#include "engine/core/ShutdownRegistry.h"
#include "engine/core/ThreadValueMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ThreadValueMap, CellsArePerThread) {
    CThreadValueMap<int32_t> map;
    EXPECT_EQ(map.FindCell(), nullptr);
    // FindCell only looks, while GetCell creates a zeroed cell when there is none. Set writes into
    // that same cell, so the pointer stays usable.
    int32_t* cell = map.GetCell();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(*cell, 0);
    EXPECT_EQ(map.FindCell(), cell);
    map.Set(5);
    EXPECT_EQ(*cell, 5);

    int32_t otherSeen = -1;
    std::thread other([&] {
        otherSeen = map.FindCell() ? 1 : 0;
        map.Set(9);
        // 10 means no cell at first and the thread's own 9 afterwards; 11 would mean the main
        // thread's cell was visible here.
        otherSeen += *map.GetCell() == 9 ? 10 : 0;
    });
    other.join();
    EXPECT_EQ(otherSeen, 10);
    EXPECT_EQ(*map.GetCell(), 5);

    map.RemoveCurrent();
    EXPECT_EQ(map.FindCell(), nullptr);
    map.Set(3);
    map.Clear();
    EXPECT_EQ(map.FindCell(), nullptr);
}

TEST(ThreadValue, EachThreadReadsItsOwnValue) {
    CThreadValue<int32_t> value;
    EXPECT_EQ(value.Get(), 0);
    value.Set(11);
    std::vector<int32_t> seen(4, -1);
    std::vector<std::thread> threads;
    for (int32_t i = 0; i < 4; ++i) {
        // i is copied, since the loop changes it while the threads run. They write different
        // elements of seen, so no lock is needed.
        threads.emplace_back([&, i] {
            const int32_t before = value.Get();
            value.Set(100 + i);
            seen[i] = before == 0 ? value.Get() : -2;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{100, 101, 102, 103}));
    EXPECT_EQ(value.Get(), 11);
}

TEST(ShutdownRegistry, ListsLiveMapsUntilTheShutdownNotification) {
    CShutdownRegistry& registry = CShutdownRegistry::GetInstance();
    // Other maps in the process may be listed already, so the next checks count from here.
    const size_t before = registry.GetCount();
    auto first = std::make_unique<CThreadValueMap<int32_t>>();
    auto second = std::make_unique<CThreadValueMap<int32_t>>();
    EXPECT_EQ(registry.GetCount(), before + 2);
    first.reset();
    EXPECT_EQ(registry.GetCount(), before + 1);

    registry.NotifyShutdown();
    EXPECT_TRUE(second->IsDetached());
    // 0 and not before: the notification empties the whole list, not just this test's entry.
    EXPECT_EQ(registry.GetCount(), 0u);
    second.reset();  // detached: does not look for itself in the registry
    EXPECT_EQ(registry.GetCount(), 0u);

    CThreadValueMap<int32_t> later;
    EXPECT_FALSE(later.IsDetached());
    EXPECT_EQ(registry.GetCount(), 1u);
}

class ComTest : public ::testing::Test {
protected:
    void SetUp() override {
        DebugLog.SetSink([this](const std::string& line) { lines.push_back(line); });
    }
    // The sink captures this, so it has to go before the fixture does.
    void TearDown() override { DebugLog.SetSink(nullptr); }
    std::vector<std::string> lines;
};

TEST_F(ComTest, CountedPerThread) {
    // A new thread begins with a count of zero. It then runs 1, 2, 1, 0, 1, 0, and a line is
    // logged only on the steps between 0 and 1.
    std::thread worker([] {
        EXPECT_EQ(UninitializeCOM(), 1);  // never initialised here
        EXPECT_EQ(InitializeCOM(), 0);
        EXPECT_EQ(InitializeCOM(), 0);
        EXPECT_EQ(UninitializeCOM(), 0);
        EXPECT_EQ(UninitializeCOM(), 0);
        EXPECT_EQ(InitializeCOM(), 0);
        EXPECT_EQ(UninitializeCOM(), 0);
    });
    worker.join();
    EXPECT_EQ(lines, (std::vector<std::string>{"○ COM 初期化完了", "● COM 解放完了", "○ COM 初期化完了",
                                               "● COM 解放完了"}));
}

// Records the windows it switches.
class CRecordingImeSwitch : public CImeSwitch {
public:
    std::vector<std::pair<void*, bool>> calls;

protected:
    // Records the call in place of switching a real window, so the address of an int can serve as
    // a handle.
    void SetWindowIme(void* window, bool enable) override { calls.emplace_back(window, enable); }
};

TEST(ImeSwitch, SwitchesTheThreadWindowOnChangesOnly) {
    EXPECT_EQ(CImeSwitch::GetInstance().GetState(), CImeSwitch::kUnset);
    std::thread worker([] {
        CRecordingImeSwitch ime;
        ime.Enable();  // no window value: the state alone changes
        EXPECT_EQ(ime.GetState(), CImeSwitch::kEnabled);
        EXPECT_TRUE(ime.calls.empty());

        int window = 0;
        ThreadWindowValue().Set(&window);
        // Already enabled, so nothing is sent although the window is new. The calls that follow
        // give false once, then true; the repeated Disable adds nothing.
        ime.Enable();
        ime.Disable();
        ime.Disable();
        ime.Enable();
        EXPECT_EQ(ime.GetState(), CImeSwitch::kEnabled);
        const std::vector<std::pair<void*, bool>> expected = {{&window, false}, {&window, true}};
        EXPECT_EQ(ime.calls, expected);
    });
    worker.join();
    EXPECT_EQ(ThreadWindowValue().Get(), nullptr);  // the value was the worker's own
}

}  // namespace
