// The shell, missile, grenade and probe pools of a battle world made from the sample lists.
// The world has no visual context, so the pools' trails and impact effects exist but have no
// models: entries must still be freed once those effects have run their course.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "game/battle/BattleWorld.h"
#include "game/data/BulletData.h"
#include "game/data/EffectData.h"
#include "game/units/UnitMgr.h"
#include "game/weapons/BulletMgr.h"
#include "game/weapons/Effect.h"
#include "game/weapons/Grenade.h"
#include "game/weapons/MissileBullet.h"
#include "game/weapons/ModelBullet.h"
#include "game/weapons/ProveBullet.h"
#include "tests/game/weapons/ProjectileTestSupport.h"

using namespace projectile_test;

namespace {

// Fires projectiles one at a time from one-entry pools and steps them by hand, checking on which
// update each ends, what it damages or marks, and when its entry can be used again. Make gets a
// pool from the world's bullet manager and keeps it in the fixture, FireFrom aims the shared
// muzzle and fires, and the test then calls Update itself, followed by a map test, hit check or
// detection where one is wanted. Since the tests drive the updates, the expected counts are exact.
// Headings are read from the third row of an entry's matrix.
CVector3 Forward(const ProjectileEntry& e) {
    return CVector3(e.Matrix.Get(3, 1), e.Matrix.Get(3, 2), e.Matrix.Get(3, 3));
}

class PoolTest : public ProjectileFixture {
protected:
    // Both lists are compiled before the world is made, because its pools and their effects are
    // created from them. The shooter joins first and so takes contact index 0.
    void SetUp() override {
        ProjectileFixture::SetUp();
        CompileSample<CBulletData>("Bullet", "弾リスト");
        CompileSample<CEffectData>("Effect", "エフェクトリスト");
        world = std::make_unique<CBattleWorld>(nullptr, nullptr, nullptr, ".");
        shooter.Durability = 1000;
        Join(shooter);
    }
    // The pool is given back while the world that made it still exists. The units must leave the
    // list before world.reset(), since the list belongs to the world, and each Release balances
    // the AddRef in Join.
    void TearDown() override {
        if (pool != nullptr) {
            pool->Release();
        }
        for (CUnit* unit : joined) {
            world->GetUnitMgr()->GetUnitList().Erase(unit);
            unit->Release();
        }
        world.reset();
        ProjectileFixture::TearDown();
    }

    // The order of joining sets a unit's contact index. A unit that is only made, not joined, is
    // absent from the world's unit list.
    void Join(CUnit& unit) {
        unit.AddRef();
        world->GetUnitMgr()->GetUnitList().AddTail(&unit);
        joined.push_back(&unit);
    }
    // The pool is kept in the fixture as well as returned, so a test that stops at a failed ASSERT
    // still has it released by TearDown. A second call overwrites that pointer, so release the
    // first pool before making another. ASSERT cannot be used in a function that returns a value,
    // which is why callers check the result for null themselves.
    template <class Pool>
    Pool* Make(int32_t type, int32_t count, float speed, float range, int32_t damage = 40) {
        BulletSetup setup;
        setup.Type = type;
        setup.EntryCount = count;
        setup.Damage = damage;
        setup.Speed = speed;
        setup.Range = range;
        setup.Weapon = &weapon;
        pool = world->GetBulletMgr()->CreateBullet(setup);
        auto* typed = dynamic_cast<Pool*>(pool);
        EXPECT_NE(typed, nullptr);
        return typed;
    }
    // Returns false when the pool has no free entry; with one entry, that means until the last
    // projectile and its effects are done.
    bool FireFrom(const CVector3& at, const CVector3& dir, CUnit* target = nullptr) {
        Aim(muzzle, at, dir);
        return pool->Fire(&muzzle, target);
    }

