// The rifle bullet pool fired directly: bullets fly their range and vanish, hit units (with
// or without damage) and buildings, land with or without a sound by the ground kind, whiz once
// past the listener, and a full pool refuses until an entry is free again.
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"
#include "game/units/Unit.h"
#include "game/weapons/RifleBullet.h"
#include "tests/game/weapons/ProjectileTestSupport.h"

using namespace projectile_test;

namespace {

class RifleBulletTest : public ProjectileFixture {
protected:
    // A pool of count entries; the hit, ground and whiz sounds are tones when asked for.
    CRifleBullet& MakePool(int32_t count, float speed, float range, bool sounds = true) {
        BulletSetup setup;
        setup.Type = kBulletRifle;
        setup.EntryCount = count;
        setup.Damage = 30;
        setup.Speed = speed;
        setup.Range = range;
        setup.Weapon = &weapon;
        pool.reset(new CRifleBullet(nullptr));
        pool->Configure(setup, nullptr);
        EXPECT_TRUE(pool->CreateBuffers());
        CSoundEffect* whiz[CRifleBullet::kWhizSounds] = {};
        if (sounds) {
            for (CSoundEffect*& w : whiz) w = Tone();
        }
        pool->SetSounds(sounds ? Tone() : nullptr, sounds ? Tone() : nullptr, whiz);
        return *pool;
    }
    bool FireFrom(const CVector3& at, const CVector3& dir) {
        Aim(muzzle, at, dir);
        return pool->Fire(&muzzle, nullptr);
    }
    void TearDown() override {
        pool.reset();
        ProjectileFixture::TearDown();
    }

