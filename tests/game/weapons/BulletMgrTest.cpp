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
#include "game/weapons/Effect.h"
#include "game/weapons/ModelBullet.h"
#include "game/weapons/PoolCost.h"
#include "game/weapons/ProveBullet.h"
#include "game/weapons/RifleBullet.h"
#include "game/weapons/RifleCartridge.h"
#include "game/weapons/WeaponMgr.h"
#include "tests/game/data/ListTestSupport.h"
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

    // A pool of the type with the entries, of the test weapon.
    CBullet* Pool(int32_t type, int64_t entries) {
        BulletSetup setup;
        setup.Type = type;
        setup.EntryCount = int32_t(entries);
        setup.Weapon = &weapon;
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

// What an entry of a made pool carries beyond its record: its model, trail and impact effect
// (those there are).
size_t EntryObjectBytes(const CBullet* pool) {
    size_t bytes = 0;
    if (const auto* models = dynamic_cast<const CModelBullet*>(pool)) {
        if (const CModel* model = models->GetModel(0)) bytes += model->GetInstanceBytes();
        if (const CEffect* trail = models->GetTrail(0)) bytes += trail->GetInstanceBytes();
        if (const CEffect* impact = models->GetImpact(0)) bytes += impact->GetInstanceBytes();
    }
    return bytes;
}

// A budget of the tests' own, small enough to fill quickly.
constexpr size_t kTestBudget = size_t{64} << 20;

// A pool asked for, and whether it is made.
struct PoolCase {
    const char* name;
    int32_t type;  // a bullet type, or kCasePool
    int64_t entries;
    bool made;
};
constexpr int32_t kCasePool = -1;  // a rifle cartridge pool

// Pools are made up to what their entries carry: the most that fits the budget is made, one
// entry more is not; a rifle pool also reaches no further than its 16-bit tracer indices, and
// no other pool has that bound.
TEST_F(BulletMgrTest, PoolsAreMadeUpToWhatTheirEntriesCarry) {
    Bullets().SetPoolBudget(kTestBudget);
    CBullet* one = Pool(kBulletMissile, 1);
    ASSERT_NE(one, nullptr);
    const size_t missileEntry = CModelBullet::kEntryBytes + EntryObjectBytes(one);
    one->Release();
    const int64_t missiles = int64_t(kTestBudget / missileEntry);
    const int64_t probes = int64_t(kTestBudget / CProveBullet::kEntryBytes);
    const PoolCase cases[] = {
        {"the sample's largest rifle pool", kBulletRifle, 60, true},
        {"a rifle pool as far as its tracers reach", kBulletRifle, CRifleBullet::kMostEntries, true},
        {"a rifle pool one past its tracers", kBulletRifle, int64_t(CRifleBullet::kMostEntries) + 1, false},
        {"a missile pool past a rifle's tracers", kBulletMissile, int64_t(CRifleBullet::kMostEntries) + 1, true},
        {"the most missiles that fit", kBulletMissile, missiles, true},
        {"one missile more", kBulletMissile, missiles + 1, false},
        {"the most probes that fit", kBulletProbe, probes, true},
        {"one probe more", kBulletProbe, probes + 1, false},
        {"two thousand million rounds", kBulletRifle, 2000000000, false},
        {"two thousand million shells", kBulletCannon, 2000000000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBullet* made = Pool(c.type, c.entries);
        EXPECT_EQ(made != nullptr, c.made);
        EXPECT_EQ(Bullets().WasTooLarge(), !c.made);
        EXPECT_EQ(Bullets().GetCount(), c.made ? 1 : 0) << "a refused pool is not listed";
        if (!made) continue;
        EXPECT_EQ(made->GetEntryCount(), uint64_t(c.entries));
        made->Release();
    }
    CBullet* small = Pool(kBulletRifle, 8);
    EXPECT_NE(small, nullptr);
    EXPECT_FALSE(Bullets().WasTooLarge()) << "each request starts afresh";
    if (small) small->Release();

    CartridgeMgr& caseMgr = *world->GetCartridgeMgr();
    const int64_t most = int64_t(kTestBudget / CRifleCartridge::kEntryBytes);
    for (const int64_t entries : {int64_t(60), most, most + 1, int64_t(2000000000)}) {
        SCOPED_TRACE(entries);
        CCartridge* made = caseMgr.CreateCartridge(CartridgeRequest{0, 0, int32_t(entries), &weapon});
        EXPECT_EQ(made != nullptr, entries <= most);
        EXPECT_EQ(caseMgr.WasTooLarge(), entries > most);
        if (made) made->Release();
    }
}

// The projectile and cartridge pools a battle holds at once share its budget: a pool is made in
// what the others leave, and what a released pool took is free again.
TEST_F(BulletMgrTest, ThePoolsOfABattleShareItsBudget) {
    Bullets().SetPoolBudget(kTestBudget);
    CartridgeMgr& caseMgr = *world->GetCartridgeMgr();
    const int64_t half = int64_t(kTestBudget / 2 / CProveBullet::kEntryBytes);
    CRefObject* first = Pool(kBulletProbe, half);
    ASSERT_NE(first, nullptr);
    const size_t left = kTestBudget - size_t(half) * CProveBullet::kEntryBytes;
    EXPECT_EQ(Bullets().GetPoolRoom(), left);
    EXPECT_EQ(caseMgr.GetPoolRoom(), left);
    const int64_t leftCases = int64_t(left / CRifleCartridge::kEntryBytes);
    const PoolCase seconds[] = {
        {"probes in what the first leaves", kBulletProbe, half, true},
        {"one probe more", kBulletProbe, half + 1, false},
        {"cases in what the first leaves", kCasePool, leftCases, true},
        {"one case more", kCasePool, leftCases + 1, false},
    };
    for (const PoolCase& c : seconds) {
        SCOPED_TRACE(c.name);
        const bool ofCases = c.type == kCasePool;
        CRefObject* second = ofCases ? static_cast<CRefObject*>(caseMgr.CreateCartridge(
                                           CartridgeRequest{0, 0, int32_t(c.entries), &weapon}))
                                     : Pool(c.type, c.entries);
        EXPECT_EQ(second != nullptr, c.made);
        EXPECT_EQ(ofCases ? caseMgr.WasTooLarge() : Bullets().WasTooLarge(), !c.made);
        if (second) second->Release();
    }
    first->Release();
    CRefObject* whole = Pool(kBulletProbe, 2 * half);
    EXPECT_NE(whole, nullptr) << "a released pool leaves its share";
    if (whole) whole->Release();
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

// A weapon whose capacity asks for pools that cannot be made fails alone, with the weapon
// list's box; the list loads, and the other weapons are made as ever.
TEST_F(BulletMgrTest, AWeaponWhosePoolsCannotBeMadeFailsAlone) {
    const BuildContext context{GM_SAMPLE_DATA_DIR, folder.Path()};
    for (const BuildStep& step : WeaponBuildSteps()) ASSERT_TRUE(step.run(context)) << step.name;
    const std::string sample = SampleListText(kWeapon);
    const struct {
        const char* name;
        const char* capacity;  // the sample's line of the weapon
        int32_t type;          // of the weapon, Reg 0
        int64_t entries;
        bool made;
    } cases[] = {
        {"AR-21 as the sample has it", "同時表示可能弾数 : 30\n", kWeaponAssaultRifle, 30, true},
        {"AR-21 as far as its tracers reach", "同時表示可能弾数 : 30\n", kWeaponAssaultRifle, CRifleBullet::kMostEntries, true},
        {"AR-21 one past its tracers", "同時表示可能弾数 : 30\n", kWeaponAssaultRifle, int64_t(CRifleBullet::kMostEntries) + 1, false},
        {"AR-21 at two thousand million", "同時表示可能弾数 : 30\n", kWeaponAssaultRifle, 2000000000, false},
        {"ML-4 past a rifle's tracers", "同時表示可能弾数 : 4\n", kWeaponShoulderMissile, int64_t(CRifleBullet::kMostEntries) + 1, true},
        {"ML-4 at two thousand million", "同時表示可能弾数 : 4\n", kWeaponShoulderMissile, 2000000000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Replace(sample, c.capacity, "同時表示可能弾数 : " + std::to_string(c.entries) + "\n");
        folder.Write("Data/Weapon/list.txt", platform::Utf8ToCp932(text));
        CWeaponData list;
        ASSERT_TRUE(list.Load("Data\\Weapon\\list.txt"));
        ASSERT_TRUE(list.Save(platform::Utf8ToCp932("Data\\Weapon\\武器リスト.dat").c_str()));
        WeaponMgrLinks links;
        links.models = &models;
        links.bullets = world->GetBulletMgr();
        links.cartridges = world->GetCartridgeMgr();
        links.baseDirectory = ".";
        WeaponMgr weapons(links);
        ASSERT_NE(weapons.GetWeaponData()->GetData(WeaponKey{0, c.type, 0}), nullptr) << "the list loads";

        ::testing::internal::CaptureStderr();
        WeaponSetup setup{0, c.type, 0, 0, 1.0f};
        CWeapon* weapon = weapons.CreateWeapon(setup);
        const std::string shown = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(weapon != nullptr, c.made);
        if (weapon) {
            ASSERT_NE(weapon->GetBulletPool(), nullptr);
            EXPECT_EQ(weapon->GetBulletPool()->GetEntryCount(), uint64_t(c.entries));
            EXPECT_EQ(shown.find("オープン エラー"), std::string::npos) << shown.substr(0, 300);
        } else {
            EXPECT_NE(shown.find("武器リスト.dat オープン エラー"), std::string::npos) << shown.substr(0, 300);
            EXPECT_EQ(Bullets().GetCount(), 0) << "nothing of the failed weapon is kept";
            EXPECT_EQ(world->GetCartridgeMgr()->GetCount(), 0);
        }
        for (const int32_t other : {kWeaponAssaultRifle, kWeaponSubMachineGun, kWeaponShoulderMissile, kWeaponShoulderRocket}) {
            if (other == c.type) continue;
            WeaponSetup next{0, other, 0, 0, 1.0f};
            EXPECT_NE(weapons.CreateWeapon(next), nullptr) << "weapon type " << other;
        }
        EXPECT_EQ(weapons.GetCount(), c.made ? 4 : 3);
    }
}

}  // namespace
