// The bullet and cartridge managers of a battle world: pools made by type from the sample
// lists, the per-frame hit tests that spare the shooter and honour the damage flag, blasts.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "apps/mkdata/WeaponSteps.h"
#include "game/battle/BattleWorld.h"
#include "game/data/BulletData.h"
#include "game/data/CartridgeData.h"
#include "game/data/WeaponData.h"
#include "game/units/UnitMgr.h"
#include "game/weapons/BulletMgr.h"
#include "game/weapons/CartridgeMgr.h"
#include "game/weapons/RifleBullet.h"
#include "game/weapons/RifleCartridge.h"
#include "game/weapons/WeaponMgr.h"
#include "tests/game/weapons/ProjectileTestSupport.h"

using namespace projectile_test;

namespace {

class BulletMgrTest : public ProjectileFixture {
protected:
    void SetUp() override {
        ProjectileFixture::SetUp();
        CompileSample<CBulletData>("Bullet", "弾リスト");
        CompileSample<CCartridgeData>("Cartridge", "薬莢リスト");
        world = std::make_unique<CBattleWorld>(nullptr, nullptr, nullptr, ".");
    }
    void TearDown() override {
        world.reset();
        ProjectileFixture::TearDown();
    }

    // The unit joins the world's unit list; the test keeps owning it.
    void Join(CUnit& unit) {
        unit.AddRef();
        world->GetUnitMgr()->GetUnitList().AddTail(&unit);
    }
    BulletMgr& Bullets() { return *world->GetBulletMgr(); }
    // A rifle pool of the weapon whose rounds take 25.
    CBullet* RiflePool(CWeapon& owner, int32_t entries, float speed, float range) {
        BulletSetup setup;
        setup.EntryCount = entries;
        setup.Damage = 25;
        setup.Speed = speed;
        setup.Range = range;
        setup.Weapon = &owner;
        return Bullets().CreateBullet(setup);
    }

    std::unique_ptr<CBattleWorld> world;
};

TEST_F(BulletMgrTest, PoolsAreMadeByTypeFromTheList) {
    struct Case {
        int32_t type, number;
        bool made;
    };
    for (const Case& c : {Case{0, 0, true}, Case{0, 1, true}, Case{0, 2, false}, Case{1, 0, true}, Case{5, 0, true},
                          Case{6, 0, false}, Case{-1, 0, false}, Case{0, -1, false}}) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.number);
        BulletSetup setup;
        setup.Type = c.type;
        setup.Number = c.number;
        setup.EntryCount = 8;
        setup.Weapon = &weapon;
        CBullet* pool = Bullets().CreateBullet(setup);
        ASSERT_EQ(pool != nullptr, c.made);
        if (!pool) continue;
        EXPECT_EQ(pool->GetType(), c.type);
        EXPECT_EQ(pool->GetEntryCount(), 8u);
        EXPECT_EQ(Bullets().GetCount(), 1);
        Aim(muzzle, CVector3(100, 10, 100), CVector3(0, 0, 1));
        EXPECT_TRUE(pool->Fire(&muzzle, nullptr)) << "every type flies";
        pool->Release();
        EXPECT_EQ(Bullets().GetCount(), 0) << "a released pool leaves the list";
    }
    BulletSetup rifle;
    rifle.EntryCount = 2;
    ASSERT_NE(Bullets().CreateBullet(rifle), nullptr);
    world.reset();  // the manager releases the pool it still lists
}

// A bullet standing in a unit's box hits it at the next frame's check: any unit but the shooter,
// damaged only with the damage flag on.
TEST_F(BulletMgrTest, HitsSpareTheShooterAndFollowTheDamageFlag) {
    for (bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        loader_test::TestLoader& mate = MakeLoader(CVector3(300, 0, 300));
        Join(shooter);  // tested first: were it not spared, it would take the bullet
        Join(mate);
        shooter.Durability = 1000;
        CBullet* pool = RiflePool(weapon, 4, 0.01f, 100.0f);
        ASSERT_NE(pool, nullptr);
        CVector3 centre;
        mate.GetModel()->GetCenter(&centre);
        mate.SetPlace(CVector3(300, 0, 300));
        shooter.Attach(mate.GetModel(), nullptr);  // the shooter stands in the same place
        Aim(muzzle, centre, CVector3(0, 0, 1));
        ASSERT_TRUE(pool->Fire(&muzzle, nullptr));
        pool->Update();
        Bullets().SetDamageFlag(flag);
        Bullets().CheckHits();
        EXPECT_EQ(pool->GetActiveCount(), 0);
        EXPECT_EQ(mate.GetDurability(), flag ? 975 : 1000);
        EXPECT_EQ(shooter.GetDurability(), 1000);
        shooter.Attach(nullptr, nullptr);
        pool->Release();
        world->GetUnitMgr()->GetUnitList().Erase(&mate);
        world->GetUnitMgr()->GetUnitList().Erase(&shooter);
        mate.Release();
        shooter.Release();
    }
}

