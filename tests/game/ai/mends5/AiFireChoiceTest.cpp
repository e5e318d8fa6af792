// A computer loader's fire near its mates and its choice of target: it holds fire only for a mate
// that a round flying straight on could reach (ahead of the muzzle, near the line, within the
// range), and it takes the nearest known enemy it has in sight before a nearer one hidden from it.
#include <gtest/gtest.h>

#include "game/ai/AiBase.h"
#include "tests/game/ai/AiLoaderTestSupport.h"
#include "tests/game/ai/vehicles/AiVehicleTestSupport.h"

using namespace ai_test;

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
        float below = 0.0f;   // and under the muzzle's height
    };
    const MateCase cases[] = {
        {"ahead on the line", 0.0f, 40.0f, true},
        {"ahead on the line, close to the muzzle", 0.0f, 3.0f, true},
        {"ahead, within its footprint and the margin of the line", 5.5f, 30.0f, true},
        {"ahead, far out on the line", 0.0f, 590.0f, true},
        {"ahead off the line", 15.0f, 40.0f, false},
        {"ahead off the line, close to the muzzle", 8.0f, 2.0f, false},
        {"ahead near the line, its centre well below the muzzle", 3.0f, 40.0f, true, 4.0f},
        {"beside the muzzle, its footprint over it and its centre below", 1.5f, -0.5f, true, 3.7f},
        {"beside the muzzle", 4.0f, 0.0f, false},
        {"beside the muzzle, its footprint over it", 1.5f, -0.5f, true},
        {"beside the muzzle, half a step back", 3.0f, -0.5f, false},
        {"just behind the muzzle", 0.0f, -3.0f, false},
        {"behind", 0.0f, -20.0f, false},
        {"beyond the range", 0.0f, 620.0f, false},
        {"far beyond the range", 0.0f, 900.0f, false},
    };
    for (const MateCase& c : cases) {
        MateFootprint mate = MateAt(c.across, c.ahead);
        mate.centre.y -= c.below;
        EXPECT_EQ(MateNearLineOfFire(RifleFlight(), mate), c.holds) << c.where;
    }
}

// The room kept round a mate ahead grows with the distance along the line: a mate 9 units aside
// is in the way at 300 (it can walk into the round's path while the round flies there) but not
// at 30.
TEST(MateNearLineOfFire, TheRoomKeptGrowsWithTheDistanceAhead) {
    EXPECT_FALSE(MateNearLineOfFire(RifleFlight(), MateAt(9.0f, 30.0f)));
    EXPECT_TRUE(MateNearLineOfFire(RifleFlight(), MateAt(9.0f, 300.0f)));
}

class TargetChoice : public AiLoaderTest {
protected:
    ~TargetChoice() override {
        for (CWeapon* weapon : rifles) weapon->Release();
    }
    // An aggressive loader of the squad at the origin, facing +z, holding a rifle.
    CAiPowerLoader* Rifleman() {
        CAiPowerLoader* ai = AddLoader(0, CVector3());
        ai->SetAiSetting(1);
        rifles.push_back(new vehicle_ai_test::StandInWeapon(kWeaponAssaultRifle, 600.0f));
        UnitOf(ai)->SetWeaponAt(1, rifles.back());
        return ai;
    }
    // An enemy the loader's squad knows at that distance ahead, in the loader's sight or not.
    FakeUnit* Enemy(CAiPowerLoader* ai, float distance, bool inSight) {
        FakeUnit* enemy = AddUnit(nullptr, 1);
        enemy->SetPosition(0, 0, distance);
        const int32_t index = world.GetUnitIndex(enemy);
        UnitOf(ai)->Know(index, enemy, distance);
        UnitContact& entry = UnitOf(ai)->GetContacts()[index];
        entry.Detected = inSight ? 1 : 0;
        entry.SightBlocked = inSight ? 0 : 1;
        entry.LocalDir = CVector3(0, 0, 1);
        return enemy;
    }

    std::vector<CWeapon*> rifles;
};

TEST_F(TargetChoice, AnEnemyInSightComesBeforeANearerOneHidden) {
    struct ChoiceCase {
        const char* what;
        float firstDistance;
        bool firstInSight;
        float secondDistance;
        bool secondInSight;
        int chosen;  // 1 or 2
        int32_t task;  // the order state after thinking: attack, or a route to a hidden enemy
    };
    const ChoiceCase cases[] = {
        {"the nearer hidden, the further in sight", 60.0f, false, 200.0f, true, 2, kAiAttack},
        {"the nearer in sight, the further hidden", 60.0f, true, 200.0f, false, 1, kAiAttack},
        {"both in sight: the nearer", 200.0f, true, 60.0f, true, 2, kAiAttack},
        {"both hidden: the nearer, driven to", 200.0f, false, 60.0f, false, 2, kAiRoute},
        {"both in sight at one distance: the earlier entry", 100.0f, true, 100.0f, true, 1, kAiAttack},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        CAiPowerLoader* ai = Rifleman();
        FakeUnit* first = Enemy(ai, c.firstDistance, c.firstInSight);
        FakeUnit* second = Enemy(ai, c.secondDistance, c.secondInSight);
        for (int i = 0; i < 60; ++i) ai->Update();
        EXPECT_EQ(ai->GetTargetUnit(), c.chosen == 1 ? first : second);
        EXPECT_EQ(UnitOf(ai)->GetTarget(), ai->GetTargetUnit());
        EXPECT_EQ(ai->GetOrderState(), kAiAttack);
        EXPECT_EQ(ai->GetActiveState(), c.task);
    }
}

}  // namespace
