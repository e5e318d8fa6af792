#pragma once
// A battle world over the projectile fixture's map, with the sample bullet list, and loaders of
// a test class standing on its unit list: for the bullet manager's hit checks.
#include <memory>
#include <vector>

#include "game/battle/BattleWorld.h"
#include "game/data/BulletData.h"
#include "game/units/UnitMgr.h"
#include "game/weapons/BulletMgr.h"
#include "tests/game/weapons/ProjectileTestSupport.h"

namespace projectile_test {

template <class Loader>
class HitCheckFixture : public ProjectileFixture {
protected:
    void SetUp() override {
        ProjectileFixture::SetUp();
        CompileSample<CBulletData>("Bullet", "弾リスト");
        world = std::make_unique<CBattleWorld>(nullptr, nullptr, nullptr, ".");
        LoadMap();
    }
    void TearDown() override {
        for (Loader* unit : units) {
            world->GetUnitMgr()->GetUnitList().Erase(unit);
            unit->Release();
        }
        world.reset();
        ProjectileFixture::TearDown();
    }

    // A loader of the durability (no armour) facing +z at the place, last on the unit list.
    Loader& Stand(const CVector3& at, int32_t durability) {
        Loader* unit = this->template NewLoader<Loader>(at, durability);
        world->GetUnitMgr()->GetUnitList().AddTail(unit);
        units.push_back(unit);
        return *unit;
    }

    // A one-entry pool of the fixture's weapon, last on the manager's list.
    CBullet* Pool(int32_t type, int32_t damage, float speed) {
        BulletSetup setup;
        setup.Type = type;
        setup.EntryCount = 1;
        setup.Damage = damage;
        setup.Speed = speed;
        setup.Range = 1000.0f;
        setup.Weapon = &this->weapon;
        return world->GetBulletMgr()->CreateBullet(setup);
    }
    static CVector3 Centre(const CUnit& unit) {
        CVector3 centre;
        unit.GetModel()->GetCenter(&centre);
        return centre;
    }

    std::unique_ptr<CBattleWorld> world;
    std::vector<Loader*> units;
};

}  // namespace projectile_test
