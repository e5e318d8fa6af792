// A computer loader's choice of target: it takes the nearest known enemy it has in sight before a
// nearer one hidden from it. (Its fire near its mates is tested against the mates' boxes,
// AiFireBoxTest.cpp.)
#include <gtest/gtest.h>

#include "tests/game/ai/AiTargetChoiceSupport.h"

using namespace ai_test;

namespace {

class TargetChoice : public TargetChoiceTest {
protected:
    // An enemy the loader's squad knows at that distance ahead, in the loader's sight or not
    // (inside the sensor's range and cone either way, where the contact update checks the sight).
    FakeUnit* Enemy(CAiPowerLoader* ai, float distance, bool inSight) {
        UnitContact* entry = nullptr;
        FakeUnit* enemy = KnownEnemy(ai, distance, entry);
        entry->InSensorRange = 1;
        entry->InSensorAngle = 1;
        entry->Detected = inSight ? 1 : 0;
        entry->SightBlocked = inSight ? 0 : 1;
        return enemy;
    }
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
        Think(ai);
        EXPECT_EQ(ai->GetTargetUnit(), c.chosen == 1 ? first : second);
        EXPECT_EQ(UnitOf(ai)->GetTarget(), ai->GetTargetUnit());
        EXPECT_EQ(ai->GetOrderState(), kAiAttack);
        EXPECT_EQ(ai->GetActiveState(), c.task);
    }
}

}  // namespace
