#pragma once
// A power loader of the test squad armed with stand-in weapons, and an enemy straight ahead
// of it that its squad knows.
#include <vector>

#include "tests/game/ai/AiLoaderTestSupport.h"
#include "tests/game/ai/vehicles/AiVehicleTestSupport.h"

using namespace ai_test;

// A loaded, raised weapon with a clear line of fire.
using Gun = vehicle_ai_test::StandInWeapon;

inline constexpr float kRifleRange = 600.0f;

class ArmedLoader : public AiLoaderTest {
protected:
    // A loader of the squad at `at`, aggressive, holding the weapons in slots 1, 2, ...
    CAiPowerLoader* Armed(int32_t slot, const CVector3& at, const std::vector<Gun*>& guns) {
        CAiPowerLoader* ai = AddLoader(slot, at);
        ai->SetAiSetting(1);
        for (size_t i = 0; i < guns.size(); ++i) UnitOf(ai)->SetWeaponAt(int32_t(i) + 1, guns[i]);
        return ai;
    }
    // An enemy straight ahead of the loader that its squad knows, at that distance.
    FakeUnit* EnemyAhead(CAiPowerLoader* ai, float distance) {
        FakeUnit* enemy = AddUnit(nullptr, 1);
        const CVector3& p = UnitOf(ai)->GetPosition();
        enemy->SetPosition(p.x, p.y, p.z + distance);
        const int32_t index = world.GetUnitIndex(enemy);
        UnitOf(ai)->Know(index, enemy, distance);
        UnitContact& entry = UnitOf(ai)->GetContacts()[index];
        entry.Detected = 1;
        entry.LocalDir = CVector3(0, 0, 1);
        return enemy;
    }
    static void Disarm(CAiPowerLoader* ai) {
        for (int32_t slot = 0; slot < kWeaponSlots; ++slot) UnitOf(ai)->SetWeaponAt(slot, nullptr);
    }
};
