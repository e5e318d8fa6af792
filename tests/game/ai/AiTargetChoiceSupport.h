#pragma once
// A computer loader choosing between enemies its squad knows: an aggressive rifleman of the squad
// at the origin, facing +z, and enemies whose contact entries the tests fill as the contact update
// would have left them.
#include <vector>

#include "tests/game/ai/AiLoaderTestSupport.h"
#include "tests/game/ai/vehicles/AiVehicleTestSupport.h"

namespace ai_test {

class TargetChoiceTest : public AiLoaderTest {
protected:
    ~TargetChoiceTest() override {
        for (CWeapon* weapon : rifles) weapon->Release();
    }
    CAiPowerLoader* Rifleman() {
        CAiPowerLoader* ai = AddLoader(0, CVector3());
        ai->SetAiSetting(1);
        rifles.push_back(new vehicle_ai_test::StandInWeapon(kWeaponAssaultRifle, 600.0f));
        UnitOf(ai)->SetWeaponAt(1, rifles.back());
        return ai;
    }
    // An enemy the loader's squad knows at that distance ahead; its entry in the loader's table
    // is left for the test to fill.
    FakeUnit* KnownEnemy(CAiPowerLoader* ai, float distance, UnitContact*& entry) {
        FakeUnit* enemy = AddUnit(nullptr, 1);
        enemy->SetPosition(0, 0, distance);
        const int32_t index = world.GetUnitIndex(enemy);
        UnitOf(ai)->Know(index, enemy, distance);
        entry = &UnitOf(ai)->GetContacts()[index];
        entry->LocalDir = CVector3(0, 0, 1);
        return enemy;
    }
    // Thinks once (the first think comes in the 60th update).
    static void Think(CAiPowerLoader* ai) {
        for (int i = 0; i < 60; ++i) ai->Update();
    }

    std::vector<CWeapon*> rifles;
};

}  // namespace ai_test
