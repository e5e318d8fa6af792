// A computer loader's choice of target: the nearest enemy its squad knows, whether the loader sees
// it now or not (the earlier entry on equal distances); one hidden from the loader itself is
// driven to first.
#include <gtest/gtest.h>

#include "tests/game/ai/AiTargetChoiceSupport.h"

using namespace ai_test;

namespace {

class TargetChoice : public TargetChoiceTest {
protected:
    // How the unit's own contact update left its entry about an enemy the squad knows.
    enum class Seen {
        kNow,          // inside the sensor's range and cone, detected, the sight clear
        kBlocked,      // inside them, the sight blocked: not detected
        kNearBlocked,  // within 30 and inside them, the sight blocked: detected all the same
        kNever,        // beyond the sensor's range, never looked at: not detected, the flag clear
        kOutsideCone,  // within the sensor's range but outside its cone, once seen: not detected
        kRadar,        // beyond the sensor's range, detected by the radar, never looked at
        kNearBehind,   // within 30 behind the unit, outside the cone: detected, never looked at
    };
    FakeUnit* Enemy(CAiPowerLoader* ai, float distance, Seen seen) {
        UnitContact* entry = nullptr;
        FakeUnit* enemy = KnownEnemy(ai, distance, entry);
        entry->InSensorRange = seen != Seen::kNever && seen != Seen::kRadar;
        entry->InSensorAngle = seen != Seen::kOutsideCone && seen != Seen::kNearBehind;
        entry->SightBlocked = seen == Seen::kBlocked || seen == Seen::kNearBlocked;
        entry->Detected = seen == Seen::kNow || seen == Seen::kNearBlocked || seen == Seen::kRadar || seen == Seen::kNearBehind;
        entry->InRadarRange = seen == Seen::kRadar;
        return enemy;
    }
};

TEST_F(TargetChoice, TheNearestKnownEnemyIsAttackedAndOneHiddenFromTheUnitDrivenToFirst) {
    struct ChoiceCase {
        const char* what;
        float firstDistance;
        Seen first;
        float secondDistance;
        Seen second;
        int chosen;     // 1 or 2
        int32_t state;  // the active state after thinking: attack, or a route to a hidden enemy
    };
    const ChoiceCase cases[] = {
        {"an enemy seen now far off, a nearer one outside the cone", 300, Seen::kNow, 100, Seen::kOutsideCone, 2, kAiRoute},
        {"an enemy seen now far off, a nearer one behind a hill", 667, Seen::kNow, 258, Seen::kBlocked, 2, kAiRoute},
        {"an enemy seen now, a nearer one never detected", 400, Seen::kNow, 258, Seen::kNever, 2, kAiRoute},
        {"an enemy seen now, a nearer one within 30 behind a wall", 200, Seen::kNow, 25, Seen::kNearBlocked, 2, kAiRoute},
        {"an enemy seen now, a nearer one within 30 behind the unit", 200, Seen::kNow, 25, Seen::kNearBehind, 2, kAiAttack},
        {"an enemy seen now, a nearer one seen by the radar only", 400, Seen::kNow, 258, Seen::kRadar, 2, kAiAttack},
        {"an enemy seen now, a farther one behind a hill", 258, Seen::kNow, 667, Seen::kBlocked, 1, kAiAttack},
        {"an enemy seen now, a farther one outside the cone", 100, Seen::kNow, 300, Seen::kOutsideCone, 1, kAiAttack},
        {"a never detected enemy far off, a nearer one behind a hill", 667, Seen::kNever, 258, Seen::kBlocked, 2, kAiRoute},
        {"an enemy outside the cone, a nearer one behind a hill", 300, Seen::kOutsideCone, 258, Seen::kBlocked, 2, kAiRoute},
        {"both seen now: the nearer", 200, Seen::kNow, 60, Seen::kNow, 2, kAiAttack},
        {"both behind hills: the nearer, driven to", 200, Seen::kBlocked, 60, Seen::kBlocked, 2, kAiRoute},
        {"both never detected: the nearer, driven to", 900, Seen::kNever, 700, Seen::kNever, 2, kAiRoute},
        {"both seen now at one distance: the earlier entry", 100, Seen::kNow, 100, Seen::kNow, 1, kAiAttack},
        {"at one distance, the earlier outside the cone: the earlier, driven to", 100, Seen::kOutsideCone, 100, Seen::kNow, 1,
         kAiRoute},
        {"at one distance, the earlier behind a hill: the earlier, driven to", 100, Seen::kBlocked, 100, Seen::kNow, 1, kAiRoute},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        CAiPowerLoader* ai = Rifleman();
        FakeUnit* first = Enemy(ai, c.firstDistance, c.first);
        FakeUnit* second = Enemy(ai, c.secondDistance, c.second);
        Think(ai);
        EXPECT_EQ(ai->GetTargetUnit(), c.chosen == 1 ? first : second);
        EXPECT_EQ(UnitOf(ai)->GetTarget(), ai->GetTargetUnit());
        EXPECT_EQ(ai->GetOrderState(), kAiAttack);
        EXPECT_EQ(ai->GetActiveState(), c.state);
    }
}

}  // namespace