// A round whose step passes through two units hits the first along the step, whichever the
// unit list names first, and only that one.
TEST_F(BulletMgrTest, ARoundHitsTheFirstUnitAlongItsStep) {
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst);
        loader_test::TestLoader& near = MakeLoader(CVector3(300, 0, 300));
        loader_test::TestLoader far;
        ModelDesc desc;
        std::snprintf(desc.name, sizeof desc.name, "%s", kModel);
        desc.animationChannels = 12;
        far.Attach(models.CreateModel(desc), map.get());
        ASSERT_TRUE(far.LoadFrameInfo(kFrameInfo));
        far.Spec.MaxDurability = 1000;
        far.SetDurability(1000);
        far.SetPlace(CVector3(300, 0, 320));
        Join(nearFirst ? near : far);
        Join(nearFirst ? far : near);
        CWeapon stray(0, 0);  // no owner: nobody is spared
        CBullet* pool = RiflePool(stray, 1, 100.0f, 1000.0f);
        ASSERT_NE(pool, nullptr);
        CVector3 centre;
        near.GetModel()->GetCenter(&centre);
        Aim(muzzle, CVector3(centre.x, centre.y, 250), CVector3(0, 0, 1));
        ASSERT_TRUE(pool->Fire(&muzzle, nullptr));
        pool->Update();  // from z 250 to 350, through both
        Bullets().CheckHits();
        EXPECT_EQ(pool->GetActiveCount(), 0);
        EXPECT_EQ(near.GetDurability(), 975);
        EXPECT_EQ(far.GetDurability(), 1000);
        pool->Release();
        world->GetUnitMgr()->GetUnitList().Erase(&near);
        world->GetUnitMgr()->GetUnitList().Erase(&far);
        near.Release();
        far.Release();
    }
}

// Each check rebuilds a live unit's incoming records: the old ones go, and missile pools fill
// them in list order while the other pools are passed over.
TEST_F(BulletMgrTest, IncomingRecordsComeFromMissilePoolsInListOrder) {
    loader_test::TestLoader& unit = MakeLoader(CVector3(300, 0, 300));
    Join(unit);
    CVector3 centre;
    unit.GetModel()->GetCenter(&centre);
    std::vector<CBullet*> pools;
    for (int32_t type : {kBulletMissile, kBulletRifle, kBulletMissile, kBulletRifle}) {
        BulletSetup setup;
        setup.Type = type;
        setup.EntryCount = 2;
        setup.Weapon = &weapon;
        CBullet* pool = Bullets().CreateBullet(setup);
        ASSERT_NE(pool, nullptr) << type;
        pools.push_back(pool);
        // Beside the unit and flying away from it: nothing hits.
        Aim(muzzle, CVector3(centre.x + 20.0f + float(pools.size()), centre.y, centre.z), CVector3(1, 0, 0));
        ASSERT_TRUE(pool->Fire(&muzzle, nullptr));
    }
    IncomingMissile* records = unit.GetIncomingMissiles();
    records[kIncomingMissiles - 1].Pool = pools[1];  // left from an earlier check

    Bullets().CheckHits();
    EXPECT_EQ(records[0].Pool, pools[0]);
    EXPECT_EQ(records[1].Pool, pools[2]);
    for (int i = 2; i < kIncomingMissiles; ++i) EXPECT_EQ(records[i].Pool, nullptr) << i;
    for (CBullet* pool : pools) pool->Release();
    world->GetUnitMgr()->GetUnitList().Erase(&unit);
    unit.Release();
}

TEST_F(BulletMgrTest, ABlastDamagesEveryLiveUnitInItsRadiusInFull) {
    loader_test::TestLoader& near = MakeLoader(CVector3(100, 0, 100));
    Join(near);
    Join(shooter);
    shooter.Durability = 1000;
    shooter.Position = CVector3(114.9f, 0, 100);
    const CVector3 point(100, 0, 100);
    Bullets().BlastDamage(point, 40, 15.0f, nullptr);
    EXPECT_EQ(near.GetDurability(), 960);
    EXPECT_EQ(shooter.GetDurability(), 960) << "14.9 units away takes the same";
    shooter.Position = CVector3(115.1f, 0, 100);
    Bullets().BlastDamage(point, 40, 15.0f, nullptr);
    EXPECT_EQ(shooter.GetDurability(), 960);
    EXPECT_EQ(near.GetDurability(), 920);
    Bullets().SetDamageFlag(false);
    Bullets().BlastDamage(point, 40, 15.0f, nullptr);
    EXPECT_EQ(near.GetDurability(), 920) << "no damage with the flag off";
    world->GetUnitMgr()->GetUnitList().Erase(&near);
    world->GetUnitMgr()->GetUnitList().Erase(&shooter);
    near.Release();
    shooter.Release();
}