    std::unique_ptr<CBattleWorld> world;
    CBullet* pool = nullptr;
    std::vector<CUnit*> joined;
};

// The update that finds the range used up ends the shell without moving it. At speed 3 and range
// 100 it has gone 99 after 33 updates, so the 34th still carries it to 102, and the 35th ends it
// there, at z 202. With a range of zero or less the first update ends it where it was fired.
TEST_F(PoolTest, AShellEndsOnTheUpdateItsRangeGivesAndItsEntryWaitsForItsEffects) {
    struct Case {
        float range;
        int moves;  // updates that move the shell; the next one ends it
    } const cases[] = {{100.0f, 34}, {0.0f, 0}, {-5.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        CCannonBullet* shells = Make<CCannonBullet>(kBulletCannon, 1, 3.0f, c.range);
        ASSERT_NE(shells, nullptr);
        ASSERT_NE(shells->GetImpact(0), nullptr);
        ASSERT_NE(shells->GetTrail(0), nullptr);
        ASSERT_TRUE(FireFrom(CVector3(100, 50, 100), CVector3(0, 0, 1)));
        for (int n = 1; n <= c.moves; ++n) {
            shells->Update();
            ASSERT_EQ(shells->GetEntry(0)->State, kProjectileFlying) << "update " << n;
        }
        shells->Update();
        EXPECT_EQ(shells->GetEntry(0)->State, kProjectileFinishing);
        EXPECT_FLOAT_EQ(shells->GetCurrentPosition(0).z, 100.0f + 3.0f * float(c.moves));
        EXPECT_EQ(shells->GetImpact(0)->GetState(), kEffectRunning);
        EXPECT_FALSE(FireFrom(CVector3(0, 50, 0), CVector3(0, 0, 1))) << "the entry is not free yet";
        // The impact effect plays its 64 frames (idle on its 65th update) without a model.
        for (int n = 1; n < 65; ++n) {
            shells->Update();
            ASSERT_EQ(shells->GetEntry(0)->State, kProjectileFinishing) << "update " << n;
        }
        // The update that ended the shell does not count towards the effect: 64 more pass in the
        // loop, and this 65th frees the entry.
        shells->Update();
        EXPECT_EQ(shells->GetEntry(0)->State, kProjectileFree);
        EXPECT_EQ(shells->GetActiveCount(), 0);
        EXPECT_TRUE(FireFrom(CVector3(0, 50, 0), CVector3(0, 0, 1))) << "free again";
        // The next case's Make would overwrite the pointer, so each case releases its own pool.
        // Clearing it keeps TearDown from releasing the last one a second time.
        pool->Release();
        pool = nullptr;
    }
}

TEST_F(PoolTest, AMissileTurnsWithinItsLimitAndHitsAMovingTarget) {
    loader_test::TestLoader& target = MakeLoader(CVector3(110, 0, 300));
    target.Durability = 1000;
    Join(target);
    CMissileBullet* missiles = Make<CMissileBullet>(kBulletMissile, 1, 2.0f, 1000.0f, 100);
    ASSERT_NE(missiles, nullptr);
    ASSERT_TRUE(FireFrom(CVector3(100, 10, 100), CVector3(0, 0, 1), &target));
    // The smallest dot product allowed between headings one update apart. 70/65536 of a turn is
    // about 0.385 degrees; yaw and pitch together give that times the square root of two, and the
    // 2 percent margin brings it to about 0.555 degrees.
    const float limit = std::cos(2.0f * 3.14159265f * 70.0f / 65536.0f * std::sqrt(2.0f) * 1.02f);  // yaw and pitch, with rounding room
    int frames = 0;
    // Ends at the first loss of durability; the cap of 600 keeps a missile that never hits from
    // looping forever.
    for (; frames < 600 && target.GetDurability() == 1000; ++frames) {
        target.SetPlace(CVector3(110.0f + 0.05f * float(frames), 0, 300.0f - 0.2f * float(frames)));  // walks
        const CVector3 before = Forward(*missiles->GetEntry(0));
        missiles->Update();
        const CVector3 after = Forward(*missiles->GetEntry(0));
        ASSERT_GE(before.x * after.x + before.y * after.y + before.z * after.z, limit) << "frame " << frames;
        // Update only flies the missile. The damage of 100 is dealt here, which takes the target
        // from 1000 to 900.
        world->GetBulletMgr()->CheckHits();
    }
    EXPECT_EQ(target.GetDurability(), 900) << "hit after " << frames << " frames";
    EXPECT_EQ(missiles->GetEntry(0)->State, kProjectileFinishing);
}

// With speed 0 the missile stays on the centre, so the direction to its target has no length.
// Steering must cope with that and leave the heading at exactly (1, 0, 0).
TEST_F(PoolTest, AMissileAtItsTargetsCentreKeepsItsHeading) {
    loader_test::TestLoader& target = MakeLoader(CVector3(160, 0, 260));
    CMissileBullet* missiles = Make<CMissileBullet>(kBulletMissile, 1, 0.0f, 1000.0f);
    ASSERT_NE(missiles, nullptr);
    CVector3 centre;
    target.GetModel()->GetCenter(&centre);
    ASSERT_TRUE(FireFrom(centre, CVector3(1, 0, 0), &target));
    missiles->Update();
    const CVector3 f = Forward(*missiles->GetEntry(0));
    EXPECT_FLOAT_EQ(f.x, 1.0f);
    EXPECT_FLOAT_EQ(f.y, 0.0f);
    EXPECT_FLOAT_EQ(f.z, 0.0f);
}

// The grenade flies 45 updates at speed 2, from x 100 to 190, far beyond its range of 5, so the
// range does not end the flight. The blast reaches 14.9 but not 15.1 from there.
TEST_F(PoolTest, AGrenadeBlastDamagesEveryoneWithinItsRadiusTheThrowerIncluded) {
    LoadMap();
    loader_test::TestLoader& near = MakeLoader(CVector3(190, 0, 110));
    near.Durability = 1000;
    Join(near);
    shooter.Position = CVector3(204.9f, 0, 100);  // 14.9 from where it lands
    CGrenade* grenades = Make<CGrenade>(kBulletGrenade, 1, 2.0f, 5.0f, 40);
    ASSERT_NE(grenades, nullptr);
    ASSERT_TRUE(FireFrom(CVector3(100, 10, 100), CVector3(1, 0, 0)));
    int frames = 0;
    while (frames < 100 && grenades->GetEntry(0)->State == kProjectileFlying) {
        grenades->Update();
        ++frames;
        // Landing is found here, not in Update, so the loop needs both calls, in this order, for
        // the count to include the landing update.
        grenades->HitTestMap(map.get());
    }
    EXPECT_EQ(frames, 45) << "no range end: it flies until it lands";
    EXPECT_FLOAT_EQ(grenades->GetCurrentPosition(0).x, 190.0f);
    EXPECT_EQ(near.GetDurability(), 960);
    EXPECT_EQ(shooter.GetDurability(), 960) << "the thrower stands inside the blast";

    shooter.Position = CVector3(205.1f, 0, 100);  // just outside
    // The only entry must be free before the second throw. The cap of 200 leaves room for the 65
    // updates of an impact effect or the 129 of an explosion.
    for (int n = 0; n < 200 && grenades->GetEntry(0)->State != kProjectileFree; ++n) grenades->Update();
    ASSERT_TRUE(FireFrom(CVector3(100, 10, 100), CVector3(1, 0, 0)));
    for (int n = 0; n < 100 && grenades->GetEntry(0)->State == kProjectileFlying; ++n) {
        grenades->Update();
        grenades->HitTestMap(map.get());
    }
    EXPECT_EQ(near.GetDurability(), 920);
    EXPECT_EQ(shooter.GetDurability(), 960);
}

// With speed 0 the probe drops straight down from height 1 and lands on the 14th update. Its range
// of 40 is the radius of detection, measured to the centre of a unit's model.
TEST_F(PoolTest, AProbeComesToRestAndMarksAnEnemyJustInsideItsRadius) {
    LoadMap();
    loader_test::TestLoader& other = MakeLoader(CVector3(100, 0, 100));
    Join(other);  // contact index 1 (the shooter is 0)
    CProveBullet* probes = Make<CProveBullet>(kBulletProbe, 1, 0.0f, 40.0f);
    ASSERT_NE(probes, nullptr);
    ASSERT_TRUE(FireFrom(CVector3(100, 1.0f, 100), CVector3(0, 0, 1)));
    int frames = 0;
    while (frames < 100 && probes->GetProbeState(0) == kProjectileFlying) {
        probes->Update();
        ++frames;
        probes->HitTestMap(map.get());
    }
    EXPECT_EQ(frames, 14);
    EXPECT_EQ(probes->GetProbeState(0), kProjectilePlaced);
    EXPECT_FLOAT_EQ(probes->GetCurrentPosition(0).y, 0.0f);
    CVector3 at;
    ASSERT_TRUE(probes->GetProbePosition(at, 0));
    EXPECT_FALSE(probes->GetProbePosition(at, 1)) << "only entries the pool has";
    EXPECT_EQ(probes->GetProbeState(7), kProjectileFree);
    EXPECT_FALSE(FireFrom(CVector3(100, 1.0f, 100), CVector3(0, 0, 1))) << "a placed probe stays";

    struct Case {
        float distance;
        uint8_t detected;
    } const cases[] = {{39.9f, 1}, {39.99f, 1}, {40.01f, 0}, {40.1f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // Put the other unit's model centre c.distance east of the probe.
        other.SetPlace(CVector3(100, 0, 100));
        // The centre is measured with the unit back at (100, 0, 100), because the shift worked out
        // below is relative to that place.
        CVector3 centre;
        other.GetModel()->GetCenter(&centre);
        // The radius is a distance in space, so the height difference is taken out of the eastward
        // offset. For 39.9 and a centre 5 above the probe, dx would be the root of 1592.01 - 25,
        // about 39.59.
        const float dy = centre.y - at.y;
        const float dx = std::sqrt(c.distance * c.distance - dy * dy);
        other.SetPlace(CVector3(100 + (at.x - centre.x) + dx, 0, 100 + (at.z - centre.z)));
        // Cleared for each case, so that a mark left by the one before cannot pass for a new
        // detection.
        shooter.GetContacts()[1].Detected = 0;
        probes->Detect();
        EXPECT_EQ(shooter.GetContacts()[1].Detected, c.detected);
        EXPECT_EQ(shooter.GetContacts()[0].Detected, 0) << "never its own unit";
    }
}

}  // namespace
