// The machine guns: muzzles firing in turn, guns without muzzle frames, the shoulder gun's
// barrel, the three sound phases of a burst and what running dry or stowing does to it.
#include <gtest/gtest.h>

#include <initializer_list>

#include "game/data/ByteCodec.h"
#include "game/data/EffectData.h"
#include "game/weapons/EffectMgr.h"
#include "game/weapons/WeaponMachinegun.h"
#include "tests/game/weapons/guns/GunFixture.h"

using namespace gun_test;

namespace {

// Each test arms a gun through the fixture, plays a trigger script into it frame by frame and
// compares what comes back: the frames of the shots, the calls the fake pool received, flash
// starts and stops, sound phases and barrel angle. WriteFrameInfo and Load go together, the first
// putting a muzzle list in the temporary folder and the second giving it to a gun and setting the
// muzzle count. State carries over from one Play to the next on the same gun, while the frame
// numbers start again at 1, so the tests can release, refill and pull again.
class MachinegunTest : public GunFixture {
protected:
    // A frame-information file in the weapon folder naming the model frames as frames 0 on.
    void WriteFrameInfo(const std::string& name, std::initializer_list<int32_t> muzzles) {
        CByteWriter out;
        out.I32(1);
        auto it = muzzles.begin();
        // Slots past the end of the list are padded with -1, which names no frame: {3, 4, 5, 2}
        // fills slots 0 to 3 and an empty list leaves the gun without a muzzle.
        for (int i = 0; i < kWeaponFrames; ++i) out.I32(it != muzzles.end() ? *it++ : -1);
        out.I32(-1);
        out.I32(-1);
        folder.Write("Data/Weapon/" + name, out.Data());
    }
    // Loads the file and counts its muzzles as the weapon manager does.
    static void Load(CWeapon* gun, const std::string& name) {
        ASSERT_TRUE(gun->LoadFrameInfo(("Data\\Weapon\\" + name).c_str()));
        int32_t muzzles = 0;
        // This counts the slots that hold a frame, not the highest slot in use: {3, -1, 5} gives 2
        // although its last muzzle sits in slot 2.
        for (int i = 0; i < kWeaponFrames; ++i) muzzles += gun->GetFrame(i) ? 1 : 0;
        gun->SetMuzzleCount(muzzles);
    }
};

// The positions are float results, so each component is compared within a small tolerance instead
// of exactly.
void ExpectAt(const CVector3& at, const CVector3& expected) {
    EXPECT_NEAR(at.x, expected.x, 1e-5f);
    EXPECT_NEAR(at.y, expected.y, 1e-5f);
    EXPECT_NEAR(at.z, expected.z, 1e-5f);
}

TEST_F(MachinegunTest, TheBodyGunFiresItsMuzzlesInTurn) {
    // Muzzles on the model's Muzzle, EjectL, EjectR and Barrel frames.
    WriteFrameInfo("Body4.PRM", {3, 4, 5, 2});
    // The gun waits 4 frames between shots and holds 10 rounds.
    auto* gun = Armed<CWeaponBodyMachinegun>(kWeaponBodyMachineGun, 4, 10);
    Load(gun, "Body4.PRM");
    FakeFlash* flashes[4];
    for (int i = 0; i < 4; ++i) gun->SetMuzzleFlash(i, flashes[i] = new FakeFlash);

    const Timeline run = Play(gun, 40, Between(1, 40));
    // The tenth shot falls on frame 1 + 9 * 4 = 37, so the gun is dry for the last three of the 40
    // frames while the trigger is still held.
    EXPECT_EQ(run.shots, (std::vector<int>{1, 5, 9, 13, 17, 21, 25, 29, 33, 37}));
    EXPECT_EQ(gun->GetAmmo(), 0u);
    // The order follows the slots of Body4.PRM, not the order of the frames in the model, so the
    // barrel's position comes last.
    const CVector3 turn[4] = {FromMount(0, 0, 0.7f), FromMount(-0.1f, 0.1f, 0.1f),
                              FromMount(0.1f, 0.1f, 0.1f), FromMount(0, 0, 0.4f)};
    ASSERT_EQ(pool->positions.size(), 10u);
    for (size_t i = 0; i < pool->positions.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectAt(pool->positions[i], turn[i % 4]);
        EXPECT_EQ(pool->calls[i].target, &enemy) << "shots go at the owner's target";
    }
    // Muzzles 0 and 1 fired three times and 2 and 3 twice, yet each flash has a single start, on
    // its own frame. Running dry has not stopped them, because the trigger is still down.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(flashes[i]->starts, std::vector<CFrame*>{gun->GetFrame(i)}) << "lit once, at the burst's first shot";
        EXPECT_EQ(flashes[i]->stops, 0);
    }
    EXPECT_EQ(thrown->ports.size(), 1u) << "one case a burst";

