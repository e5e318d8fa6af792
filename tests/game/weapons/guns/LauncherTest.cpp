// The launchers and cannons: cadence and what a full pool does to a shot, as timelines; what
// each class aims at; the line of fire of the body weapons.
#include <gtest/gtest.h>

#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/weapons/WeaponLauncher.h"
#include "tests/game/weapons/guns/GunFixture.h"

using namespace gun_test;

namespace {

// Drives launchers and cannons frame by frame through Play and compares what the recording pool,
// cases and flash saw with the expected shots. Armed gives each gun a fresh pool and rests it for
// its full interval, so a first pull can fire in frame 1. The cases set apart the classes that
// keep trying for a shot after release from those that drop it, and those that hand the owner's
// target to the pool from those that do not. The last test puts a squad mate on the muzzle to see
// which classes report a blocked line of fire.
class LauncherTest : public GunFixture {};

// A shot starts the interval, a refusal does not. The shoulder missile held through frames 1 to 5
// with room from frame 3 asks in frames 1, 2 and 3, fires on the third, and then waits out its
// interval of 10, so the pool is asked three times. With interval 30, shots fall in frames 1, 31
// and 61.
TEST_F(LauncherTest, CadenceAndFullPoolTimelines) {
    const struct {
        const char* name;
        int32_t type;
        int32_t interval;
        int32_t room;  // projectiles the pool takes at first; -1 no pool
        // Must stay 0 where room is -1, since the lambda below writes to the pool and there is
        // none.
        int freeAt;    // a projectile comes back before this frame; 0 never
        std::function<bool(int)> held;
        int frames;
        std::vector<int> shots;
        size_t asked;  // shots the pool was asked for
        bool firingAfter;
    } cases[] = {
        {"interval 30, held", kWeaponShoulderMissile, 30, 1000, 0, Between(1, 70), 70, {1, 31, 61}, 3, true},
        {"the tank cannon fires once its pool has a shell", kWeaponTankCannon, 10, 0, 5, Between(1, 6), 6, {5}, 5, true},
        {"the tank cannon keeps trying after release", kWeaponTankCannon, 10, 0, 6, Between(1, 1), 8, {6}, 6, true},
        {"so does the shoulder cannon", kWeaponShoulderCannon, 10, 0, 6, Between(1, 1), 8, {6}, 6, true},
        {"the grenade launcher gives up on release", kWeaponShoulderGrenade, 10, 0, 6, Between(1, 1), 8, {}, 1, false},
        {"a refused missile costs nothing; a held trigger tries again", kWeaponShoulderMissile, 10, 0, 3,
         Between(1, 5), 5, {3}, 3, true},
        {"a refused missile is lost once the trigger is let go", kWeaponBodyMissile, 10, 0, 3, Between(1, 1), 5, {}, 1,
         false},
        {"a rocket launcher without a pool never fires", kWeaponShoulderRocket, 10, -1, 0, Between(1, 5), 5, {}, 0,
         false},
        {"a cannon without a pool fires all the same", kWeaponTankCannon, 10, -1, 0, Between(1, 1), 2, {1}, 0, true},
        {"the shoulder cannon fires through its wait", kWeaponShoulderCannon, 10, 1000, 0, Between(1, 1), 2, {1}, 1,
         true},
        {"released, the grenade launcher stops firing", kWeaponShoulderGrenade, 10, 1000, 0, Between(1, 1), 2, {1}, 1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* gun = Armed<CWeaponGun>(c.type, c.interval, 10, c.room);
        const bool flashes = c.type == kWeaponShoulderCannon || c.type == kWeaponShoulderGrenade;
        auto* flash = new FakeFlash;
        gun->SetMuzzleFlash(flash);
        // Play calls this at the start of a frame, before the pull and the update, so room given
        // back in frame f can be used by a shot in that same frame.
        const Timeline run = Play(gun, c.frames, [&](int f) {
            if (f == c.freeAt) pool->room = 1;
            return c.held(f);
        });
        EXPECT_EQ(run.shots, c.shots);
        EXPECT_EQ(gun->GetAmmo(), 10u - uint32_t(c.shots.size()));
        EXPECT_EQ(pool ? pool->calls.size() : 0u, c.asked);
        // Cases follow rounds spent, not requests to the pool: a refused shot throws none, while
        // the cannon without a pool still throws one.
        EXPECT_EQ(thrown->ports.size(), c.shots.size());
        if (flashes) { EXPECT_EQ(flash->starts.size(), c.shots.size()); }
        EXPECT_EQ(gun->IsFiring(), c.firingAfter);
    }
}

// Having no rounds shows only in the answer to a new pull; the pool is never asked.
TEST_F(LauncherTest, AnEmptyLauncherRefusesEveryNewPull) {
    for (int32_t type : {kWeaponBodyMissile, kWeaponShoulderMissile, kWeaponTankCannon, kWeaponShoulderGrenade}) {
        SCOPED_TRACE(type);
        auto* gun = Armed<CWeaponGun>(type, 5, 0);
        const Timeline run = Play(gun, 6, [](int f) { return f != 4; });
        // Only held frames leave a result, so the five answers belong to frames 1, 2, 3, 5 and 6.
        // The second false is frame 5, the first pull after the release in frame 4.
        EXPECT_EQ(run.pulls, (std::vector<bool>{false, true, true, false, true})) << "held, it answers true";
        EXPECT_TRUE(run.shots.empty());
        EXPECT_TRUE(pool->calls.empty());
    }
}

// The aim mode alone does not tell whether a target is handed over: the tank cannon aims by its
// muzzle and still passes the owner's target to the pool.
TEST_F(LauncherTest, WhatEachClassAimsAt) {
    const struct {
        int32_t type;
        int32_t aimMode;
        bool atTarget;
        float aimAlong;  // share of the range ahead of the muzzle
    } cases[] = {
        {kWeaponBodyMissile, kAimTarget, true, 0.5f},     {kWeaponShoulderMissile, kAimTarget, true, 0.5f},
        {kWeaponShoulderRocket, kAimTarget, true, 0.5f},  {kWeaponTankCannon, kAimMuzzle, true, 0.5f},
        {kWeaponShoulderCannon, kAimMuzzle, false, 0.7f}, {kWeaponShoulderGrenade, kAimMuzzle, false, 0.7f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        owner.SetTarget(&enemy);
        // An interval of 1 lets each of the three one-frame runs below fire, though the trigger is
        // not released between them.
        auto* gun = Armed<CWeaponGun>(c.type, 1, 10);
        gun->GetData().Range = 100.0f;
        EXPECT_EQ(gun->GetAimMode(), c.aimMode);
        Play(gun, 1, Between(1, 1));
        CPowerLoader other;
        owner.SetTarget(&other);
        Play(gun, 1, Between(1, 1));
        // Besides testing a shot without a target, this takes the owner off the local unit before
        // that goes out of scope.
        owner.SetTarget(nullptr);
        Play(gun, 1, Between(1, 1));
        ASSERT_EQ(pool->calls.size(), 3u);
        EXPECT_EQ(pool->calls[0].target, c.atTarget ? &enemy : nullptr) << "the owner's target at each shot";
        EXPECT_EQ(pool->calls[1].target, c.atTarget ? &other : nullptr);
        EXPECT_EQ(pool->calls[2].target, nullptr);
        // Read after the shot without a target. The muzzle sits 0.7 along the model's z axis and
        // the mount at z 20, so half the range of 100 gives z 70.7 and a share of 0.7 gives 90.7.
        const CVector3 aim = FromMount(0, 0, 0.7f + 100.0f * c.aimAlong);
        EXPECT_NEAR(gun->GetAimPoint()->z, aim.z, 1e-4f);
        EXPECT_NEAR(gun->GetAimPoint()->x, aim.x, 1e-4f);
    }
}

// A squad mate whose model the test places.
class Mate : public CPowerLoader {
public:
    // Gives the mate a model, and so a box that can stand in the line of fire, without setting up
    // a whole unit.
    void SetModelForTest(CModel* model) { Model = model; }
};

TEST_F(LauncherTest, TheBodyWeaponsNeverSeeTheirLineOfFireBlocked) {
    CSquad squad(nullptr, 0, 0, "Fox");
    Mate mate;
    // Owner and mate are each tied to the squad in both directions: the unit knows its member, and
    // the member its unit.
    owner.SetSquad(&squad, squad.GetMember(0), 0);
    squad.GetMember(0)->SetUnit(&owner);
    mate.SetSquad(&squad, squad.GetMember(1), 0);
    squad.GetMember(1)->SetUnit(&mate);
    mate.SetModelForTest(FirstWeaponModel());
    const CVector3 muzzle = FromMount(0, -0.1f, 0.6f);  // the mate's box holds the muzzle
    mate.GetModel()->SetPosition(&muzzle);
    mate.GetModel()->UpdateAnimation();
    const struct {
        int32_t type;
        bool clear;
    } cases[] = {{kWeaponBodyMissile, true},      {kWeaponTankCannon, true},      {kWeaponShoulderMissile, false},
                 {kWeaponShoulderRocket, false},  {kWeaponShoulderCannon, false}, {kWeaponShoulderGrenade, false}};
    // The four classes expected to be blocked show that the mate really is in the way; without
    // them, a clear answer from the body weapons would prove nothing.
    for (const auto& c : cases) {
        auto* gun = Armed<CWeaponGun>(c.type, 1, 5);
        EXPECT_EQ(gun->CheckLineOfFire(), c.clear) << c.type;
    }
    // The owner belongs to the fixture and outlives the local squad, so it must let go of it here.
    owner.SetSquad(nullptr, nullptr, 0);
}

}  // namespace
