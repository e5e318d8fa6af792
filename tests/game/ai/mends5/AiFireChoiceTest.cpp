// A computer loader's choice of target: it takes the nearest known enemy it has in sight before a
// nearer one hidden from it. (Its fire near its mates is tested against the mates' boxes,
// AiFireBoxTest.cpp.)
#include <gtest/gtest.h>

#include "tests/game/ai/AiLoaderTestSupport.h"
#include "tests/game/ai/vehicles/AiVehicleTestSupport.h"

using namespace ai_test;

namespace {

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