TEST_F(BulletMgrTest, CartridgePoolsAreMadeForThreeTypes) {
    CartridgeMgr& cases = *world->GetCartridgeMgr();
    for (int32_t type : {-1, 3}) {
        EXPECT_EQ(cases.CreateCartridge(CartridgeRequest{type, 0, 4, &weapon}), nullptr) << type;
    }
    EXPECT_EQ(cases.CreateCartridge(CartridgeRequest{0, 5, 4, &weapon}), nullptr) << "no such record";
    for (int32_t type : {0, 1, 2}) {
        auto* pool = static_cast<CRifleCartridge*>(cases.CreateCartridge(CartridgeRequest{type, 0, 4, &weapon}));
        ASSERT_NE(pool, nullptr) << type;
        EXPECT_EQ(pool->GetEntryCount(), 4u);
        EXPECT_EQ(pool->GetOwner(), &weapon);
        EXPECT_EQ(cases.GetCount(), 1);
        pool->Release();
    }
    EXPECT_EQ(cases.GetCount(), 0);
}

// A loader holding the sample assault rifle fires at a still enemy loader 53 units ahead: every
// round it spends hits (the bullets, 12 units a frame from the muzzle 4.7 ahead of the loader,
// end their fourth move inside the enemy's box, 4.2 deep), and each hit takes the rifle's attack
// off the enemy.
TEST_F(BulletMgrTest, ALoaderWithARifleHitsAStillEnemyWithEveryRound) {
    CompileSample<CWeaponData>("Weapon", "武器リスト");
    const BuildContext context{GM_SAMPLE_DATA_DIR, folder.Path()};
    for (const BuildStep& step : WeaponBuildSteps()) ASSERT_TRUE(step.run(context)) << step.name;
    WeaponMgrLinks links;
    links.models = &models;
    links.bullets = world->GetBulletMgr();
    links.cartridges = world->GetCartridgeMgr();
    links.baseDirectory = ".";
    auto weapons = std::make_unique<WeaponMgr>(links);

    // In line with the rifle in the right hand, which fires straight ahead from x = 301.2.
    loader_test::TestLoader& enemy = MakeLoader(CVector3(301.2f, 0, 353));
    ModelDesc desc;
    std::snprintf(desc.name, sizeof desc.name, "%s", kModel);
    desc.animationChannels = 12;
    loader_test::TestLoader attacker;
    attacker.Attach(models.CreateModel(desc), map.get());
    ASSERT_TRUE(attacker.LoadFrameInfo(kFrameInfo));
    attacker.Spec.MaxDurability = 1000;
    attacker.SetDurability(1000);
    attacker.SetPlace(CVector3(300, 0, 300));  // facing +z, toward the enemy
    Join(attacker);
    Join(enemy);

    WeaponSetup setup{0, 0, 0, 0, 1.0f};  // the assault rifle in the right hand
    CWeapon* rifle = weapons->CreateWeapon(setup);
    ASSERT_NE(rifle, nullptr);
    ASSERT_TRUE(attacker.SetWeapon(1, rifle));
    const uint32_t ammo = rifle->GetAmmo();
    const int32_t attack = rifle->GetData().AttackPower;
    ASSERT_GT(attack, 0);
    for (int frame = 0; frame < 400; ++frame) {
        Bullets().CheckHits();
        const ControlBlock control = loader_test::Selecting(1, frame >= 60 && frame < 180);
        attacker.SetControl(&control);
        attacker.Update();
    }
    const int32_t rounds = int32_t(ammo - rifle->GetAmmo());
    EXPECT_GT(rounds, 10);
    EXPECT_EQ(enemy.GetDurability(), 1000 - rounds * attack);
    EXPECT_EQ(attacker.GetDurability(), 1000);

    world->GetUnitMgr()->GetUnitList().Erase(&attacker);
    world->GetUnitMgr()->GetUnitList().Erase(&enemy);
    attacker.Release();
    enemy.Release();
    attacker.SetWeapon(1, nullptr);
    weapons.reset();
}

}  // namespace
