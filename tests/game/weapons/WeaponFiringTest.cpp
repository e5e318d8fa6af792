// The guns' fire step as timelines of frames: cadence, single presses, the empty click, what
// a full pool does to the shot, the ejection port and the aim point.
#include <gtest/gtest.h>

#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/data/ByteCodec.h"
#include "game/units/PowerLoader.h"
#include "game/weapons/WeaponGun.h"
#include "tests/game/weapons/WeaponTestSupport.h"

using namespace weapon_test;

namespace {

// The firing tests drive a gun frame by frame with Play, whose predicate says on which frames the
// trigger is held, and compare the returned timeline with expected frame numbers. Frames count
// from 1 in each Play call, while the gun carries its state over from one call to the next. The
// doubles for projectiles, cases and flash record what the gun asked of them, so a spent round can
// be told from a launched projectile. Gun() overwrites the fixture's three pointers, so they name
// the doubles of the latest gun and must be read before another is built.
class GunTest : public WeaponFolder {
protected:
    // A gun of the sample list with the interval and magazine, a recording pool (room
    // projectiles; -1 none), cases and flash, resting (its counter at the interval).
    CWeaponGun* Gun(int32_t type, int32_t interval, uint32_t magazine, int32_t room = 1000, bool left = false) {
        auto* gun = static_cast<CWeaponGun*>(Make(type, 0, left));
        EXPECT_NE(gun, nullptr);
        gun->GetData().FireInterval = interval;
        gun->SetAmmo(magazine);
        // Room 0 still makes a pool, one that refuses every shot; a negative room leaves the gun
        // without any. The grenade launcher, for one, waits on the first and fires on the second.
        pool = room >= 0 ? new FakePool(room) : nullptr;
        gun->SetBulletPool(pool);
        thrown = new FakeCases;
        gun->SetCartridgePool(thrown);
        flash = new FakeFlash;
        gun->SetMuzzleFlash(flash);
        // Without these updates a held trigger would first fire on frame interval + 1 instead of
        // frame 1. The loop follows the interval set above, so an interval of 0 needs no rest.
        for (int i = 0; i < interval; ++i) gun->Update();
        return gun;
    }