    struct Releaser {
        void operator()(CBullet* b) const { b->Release(); }
    };
    std::unique_ptr<CRifleBullet, Releaser> pool;
};

TEST_F(RifleBulletTest, ABulletFliesItsRangeAndVanishesSilently) {
    CRifleBullet& rifle = MakePool(4, 10.0f, 300.0f);
    ASSERT_TRUE(FireFrom(CVector3(100, 50, 100), CVector3(0, 0, 1)));
    for (int frame = 1; frame <= 30; ++frame) {
        rifle.Update();
        ASSERT_EQ(rifle.GetEntry(0)->State, kProjectileFlying) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(rifle.GetCurrentPosition(0).z, 400.0f);
    EXPECT_FLOAT_EQ(rifle.GetPreviousPosition(0).z, 390.0f);
    EXPECT_EQ(rifle.GetTracerCount(), 1);
    rifle.Update();
    EXPECT_EQ(rifle.GetEntry(0)->State, kProjectileFree);
    EXPECT_EQ(rifle.GetActiveCount(), 0);
    EXPECT_EQ(Playing(), 0);
}

TEST_F(RifleBulletTest, AFullPoolRefusesUntilABulletEnds) {
    LoadMap();
    CRifleBullet& rifle = MakePool(2, 5.0f, 1000.0f, false);
    EXPECT_FALSE(pool->Fire(nullptr, nullptr)) << "no muzzle, no shot";
    ASSERT_TRUE(FireFrom(CVector3(100, 0.5f, 100), CVector3(0, -1, 0)));  // into the ground
    ASSERT_TRUE(FireFrom(CVector3(200, 50, 200), CVector3(0, 0, 1)));
    EXPECT_FALSE(FireFrom(CVector3(300, 50, 300), CVector3(0, 0, 1)));
    rifle.Update();
    EXPECT_TRUE(rifle.HitTestMap(map.get()));
    EXPECT_EQ(rifle.GetEntry(0)->State, kProjectileFree);
    EXPECT_EQ(rifle.GetActiveCount(), 1);
    ASSERT_TRUE(FireFrom(CVector3(300, 50, 300), CVector3(0, 0, 1)));
    EXPECT_EQ(rifle.GetEntry(0)->State, kProjectileFlying) << "the free entry is used again";
    EXPECT_FLOAT_EQ(rifle.GetCurrentPosition(0).x, 300.0f);
}

// A bullet into a unit ends with the hit sound; the damage only while the flag allows, and
// the unit learns who shot it.
TEST_F(RifleBulletTest, AUnitHitEndsTheBulletAndDamagesOnlyWithTheFlag) {
    for (uint8_t flag : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(flag));
        loader_test::TestLoader& target = MakeLoader(CVector3(500, 0, 500));
        target.Contacts[7].Unit = &shooter;
        CVector3 centre;
        target.GetModel()->GetCenter(&centre);
        CRifleBullet& rifle = MakePool(4, 4.0f, 1000.0f);
        ASSERT_TRUE(FireFrom(CVector3(centre.x, centre.y, centre.z - 20), CVector3(0, 0, 1)));
        int hits = 0;
        for (int frame = 0; frame < 10 && rifle.GetActiveCount() > 0; ++frame) {
            rifle.Update();
            hits += rifle.HitTestUnit(&target, flag) ? 1 : 0;
        }
        EXPECT_EQ(hits, 1);
        EXPECT_EQ(rifle.GetEntry(0)->State, kProjectileFree);
        EXPECT_EQ(target.GetDurability(), flag ? 1000 - 30 : 1000);
        EXPECT_EQ(target.Contacts[7].AttackedBy, flag);
        EXPECT_EQ(Playing(), 2) << "the hit sound and a whiz";
        pool.reset();
        Silence();
    }
}

// A bullet that steps over the whole unit in one frame, both end points outside its box, is no
// hit of the unit's own test but hits it as a step passing through, whichever way it flies (level, straight up or down, slanting) and however the unit is
// turned; one that passes beside it within the radius misses.
TEST_F(RifleBulletTest, AStepOverTheWholeUnitHitsItFromEverySide) {
    loader_test::TestLoader& target = MakeLoader(CVector3(500, 0, 500));
    const float kDiagonal = 0.70710678f;
    const float kSlant = 0.57735027f;
    const struct {
        const char* name;
        CVector3 dir;
        CVector3 offset;  // of the line from the centre, in units of the radius
        int32_t yaw;      // the unit's heading
        bool hits;
    } cases[] = {
        {"north", CVector3(0, 0, 1), CVector3(), 0, true},
        {"south", CVector3(0, 0, -1), CVector3(), 0, true},
        {"east", CVector3(1, 0, 0), CVector3(), 0, true},
        {"west", CVector3(-1, 0, 0), CVector3(), 0, true},
        {"down", CVector3(0, -1, 0), CVector3(), 0, true},
        {"up", CVector3(0, 1, 0), CVector3(), 0, true},
        {"north-east", CVector3(kDiagonal, 0, kDiagonal), CVector3(), 0, true},
        {"south-west", CVector3(-kDiagonal, 0, -kDiagonal), CVector3(), 0, true},
        {"north-west and down", CVector3(-kSlant, -kSlant, kSlant), CVector3(), 0, true},
        {"south-east and up", CVector3(kSlant, kSlant, -kSlant), CVector3(), 0, true},
        {"north at a unit turned an eighth", CVector3(0, 0, 1), CVector3(), 0x2000, true},
        {"east at a unit turned a quarter", CVector3(1, 0, 0), CVector3(), 0x4000, true},
        {"north-east at a unit turned a sixth", CVector3(kDiagonal, 0, kDiagonal), CVector3(), 0x2AAA, true},
        {"south, beside the box within the radius", CVector3(0, 0, -1), CVector3(0.9f, 0, 0), 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        target.SetPlace(CVector3(500, 0, 500), c.yaw);
        target.GetModel()->UpdateMatrix(0);
        target.SetDurability(1000);
        CVector3 centre;
        target.GetModel()->GetCenter(&centre);
        const float r = target.GetModel()->GetRadius();
        CRifleBullet& rifle = MakePool(1, 4.0f * r, 1000.0f, false);
        const CVector3 through(centre.x + c.offset.x * r, centre.y + c.offset.y * r, centre.z + c.offset.z * r);
        ASSERT_TRUE(FireFrom(CVector3(through.x - c.dir.x * 2.0f * r, through.y - c.dir.y * 2.0f * r,
                                      through.z - c.dir.z * 2.0f * r),
                             c.dir));
        rifle.Update();  // from 2r before the centre to 2r past it
        EXPECT_FALSE(rifle.HitTestUnit(&target, 1)) << "neither end of the step lies inside the box";
        UnitTarget passed;
        ASSERT_TRUE(TakeUnitTarget(&target, &passed));
        EXPECT_EQ(rifle.HitTestPassing(&passed, 1, 1), c.hits);
        EXPECT_EQ(target.GetDurability(), c.hits ? 1000 - 30 : 1000);
    }
}

TEST_F(RifleBulletTest, ABulletIntoABuildingDamagesIt) {
    AddBuilding(20, 20, 20, 300, 300);
    LoadWithBuildings();
    CBuildingObject* building = map->GetFirstMapObject();
    ASSERT_EQ(building->GetDurability(), 50);
    CRifleBullet& rifle = MakePool(2, 4.0f, 1000.0f);
    ASSERT_TRUE(FireFrom(CVector3(300, 5, 280), CVector3(0, 0, 1)));
    ASSERT_TRUE(FireFrom(CVector3(300, 5, 281), CVector3(0, 0, 1)));
    rifle.Update();  // both in the building's sector, 10 and 11 units short of its face
    EXPECT_TRUE(rifle.HitTestMap(map.get()));
    EXPECT_EQ(building->GetDurability(), 20) << "one hit per pool call: the second bullet tests the ground only";
    EXPECT_EQ(rifle.GetEntry(0)->State, kProjectileFree);
    EXPECT_EQ(rifle.GetEntry(1)->State, kProjectileFlying);
    EXPECT_TRUE(rifle.HitTestMap(map.get()));
    EXPECT_EQ(building->GetDurability(), 0);
}

// Faces that name vertices the collision data does not have are skipped, not read.
TEST_F(RifleBulletTest, CollisionFacesNamingMissingVerticesAreSkipped) {
    AddBuilding(20, 20, 20, 300, 300);
    LoadWithBuildings();
    CBuildingObject* building = map->GetFirstMapObject();
    CMesh* mesh = building->GetModel()->GetCollisionFrame()->GetMesh();
    std::vector<CVector3> vertices(mesh->GetCollisionVertices(), mesh->GetCollisionVertices() + 8);
    std::vector<uint16_t> faces(mesh->GetCollisionFaces(), mesh->GetCollisionFaces() + 3 * mesh->GetCollisionFaceCount());
    for (uint16_t& index : faces) index = uint16_t(index + 8);
    mesh->SetCollision(vertices, faces);
    CRifleBullet& rifle = MakePool(1, 4.0f, 1000.0f, false);
    ASSERT_TRUE(FireFrom(CVector3(300, 5, 280), CVector3(0, 0, 1)));
    rifle.Update();
    EXPECT_FALSE(rifle.HitTestMap(map.get()));
    EXPECT_EQ(building->GetDurability(), 50);
}

TEST_F(RifleBulletTest, GroundHitsSoundByTheGroundKind) {
    LoadMap();
    struct Case {
        uint32_t kind;
        float x;
        int sounds;
    };
    for (const Case& c : {Case{0, 100, 1}, Case{4, 100, 1}, Case{7, 100, 1}, Case{5, 100, 0}, Case{6, 100, 0},
                          Case{8, 100, 0}, Case{0, -20, 0}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " at x " << c.x);
        if (c.x >= 0) SetGroundKind(c.x, 100, c.kind);
        CRifleBullet& rifle = MakePool(1, 1.0f, 1000.0f);
        ASSERT_TRUE(FireFrom(CVector3(c.x, 0.5f, 100), CVector3(0, -1, 0)));
        rifle.Update();
        EXPECT_TRUE(rifle.HitTestMap(map.get()));
        EXPECT_EQ(rifle.GetActiveCount(), 0);
        EXPECT_EQ(Playing(), c.sounds + 1) << "the ground sound, and the whiz of a bullet that did not whiz";
        pool.reset();
        Silence();
    }
}

// Fired at the listener from 20 units at 3 a frame: the first check only records the distance,
// the bullet whizzes once when it comes within sqrt(70), and the pool then cools down.
TEST_F(RifleBulletTest, ABulletWhizzesOncePastTheListener) {
    CRifleBullet& rifle = MakePool(2, 3.0f, 1000.0f);
    const CVector3 listener(100, 50, 100);
    ASSERT_TRUE(FireFrom(CVector3(100, 50, 120), CVector3(0, 0, -1)));
    std::vector<int> whizzes;
    for (int frame = 0; frame < 8; ++frame) {
        rifle.Update();
        rifle.NearMissSound(listener);
        whizzes.push_back(Playing());
    }
    EXPECT_EQ(whizzes, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1})) << "17, 14, 11, then 8 units away";
    EXPECT_EQ(rifle.GetEntry(0)->WhizDone, 1);
    EXPECT_EQ(rifle.GetWhizIndex(), 1);
    EXPECT_EQ(rifle.GetWhizCooldown(), 5);
    ASSERT_TRUE(FireFrom(CVector3(100, 50, 110), CVector3(0, 0, -1)));
    for (int frame = 0; frame < 3; ++frame) {
        rifle.Update();
        rifle.NearMissSound(listener);
    }
    EXPECT_EQ(Playing(), 1) << "a second bullet passing during the cooldown is marked done in silence";
    EXPECT_EQ(rifle.GetEntry(1)->WhizDone, 1);
    for (int frame = 0; frame < 30; ++frame) rifle.NearMissSound(listener);
    EXPECT_EQ(rifle.GetWhizCooldown(), -1);
}

}  // namespace
