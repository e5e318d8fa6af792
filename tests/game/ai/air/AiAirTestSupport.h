#pragma once
// The helicopter and battery AIs on a hand-built world without map or data: the controller
// comes from the AI manager's factory and drives a stand-in unit whose heading, contacts and
// weapons the tests set.
#include <gtest/gtest.h>

#include <vector>

#include "game/ai/AiCombatHeri.h"
#include "game/ai/AiGGHoudai.h"
#include "game/ai/AiMgr.h"
#include "game/battle/ControllerSetup.h"
#include "tests/game/ai/AiLoaderTestSupport.h"
#include "tests/game/battle/BattleTestSupport.h"

namespace air_test {

// A stand-in unit of any type whose heading the tests set.
class AirUnit : public FakeUnit {
public:
    explicit AirUnit(int32_t side, int32_t type) : FakeUnit(side, type) { SetFacing(CVector3(0, 0, 1)); }
    // Front = f (horizontal, unit length); right is f turned a quarter clockwise seen from above.
    void SetFacing(const CVector3& f) {
        Front = f;
        Right = CVector3(f.z, 0.0f, -f.x);
    }
    UnitContact& Entry(int32_t index) { return Contacts[index]; }
};

// A weapon whose firing state, readiness and line of fire the tests set.
class TestWeapon : public CWeapon {
public:
    TestWeapon(int32_t type, float range, uint32_t ammo, int32_t aimMode = kAimMuzzle) : CWeapon(type, 0) {
        m_param.Range = range;
        SetAmmo(ammo);
        m_aimMode = aimMode;
        m_ready = kWeaponRaised;
    }
    bool CheckLineOfFire() override { return lineClear; }
    void SetFiring(bool on) { m_firing = on ? 1 : 0; }

    bool lineClear = true;
};

// An order record with its route points.
using ai_test::Order;

class AirAiTest : public WorldTest {
protected:
    AirAiTest() { squad = AddSquad(1, 1); }

    // A unit of the type in the squad's slot with its controller from the factory, attached
    // to the member (which releases the slot's previous controller).
    template <class Ai>
    Ai* AddAi(int32_t type, int32_t slot, const CVector3& at, int32_t aiSetting = 1) {
        auto* unit = new AirUnit(kOwnSide, type);
        world.GetUnitMgr()->AddUnit(unit);
        squad->GetMember(slot)->SetUnit(unit);
        unit->SetPosition(at.x, at.y, at.z);
        ControllerSetup setup;
        setup.Kind = kControllerAi;
        setup.Side = kOwnSide;
        setup.Squad = squad;
        setup.Member = squad->GetMember(slot);
        setup.Unit = unit;
        setup.AiSetting = aiSetting;
        auto* ai = dynamic_cast<Ai*>(world.GetAiMgr()->CreateController(setup));
        squad->GetMember(slot)->AttachController(ai);
        return ai;
    }
    CAiCombatHeri* AddHeri(int32_t slot, const CVector3& at, int32_t aiSetting = 1) {
        return AddAi<CAiCombatHeri>(kUnitCombatHeri, slot, at, aiSetting);
    }
    CAiGGHoudai* AddBattery(const CVector3& at) { return AddAi<CAiGGHoudai>(kUnitGunBattery, 0, at); }

    // An enemy (another side) on the world's list that `owner` knows at distance, straight
    // ahead unless a direction is given.
    AirUnit* AddEnemy(CAiBase* owner, float distance, int32_t type = kUnitPowerLoader, int32_t side = 0) {
        auto* enemy = new AirUnit(side, type);
        world.GetUnitMgr()->AddUnit(enemy);
        UnitContact& c = EntryAbout(owner, enemy);
        c.Unit = enemy;
        c.Distance = distance;
        c.KnownToSquad = 1;
        c.Detected = 1;
        c.LocalDir = CVector3(0, 0, 1);
        return enemy;
    }
    UnitContact& EntryAbout(CAiBase* owner, const CUnit* other) {
        return UnitOf(owner)->Entry(world.GetUnitIndex(other));
    }
    static AirUnit* UnitOf(CAiBase* ai) { return static_cast<AirUnit*>(ai->GetUnit()); }
    // The weapon stays the test's; the unit only points at it.
    static void Arm(CAiBase* ai, int32_t slot, TestWeapon* weapon) {
        UnitOf(ai)->SetWeaponAt(slot, weapon);
        weapon->SetOwner(UnitOf(ai));
    }
    static void Run(CAiBase* ai, int frames) {
        for (int i = 0; i < frames; ++i) ai->Update();
    }
    static const ControlBlock& Sent(CAiBase* ai) { return UnitOf(ai)->GetControl(); }

    static constexpr int32_t kOwnSide = 1;
    CSquad* squad = nullptr;
};

}  // namespace air_test