    // Null after a gun built with a negative room.
    FakePool* pool = nullptr;
    FakeCases* thrown = nullptr;
    FakeFlash* flash = nullptr;
};

// A shot on frame n allows the next on frame n + interval at the earliest. With interval 10 held
// through frame 25, that gives 1, 11 and 21, and 31 comes too late. A press during the cool-down
// is not stored: held from 5 onwards it fires on 11, but held from 5 to 8 it gives nothing.
TEST_F(GunTest, CadenceTimelines) {
    const struct {
        const char* name;
        int32_t interval;
        uint32_t magazine;
        int frames;
        std::function<bool(int)> held;
        std::vector<int> shots;
    } cases[] = {
        {"interval 10 held 25 frames", 10, 30, 30, Between(1, 25), {1, 11, 21}},
        {"interval 6 held 60 frames", 6, 30, 60, Between(1, 60), {1, 7, 13, 19, 25, 31, 37, 43, 49, 55}},
        {"a one-frame press", 10, 30, 30, Between(1, 1), {1}},
        {"a press during the cool-down fires when it ends", 10, 30, 20, [](int f) { return f == 1 || f >= 5; }, {1, 11}},
        {"a press released before the cool-down ends is lost", 10, 30, 20, [](int f) { return f == 1 || (f >= 5 && f <= 8); }, {1}},
        {"interval 0 fires every frame until empty", 0, 3, 6, Between(1, 6), {1, 2, 3}},
        {"interval 1 fires every frame", 1, 30, 3, Between(1, 3), {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWeaponGun* gun = Gun(kWeaponAssaultRifle, c.interval, c.magazine);
        const Timeline run = Play(gun, c.frames, c.held);
        EXPECT_EQ(run.shots, c.shots);
        // Each shot costs one round: shots on 1, 11 and 21 leave 27 of 30. In the interval 0 case
        // the magazine of 3 ends the firing, though the trigger stays held through frame 6.
        EXPECT_EQ(gun->GetAmmo(), c.magazine - uint32_t(c.shots.size()));
        EXPECT_EQ(pool->fired, int32_t(c.shots.size()));
        EXPECT_EQ(thrown->ports.size(), c.shots.size());
        EXPECT_EQ(flash->starts.size(), c.shots.size());
        for (const FakePool::Call& call : pool->calls) {
            EXPECT_EQ(call.muzzle, gun->GetFrame(0));
            EXPECT_EQ(call.target, nullptr);
        }
    }
}

TEST_F(GunTest, FiringLastsUntilTheCoolDownEnds) {
    CWeaponGun* gun = Gun(kWeaponAssaultRifle, 10, 30);
    Play(gun, 1, Between(1, 1));
    // Between(0, 0) holds the trigger on no frame, because each call starts again at frame 1. The
    // shot's own frame and these nine released ones make ten updates, a full interval, after which
    // the gun is at rest with its counter at 10.
    for (int f = 2; f <= 10; ++f) {
        EXPECT_TRUE(gun->IsFiring()) << f;
        Play(gun, 1, Between(0, 0));
    }
    EXPECT_FALSE(gun->IsFiring());
    EXPECT_EQ(gun->GetShotCounter(), 10);
}

// Made without Gun(), so the gun has had no resting updates. Frames 1 to 10 bring its counter up
// to the interval and the held trigger fires on 11. A second shot could come on 21 at the
// earliest, past the 15 frames played.
TEST_F(GunTest, ANewGunFiresAnIntervalAfterItsCreation) {
    auto* gun = static_cast<CWeaponGun*>(Make(kWeaponAssaultRifle));
    gun->GetData().FireInterval = 10;
    gun->SetBulletPool(new FakePool);
    EXPECT_EQ(Play(gun, 15, Between(1, 15)).shots, std::vector<int>{11});
}

TEST_F(GunTest, AnEmptyGunClicksOncePerPress) {
    CWeaponGun* gun = Gun(kWeaponAssaultRifle, 5, 1);
    const Timeline run = Play(gun, 12, [](int f) { return f == 1 || (f >= 7 && f <= 9) || f == 12; });
    EXPECT_EQ(run.shots, std::vector<int>{1});
    // One entry for each held frame: 1, 7, 8, 9 and 12. The pull on 7 finds the magazine empty and
    // reports false; 8 and 9 belong to the same press and report true. The release on 10 and 11
    // makes 12 a new press, so it reports false again.
    EXPECT_EQ(run.pulls, (std::vector<bool>{true, false, true, true, false}));
    EXPECT_FALSE(gun->IsFiring());
    EXPECT_EQ(gun->GetAmmo(), 0u);
}

TEST_F(GunTest, WhatAFullPoolDoesToTheShot) {
    const struct {
        const char* name;
        int32_t type;
        int32_t room;  // -1: no pool
        // True when the shot counts in the timeline, throws a case and starts the flash, even if
        // no projectile leaves.
        bool spent;
    } cases[] = {
        {"assault rifle: spent without a projectile", kWeaponAssaultRifle, 0, true},
        {"submachine gun: spent", kWeaponSubMachineGun, 0, true},
        {"sniper rifle: lost", kWeaponSniperRifle, 0, false},
        {"hand cannon: lost", kWeaponHandCannon, 0, false},
        {"grenade launcher: waits", kWeaponGrenadeLauncher, 0, false},
        {"assault rifle without a pool fires", kWeaponAssaultRifle, -1, true},
        {"grenade launcher without a pool fires", kWeaponGrenadeLauncher, -1, true},
        {"sniper rifle without a pool never fires", kWeaponSniperRifle, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWeaponGun* gun = Gun(c.type, 10, 5, c.room);
        // The gun is rested, so it can act on frame 1. The two released frames would reveal a late
        // shot from a gun that kept waiting.
        const Timeline run = Play(gun, 3, Between(1, 1));
        EXPECT_EQ(run.shots.size(), c.spent ? 1u : 0u);
        EXPECT_EQ(thrown->ports.size(), c.spent ? 1u : 0u);
        EXPECT_EQ(flash->starts.size(), c.spent ? 1u : 0u);
        if (pool) { EXPECT_EQ(pool->fired, 0); }
    }
}

TEST_F(GunTest, TheSniperRifleMayFireAgainAfterALostShot) {
    CWeaponGun* gun = Gun(kWeaponSniperRifle, 10, 5, 0);
    // Ten frames cover a whole interval, so the gun is ready again here whether or not a lost shot
    // begins a cool-down. The timeline of a gun without a muzzle frame shows that it begins none.
    Play(gun, 10, Between(1, 1));
    EXPECT_FALSE(gun->IsFiring());
    pool->room = 1;
    EXPECT_EQ(Play(gun, 1, Between(1, 1)).shots, std::vector<int>{1});
}

TEST_F(GunTest, TheGrenadeLauncherWaitsForItsPoolUntilReleased) {
    CWeaponGun* gun = Gun(kWeaponGrenadeLauncher, 10, 5, 0);
    Timeline run = Play(gun, 6, [this](int f) {
        // Room appears while the predicate is asked about frame 4, before the gun takes that
        // frame's step, so the shot falls on 4 and not on 5.
        if (f == 4) pool->room = 1;  // the grenade in flight has landed
        return true;
    });
    EXPECT_EQ(run.shots, std::vector<int>{4});
    // Three refusals on frames 1 to 3 and the accepted request on 4. The cool-down of 10 then
    // keeps the gun from asking again on frames 5 and 6.
    EXPECT_EQ(pool->calls.size(), 4u);

    gun = Gun(kWeaponGrenadeLauncher, 10, 5, 0);
    run = Play(gun, 3, Between(1, 2));
    EXPECT_TRUE(run.shots.empty());
    EXPECT_FALSE(gun->IsFiring()) << "releasing cancels the waiting shot";
    // This is the second gun's pool, since Gun() has replaced the pointer.
    pool->room = 1;
    EXPECT_EQ(Play(gun, 1, Between(1, 1)).shots, std::vector<int>{1}) << "the next pull fires at once";

    // The contrast to the cancelled grenade: the rifle's shot has left, so releasing on frame 2
    // does not end its firing state.
    CWeaponGun* rifle = Gun(kWeaponAssaultRifle, 10, 5);
    Play(rifle, 2, Between(1, 1));
    EXPECT_TRUE(rifle->IsFiring()) << "other guns keep firing through the cool-down";
}

TEST_F(GunTest, CasesLeaveByTheSlotsPort) {
    CByteWriter noRight;
    noRight.I32(1);
    // Ten frame positions, where -1 means the gun has no such frame. The first is the muzzle, the
    // ninth the left port and the tenth the right port, so this file keeps the muzzle and the left
    // port only.
    for (int32_t position : {3, -1, -1, -1, -1, -1, -1, -1, 4, -1}) noRight.I32(position);
    folder.Write("Data/Weapon/NoRight.PRM", noRight.Data());
    const struct {
        const char* name;
        int32_t type;
        bool left, withRightPort;
        const char* port;
    } cases[] = {
        {"right hand: right port", kWeaponAssaultRifle, false, true, "EjectR"},
        {"left hand: left port", kWeaponAssaultRifle, true, true, "EjectL"},
        {"right hand without a right port: left port", kWeaponAssaultRifle, false, false, "EjectL"},
        {"two hands, given the left model: right port", kWeaponSniperRifle, true, true, "EjectR"},
        {"right shoulder: right port", kWeaponShoulderCannon, false, true, "EjectR"},
        {"left shoulder: left port", kWeaponShoulderGrenade, true, true, "EjectL"},
        {"right shoulder without a right port: left port", kWeaponShoulderCannon, false, false, "EjectL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWeaponGun* gun = Gun(c.type, 5, 5, 1000, c.left);
        // Replaces the frame positions before the first shot, because the port is chosen when the
        // case is thrown.
        if (!c.withRightPort) { ASSERT_TRUE(gun->LoadFrameInfo("Data\\Weapon\\NoRight.PRM")); }
        Play(gun, 1, Between(1, 1));
        ASSERT_EQ(thrown->ports.size(), 1u);
        EXPECT_STREQ(thrown->ports[0]->GetName(), c.port);
    }
}

// A gun whose frame file names no muzzle launches no projectile: its pool refuses the shot as a
// full pool does, and each gun does what it does then (the rifle's round is spent anyway). No
// flash starts: it would have no muzzle to follow and would stand where its model last stood.
TEST_F(GunTest, WithoutAMuzzleFrameThePoolRefusesEveryShot) {
    CByteWriter noMuzzle;
    noMuzzle.I32(1);
    // Here the first position, the muzzle, is absent while both ports remain, so a spent round can
    // still throw its case.
    for (int32_t position : {-1, -1, -1, -1, -1, -1, -1, -1, 4, 5}) noMuzzle.I32(position);
    folder.Write("Data/Weapon/NoMuzzle.PRM", noMuzzle.Data());
    const struct {
        const char* name;
        int32_t type;
        std::vector<int> shots;
        size_t asked;  // how often the pool was asked
    } cases[] = {
        {"assault rifle: the round is spent anyway", kWeaponAssaultRifle, {1, 6, 11, 16}, 4},
        {"sniper rifle: the shot is lost", kWeaponSniperRifle, {}, 20},
        {"grenade launcher: the shot waits", kWeaponGrenadeLauncher, {}, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWeaponGun* gun = Gun(c.type, 5, 5);
        ASSERT_TRUE(gun->LoadFrameInfo("Data\\Weapon\\NoMuzzle.PRM"));
        const Timeline run = Play(gun, 20, Between(1, 20));
        EXPECT_EQ(run.shots, c.shots);
        // The rifle starts a cool-down with each spent round, so 20 frames at interval 5 ask 4
        // times. A refusal starts none for the other two guns, which therefore ask on every held
        // frame.
        EXPECT_EQ(pool->calls.size(), c.asked);
        EXPECT_EQ(pool->fired, 0);
        EXPECT_EQ(thrown->ports.size(), c.shots.size());
        EXPECT_TRUE(flash->starts.empty());
        EXPECT_EQ(gun->GetAimPoint()->x, 0.0f);
        EXPECT_TRUE(gun->CheckLineOfFire());
    }
}

TEST_F(GunTest, TheAimPointLiesSevenTenthsOfTheRangeAlongTheMuzzle) {
    CWeaponGun* gun = Gun(kWeaponAssaultRifle, 5, 5);
    gun->GetData().Range = 100.0f;
    // The model's world matrices must be current before Update derives the aim point from the
    // muzzle.
    gun->GetModel()->UpdateAnimation();
    gun->Update();
    const CMatrix& m = gun->GetFrame(0)->GetWorldMatrix();
    const CVector3* aim = gun->GetAimPoint();
    // Row 4 of the matrix is the muzzle's position and row 3 its direction; 70 is 0.7 of the range
    // of 100.
    EXPECT_FLOAT_EQ(aim->x, m.Get(4, 1) + m.Get(3, 1) * 70.0f);
    EXPECT_FLOAT_EQ(aim->y, m.Get(4, 2) + m.Get(3, 2) * 70.0f);
    EXPECT_FLOAT_EQ(aim->z, m.Get(4, 3) + m.Get(3, 3) * 70.0f);
    // Keeps the comparisons above from passing on a matrix and an aim point that are both all
    // zero.
    EXPECT_NE(aim->z, 0.0f);
}

// A unit of the test's squad whose model the test places.
class Mate : public CPowerLoader {
public:
    void SetModelForTest(CModel* model) { Model = model; }
};

TEST_F(GunTest, SquadMatesOnTheLineOfFireBlockIt) {
    const struct {
        const char* name;
        float along;  // where the mate stands on the line, in ranges from the muzzle
        bool sameSquad;
        bool clear;
    } cases[] = {
        {"a mate at the end of the range", 1.0f, true, false},
        {"a mate at the muzzle", 0.0f, true, false},
        {"a mate halfway", 0.5f, true, false},
        {"a mate beyond the range", 1.5f, true, true},
        {"a unit of another squad at the end", 1.0f, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWeaponGun* gun = Gun(kWeaponAssaultRifle, 5, 5);
        gun->GetData().Range = 50.0f;
        gun->GetModel()->UpdateAnimation();
        const CMatrix& m = gun->GetFrame(0)->GetWorldMatrix();
        CSquad squad(nullptr, 0, 0, "Fox");
        CSquad other(nullptr, 0, 1, "Hound");
        Mate owner, mate;
        // Membership is linked both ways: the unit knows its squad and member, and the member
        // knows its unit. The owner takes member 0 and the mate member 1, so the owner is not
        // mistaken for the unit in the way.
        owner.SetSquad(&squad, squad.GetMember(0), 0);
        squad.GetMember(0)->SetUnit(&owner);
        CSquad& mates = c.sameSquad ? squad : other;
        mate.SetSquad(&mates, mates.GetMember(1), 0);
        mates.GetMember(1)->SetUnit(&mate);
        mate.SetModelForTest(FirstWeaponModel());
        const float d = 50.0f * c.along;
        // The mate stands d along the muzzle's direction, with its origin 0.1 below the line. With
        // a range of 50, halfway is 25, the end is 50, and 1.5 ranges is 75, where it no longer
        // blocks.
        const CVector3 at(m.Get(4, 1) + m.Get(3, 1) * d, m.Get(4, 2) + m.Get(3, 2) * d - 0.1f,
                          m.Get(4, 3) + m.Get(3, 3) * d);
        mate.GetModel()->SetPosition(&at);
        // Brings the model's matrices up to the position just set, before the line is checked.
        mate.GetModel()->UpdateAnimation();
        gun->SetOwner(&owner);
        EXPECT_EQ(gun->CheckLineOfFire(), c.clear);
        // The owner lives for one turn of the loop only, so the gun must not keep pointing to it.
        // The mate still stands in place, which shows that squad mates are found through the
        // owner.
        gun->SetOwner(nullptr);
        EXPECT_TRUE(gun->CheckLineOfFire()) << "no owner, no squad";
    }
}

}  // namespace
