// battlerun's count of a computer gunner's holds for a mate: a hold lasts until the gunner fires
// or its target changes, however many frames between it holds no more.
#include <gtest/gtest.h>

#include <vector>

#include "apps/battlerun/HoldRun.h"

namespace {

// A frame of the gunner in which something happens; it holds, fires and keeps its target in
// none of the frames between.
struct Event {
    uint32_t frame;
    bool held;
    bool fired;
    int target;  // 0 the first target, 1 another
};

TEST(HoldRun, AHoldLastsUntilTheGunnerFiresOrItsTargetChanges) {
    struct RunCase {
        const char* what;
        std::vector<Event> events;
        uint32_t held, longest, from, to;
    };
    const RunCase cases[] = {
        {"held in a row", {{10, true, false, 0}, {11, true, false, 0}, {12, true, false, 0}}, 3, 3, 10, 12},
        {"held, frames without a shot, held again: one hold",
         {{10, true, false, 0}, {11, true, false, 0}, {100, true, false, 0}}, 3, 91, 10, 100},
        {"held, a shot, held again: two holds", {{10, true, false, 0}, {11, true, false, 0}, {50, false, true, 0}, {100, true, false, 0}},
         3, 2, 10, 11},
        {"held, the target changed, held again: two holds",
         {{10, true, false, 0}, {11, true, false, 0}, {50, false, false, 1}, {100, true, false, 1}}, 3, 2, 10, 11},
        {"a shot before the hold begins", {{5, false, true, 0}, {10, true, false, 0}, {40, true, false, 0}}, 2, 31, 10, 40},
        {"the later hold the longer", {{10, true, false, 0}, {20, false, true, 0}, {30, true, false, 0}, {90, true, false, 0}}, 3, 61,
         30, 90},
    };
    CUnit* const targets[] = {reinterpret_cast<CUnit*>(0x10), reinterpret_cast<CUnit*>(0x20)};
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        CHoldRun run;
        int target = 0;
        size_t next = 0;
        for (uint32_t frame = 1; frame <= 120; ++frame) {
            const bool event = next < c.events.size() && c.events[next].frame == frame;
            const Event e = event ? c.events[next++] : Event{frame, false, false, target};
            target = e.target;
            run.Frame(frame, e.held, e.fired, targets[target]);
        }
        EXPECT_EQ(run.Held(), c.held);
        EXPECT_EQ(run.Longest(), c.longest);
        EXPECT_EQ(run.LongestFrom(), c.from);
        EXPECT_EQ(run.LongestTo(), c.to);
    }
}

}  // namespace