    // One frame with the trigger up ends the burst; without it the next pull would continue the
    // old one and light nothing.
    Play(gun, 1, Between(0, 0));
    for (FakeFlash* flash : flashes) EXPECT_EQ(flash->stops, 1) << "release puts every flash out";
    gun->SetAmmo(2);
    EXPECT_EQ(Play(gun, 5, Between(1, 5)).shots, (std::vector<int>{1, 5}));
    // The turn survives the release and the refill. Ten shots ended on muzzle 1 (index 9 % 4), so
    // the new burst goes on with muzzles 2 and 3 instead of starting at 0.
    ExpectAt(pool->positions[10], turn[2]);
    ExpectAt(pool->positions[11], turn[3]);
    for (FakeFlash* flash : flashes) EXPECT_EQ(flash->starts.size(), 2u) << "a new burst lights them again";
}

TEST_F(MachinegunTest, TheManagerGivesEveryMuzzleOfTheBodyGunItsFlash) {
    // The sample list is kept as UTF-8 but is handed to the loader in CP932, so it is converted
    // before it is written. The relative paths that follow refer to the temporary folder.
    const std::string text =
        CTempFolder::Read(std::filesystem::path(GM_SAMPLE_DATA_DIR) / "lists" / "エフェクトリスト.txt");
    folder.Write("Data/Effect/list.txt", platform::Utf8ToCp932(text));
    CEffectData list;
    ASSERT_TRUE(list.Load("Data\\Effect\\list.txt"));
    ASSERT_TRUE(list.Save(platform::Utf8ToCp932("Data\\Effect\\エフェクトリスト.dat").c_str()));
    EffectMgr effects(nullptr, ".");
    WeaponMgrLinks links;
    links.models = &models;
    links.effects = &effects;
    links.baseDirectory = ".";
    // This manager is separate from the fixture's and is linked to a real effect manager, so the
    // flashes come from CreateWeapon and not from SetMuzzleFlash calls in the test.
    WeaponMgr withFlashes(links);
    const struct {
        int32_t type;
        std::vector<bool> flashes;  // on frames 0, 1 and 2; the sample models have two muzzles
    } cases[] = {{kWeaponBodyMachineGun, {true, true, false}}, {kWeaponShoulderMachineGun, {true, false, false}}};
    for (const auto& c : cases) {
        WeaponSetup setup{0, c.type, 0, 0, 1.0f};
        auto* gun = dynamic_cast<CWeaponMachinegun*>(withFlashes.CreateWeapon(setup));
        ASSERT_NE(gun, nullptr);
        // Slot 2 has no muzzle and must stay without a flash. The shoulder gun gets one on slot 0
        // alone, although its model also has a second muzzle.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(gun->GetMuzzleFlash(i) != nullptr, c.flashes[size_t(i)]) << c.type << " " << i;
    }
}

