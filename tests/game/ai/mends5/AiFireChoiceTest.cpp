// A computer loader's fire near its mates: it holds fire only for a mate that a round flying
// straight on could reach (ahead of the muzzle, near the line, within the range).
#include <gtest/gtest.h>

#include "game/ai/AiBase.h"

namespace {

// An assault rifle's round: 12 units a frame out to 600, from a muzzle at (0, 8, 0) along +z.
StraightFlight RifleFlight() {
    StraightFlight flight;
    flight.from = CVector3(0, 8, 0);
    flight.along = CVector3(0, 0, 1);
    flight.range = 600.0f;
    flight.velocity = 12.0f;
    return flight;
}

// A loader mate: a footprint 3 by 2.4 wide (half diagonal about 1.9), walking 0.3 a frame.
MateFootprint MateAt(float across, float ahead) {
    MateFootprint mate;
    mate.centre = CVector3(across, 8, ahead);
    mate.halfWidth = 1.92f;
    mate.speed = 0.3f;
    return mate;
}

TEST(MateNearLineOfFire, OnlyAMateARoundCouldReachHoldsTheFire) {
    struct MateCase {
        const char* where;
        float across, ahead;  // the mate's centre from the muzzle: to the side, along the line
        bool holds;
    };
    const MateCase cases[] = {
        {"ahead on the line", 0.0f, 40.0f, true},
        {"ahead on the line, close to the muzzle", 0.0f, 3.0f, true},
        {"ahead, within its footprint and the margin of the line", 5.5f, 30.0f, true},
        {"ahead, far out on the line", 0.0f, 590.0f, true},
        {"ahead off the line", 15.0f, 40.0f, false},
        {"ahead off the line, close to the muzzle", 8.0f, 2.0f, false},
        {"beside the muzzle", 4.0f, 0.0f, false},
        {"beside the muzzle, half a step back", 3.0f, -0.5f, false},
        {"just behind the muzzle", 0.0f, -3.0f, false},
        {"behind", 0.0f, -20.0f, false},
        {"beyond the range", 0.0f, 620.0f, false},
        {"far beyond the range", 0.0f, 900.0f, false},
    };
    for (const MateCase& c : cases) {
        EXPECT_EQ(MateNearLineOfFire(RifleFlight(), MateAt(c.across, c.ahead)), c.holds) << c.where;
    }
}

// The room kept round a mate ahead grows with the distance along the line: a mate 9 units aside
// is in the way at 300 (it can walk into the round's path while the round flies there) but not
// at 30.
TEST(MateNearLineOfFire, TheRoomKeptGrowsWithTheDistanceAhead) {
    EXPECT_FALSE(MateNearLineOfFire(RifleFlight(), MateAt(9.0f, 30.0f)));
    EXPECT_TRUE(MateNearLineOfFire(RifleFlight(), MateAt(9.0f, 300.0f)));
}

}  // namespace