TEST_F(MachinegunTest, GunsWithoutMuzzleFramesFireNothing) {
    WriteFrameInfo("None.PRM", {});
    WriteFrameInfo("Gap.PRM", {3, -1, 5});
    const struct {
        const char* name;
        int32_t type;
        const char* file;
        bool fires;
    } cases[] = {
        {"body gun", kWeaponBodyMachineGun, "None.PRM", false},
        {"shoulder gun", kWeaponShoulderMachineGun, "None.PRM", false},
        {"body gun with a gap among its muzzles", kWeaponBodyMachineGun, "Gap.PRM", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* gun = Armed<CWeaponMachinegun>(c.type, 4, 10);
        Load(gun, c.file);
        // The trigger is down for all 30 frames, so an empty list of shots cannot come from a
        // missing pull.
        const Timeline run = Play(gun, 30, [](int f) { return f <= 30; });
        EXPECT_EQ(run.shots.empty(), !c.fires);
        EXPECT_EQ(pool->fired, int32_t(run.shots.size()));
        // With Gap.PRM the turn passes the empty slot 1, and that slot must not reach the pool as
        // a null muzzle.
        for (const FakePool::Call& call : pool->calls) EXPECT_NE(call.muzzle, nullptr);
        if (c.type == kWeaponBodyMachineGun) {
            auto* body = static_cast<CWeaponBodyMachinegun*>(gun);
            EXPECT_GE(body->GetMuzzleIndex(), 0);
            // The bound includes the count itself: with Gap.PRM the count is 2 and index 2 is the
            // slot of its last muzzle. With None.PRM the count is 0, so the index has to stay at
            // 0.
            EXPECT_LE(body->GetMuzzleIndex(), gun->GetMuzzleCount());
        }
    }
}

TEST_F(MachinegunTest, TheShoulderBarrelSpinsWhileFiringAndRunsDownInFiftyFrames) {
    for (bool left : {false, true}) {
        SCOPED_TRACE(left ? "left shoulder" : "right shoulder");
        auto* gun = Armed<CWeaponShoulderMachinegun>(kWeaponShoulderMachineGun, 4, 10, 1000, left);
        CFrame* barrel = gun->GetBarrelFrame();
        ASSERT_NE(barrel, nullptr);
        EXPECT_EQ(barrel->GetId(), 857);
        const int32_t sign = left ? -1 : 1;
        // The test keeps its own running angle beside the gun's. Both start at 0 on a newly armed
        // gun, and the left gun's turns the other way.
        int32_t angle = 0;
        // Held for frames 1 to 3; firing lasts through frame 4, the end of the shot's wait.
        for (int f = 1; f <= 60; ++f) {
            SCOPED_TRACE(f);
            // Each call plays a single frame, numbered 1, so Between(1, 1) holds the trigger for
            // it and the empty range Between(1, 0) leaves it up.
            Play(gun, 1, Between(1, f <= 3 ? 1 : 0));
            // The speed drops by 100 a frame once firing ends: 4900 on frame 5, 100 on frame 53
            // and 0 from frame 54 on.
            const int32_t speed = f <= 4 ? 5000 : (f <= 54 ? 5000 - 100 * (f - 4) : 0);
            ASSERT_EQ(gun->GetBarrelSpeed(), sign * speed);
            angle += sign * speed;
            // The wrap is by 65535, not 65536. On the right the sum reaches 68400 on frame 15 and
            // becomes 2865; on the left the first frame gives -5000, which becomes 60535.
            if (angle > 65535) angle -= 65535;
            if (angle < 0) angle += 65535;
            ASSERT_EQ(gun->GetBarrelAngle(), angle);
        }
        // The barrel is turned by its angle about its own axis and stays where it sits.
        CMatrix turn;
        turn.RotationY(angle);
        const CMatrix& local = barrel->GetLocalMatrix();
        // Rows 1 to 3 hold the rotation and row 4 the position, so the two are checked apart.
        for (int row = 1; row <= 3; ++row)
            for (int col = 1; col <= 3; ++col) EXPECT_FLOAT_EQ(local.Get(row, col), turn.Get(row, col));
        ExpectAt(CVector3(local.Get(4, 1), local.Get(4, 2), local.Get(4, 3)), CVector3(0, 0, 0.4f));
    }
}

TEST_F(MachinegunTest, ABurstSoundsInThreePhases) {
    // In each case the list of phases is one longer than the frames held, so its last entry, 0,
    // belongs to the release.
    const struct {
        const char* name;
        bool startSound;
        int stopStartAfter;  // the start sound ends after this frame; 0 never
        int held;            // frames the trigger is held before its release
        std::vector<int32_t> phases;
        bool looped;
    } cases[] = {
        {"the loop follows the start sound", true, 1, 3, {1, 2, 2, 0}, true},
        {"released while the start sound plays", true, 0, 3, {1, 1, 1, 0}, false},
        {"no start sound: the loop at once", false, 0, 2, {2, 2, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* gun = Armed<CWeaponShoulderMachinegun>(kWeaponShoulderMachineGun, 4, 10);
        CSoundEffect* start = c.startSound ? Tone() : nullptr;
        CSoundEffect* loop = Tone();
        CSoundEffect* end = Tone();
        gun->SetSounds(start, loop, end, nullptr);
        std::vector<int32_t> phases;
        for (int f = 1; f <= int(c.phases.size()); ++f) {
            Play(gun, 1, Between(1, f <= c.held ? 1 : 0));
            phases.push_back(gun->GetSoundPhase());
            // Stopping the tone stands in for its natural end. The phase of this frame is already
            // recorded, so the change to 2 shows on the next one.
            if (f == c.stopStartAfter) start->Stop(gun->GetStartChannel());
            if (f <= c.held) { EXPECT_EQ(loop->IsPlaying(gun->GetLoopChannel()), gun->GetSoundPhase() == 2) << f; }
        }
        EXPECT_EQ(phases, c.phases);
        // The loop channel stays negative if the loop was not started, and keeps its number after
        // the loop is stopped. That tells a burst that looped from one released during its start
        // sound.
        EXPECT_EQ(gun->GetLoopChannel() >= 0, c.looped);
        EXPECT_FALSE(loop->IsPlaying(gun->GetLoopChannel())) << "the release stops the loop";
        EXPECT_GE(gun->GetEndChannel(), 0);
        EXPECT_TRUE(end->IsPlaying(gun->GetEndChannel())) << "and plays the end sound";
        EXPECT_FALSE(gun->IsBursting());
    }
}

TEST_F(MachinegunTest, RunningDryAndStowing) {
    const struct {
        const char* name;
        int32_t type;
        // There is one entry for each of the 8 frames. The shoulder gun's last shot is on frame 3;
        // its pull lasts through frame 5, drops on 6, returns for the click on 7 and drops again
        // on 8.
        std::vector<bool> pulls;
        bool burstAfter;
        bool burstAfterStowing;
    } cases[] = {
        {"the body gun keeps its burst", kWeaponBodyMachineGun, {true, true, true, true, true, true, true, true}, true,
         true},
        // Out of rounds the shoulder gun releases itself; the next pull is a new one that clicks.
        {"the shoulder gun ends its burst itself", kWeaponShoulderMachineGun,
         {true, true, true, true, true, false, true, false}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* gun = Armed<CWeaponMachinegun>(c.type, 2, 2);
        const Timeline run = Play(gun, 8, Between(1, 8));
        EXPECT_EQ(run.shots, (std::vector<int>{1, 3}));
        EXPECT_EQ(run.pulls, c.pulls);
        EXPECT_EQ(gun->IsBursting(), c.burstAfter);

        // A new gun with 5 rounds keeps running dry out of this half. No frame is played between
        // the two burst checks, so a change can come from SetReady alone.
        gun = Armed<CWeaponMachinegun>(c.type, 2, 5);
        Play(gun, 1, Between(1, 1));
        ASSERT_TRUE(gun->IsBursting());
        gun->SetReady(kWeaponStowed);
        EXPECT_EQ(gun->IsBursting(), c.burstAfterStowing);
    }
}

}  // namespace
