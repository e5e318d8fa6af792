// The battle camera: modes, numpad keys and their limits, the camera path file written on
// change only, and its playback by camera frame.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/InputBlocks.h"
#include "engine/render/Camera.h"
#include "game/ai/AiMgr.h"
#include "game/battle/BattleCamera.h"
#include "game/battle/ControllerSetup.h"
#include "game/battle/PlayerController.h"
#include "platform/files/GamePath.h"
#include "platform/input/KeyCodes.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/game/battle/BattleTestSupport.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

// Exercises the camera through its two entry points: ProcessInput, which takes keys and records or
// plays back the camera path, and Update, which places the view from the world's units. The
// fixture points the program folder at a temporary one, so the relative path names used here are
// written and read there. Steps feeds the same keyboard block for a number of frames along with
// the overlay flags, which recording reads and playback overwrites. Tests that need a player's
// unit call AddPlayer first; the others run on an empty world.
KeyboardBlock Holding(std::initializer_list<int> keys) {
    KeyboardBlock block{};
    for (int key : keys) block.keys[key] = 0x80;
    return block;
}

// A key event rather than a held key: the first event slot holds the key code with bit 0x8000 set.
// The shadow toggle reacts to this, while the orbit keys are read from the held state that Holding
// fills.
KeyboardBlock Pressing(int key) {
    KeyboardBlock block{};
    block.events[0] = 0x8000u | uint32_t(key);
    return block;
}

class BattleCameraTest : public WorldTest {
protected:
    void SetUp() override {
        // The camera is built on this context, so a failed start must end the test here instead of
        // going on to use it.
        ASSERT_TRUE(gfx_.Initialize(ContextFixture::GameDesc()));
        SetProgramFolder(temp_.Path());
        camera_ = std::make_unique<CBattleCamera>(gfx_.context.get(), nullptr);
        ASSERT_TRUE(camera_->Create());
    }
    // The program folder is global. Without the reset, later tests would resolve their paths into
    // a temporary folder that goes away with this fixture.
    void TearDown() override { SetProgramFolder({}); }

    // A single-play squad whose member 0 is the player, driving unit `player`.
    void AddPlayer() {
        CSquad* squad = AddSquad(kSquadSingle, 0);
        player = AddUnit(squad->GetMember(0), 0);
        ControllerSetup setup;
        setup.Kind = kControllerPlayer;
        setup.Squad = squad;
        setup.Member = squad->GetMember(0);
        setup.Unit = player;
        squad->GetMember(0)->AttachController(world.GetAiMgr()->CreatePlayerController(setup));
        other = AddLooseUnit(1);
        // Comes last, once the player's unit and controller are in place.
        world.SetupMission(nullptr);
    }

    // With the default start mode 0 the camera neither records nor plays back.
    void Steps(int count, const KeyboardBlock& keys, int32_t startMode = 0, bool paused = false) {
        for (int i = 0; i < count; ++i) camera_->ProcessInput(startMode, keys, paused, &world, overlays_);
    }

    std::string FileBytes(const char* name) {
        // Binary mode keeps the byte count exact, with no line-end translation. A file that cannot
        // be opened gives an empty string.
        std::ifstream in(temp_.Path() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    CTempFolder temp_;
    ContextFixture gfx_;
    // Declared after gfx_ and so destroyed before it, while the context the camera was given still
    // exists.
    std::unique_ptr<CBattleCamera> camera_;
    OverlayFlags overlays_;
    FakeUnit* player = nullptr;
    FakeUnit* other = nullptr;
};

TEST_F(BattleCameraTest, StartsInTheCockpitFortyFiveDegreesAboveAndBehind) {
    EXPECT_EQ(camera_->GetMode(), CBattleCamera::kCockpit);
    EXPECT_FLOAT_EQ(camera_->GetDistance(), -20.0f);
    // A full turn is 65536, so 8192 is 45 degrees. The negative distance puts the eye behind the
    // unit.
    EXPECT_EQ(camera_->GetYaw(), 8192);
    EXPECT_EQ(camera_->GetPitch(), 8192);
    EXPECT_FLOAT_EQ(camera_->GetCamera()->GetFar(), 500.0f);
    EXPECT_FLOAT_EQ(camera_->GetCamera()->GetNear(), 1.0f);
}

TEST_F(BattleCameraTest, NumpadKeysTurnAndMoveTheOrbitWithinTheirLimits) {
    struct Case {
        const char* what;
        float distance;
        int32_t yaw, pitch;
        std::initializer_list<int> keys;
        int steps;
        float wantDistance;
        int32_t wantYaw, wantPitch;
    };
    // A step turns by 100 and moves by 0.5. 656 steps make 65600, which wraps to 64, and 50 - 100
    // wraps to 65486. From -0.3 one step inward would reach 0.2, beyond the unit, and is held at
    // -0.1.
    const Case cases[] = {
        {"yaw wraps past a full turn", -20, 0, 0, {DIK_NUMPAD6}, 656, -20, 64, 0},
        {"yaw wraps below zero", -20, 50, 0, {DIK_NUMPAD4}, 1, -20, 65486, 0},
        {"pitch up and down", -20, 0, 100, {DIK_NUMPAD8}, 3, -20, 0, 400},
        {"pitch below zero", -20, 0, 0, {DIK_NUMPAD2}, 1, -20, 0, 65436},
        {"minus is clamped near the unit", -0.3f, 0, 0, {DIK_SUBTRACT}, 1, -0.1f, 0, 0},
        {"plus moves away", -20, 0, 0, {DIK_ADD}, 4, -22, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t mode : {CBattleCamera::kOrbitUnit, CBattleCamera::kOrbitWorld}) {
            camera_->SetCameraMode(mode);
            // The camera is shared by all cases, so each starts by setting its own distance and
            // angles.
            camera_->SetOrbit(c.distance, c.yaw, c.pitch);
            Steps(c.steps, Holding(c.keys));
            EXPECT_FLOAT_EQ(camera_->GetDistance(), c.wantDistance);
            EXPECT_EQ(camera_->GetYaw(), c.wantYaw);
            EXPECT_EQ(camera_->GetPitch(), c.wantPitch);
        }
    }
}

TEST_F(BattleCameraTest, NumpadKeysChangeNothingOutsideTheOrbitModes) {
    // Nothing is reset between the modes, so a change made in one of them would still show in the
    // next.
    for (int32_t mode : {CBattleCamera::kCockpit, CBattleCamera::kFixed, CBattleCamera::kTrack}) {
        camera_->SetCameraMode(mode);
        Steps(5, Holding({DIK_NUMPAD4, DIK_NUMPAD8, DIK_ADD}));
        EXPECT_EQ(camera_->GetYaw(), 8192);
        EXPECT_EQ(camera_->GetPitch(), 8192);
        EXPECT_FLOAT_EQ(camera_->GetDistance(), -20.0f);
    }
}

TEST_F(BattleCameraTest, ACameraThatNeverChangesWritesOneRecordOf32Bytes) {
    AddPlayer();
    camera_->AllocCameraReplay(18000);
    Steps(100, KeyboardBlock{}, CBattleCamera::kRecordCamera);
    EXPECT_EQ(camera_->GetCameraFrame(), 100);
    ASSERT_TRUE(camera_->WriteCameraReplay(".\\CameraReplay.dat"));
    const std::string bytes = FileBytes("CameraReplay.dat");
    // The whole file, its count included. Neither the 18000 records of room nor the 100 steps add
    // to it: the first step writes a record and the unchanged ones after it write none.
    ASSERT_EQ(bytes.size(), 32u);
    int32_t count = 0;
    std::vector<CameraRecord> records;
    ASSERT_TRUE(CBattleCamera::DecodeReplay(bytes, count, records));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0].frame, 0);
    EXPECT_EQ(records[0].mode, 0);
    EXPECT_EQ(records[0].target, -1);
    EXPECT_EQ(records[0].consoleShown, 1);
    EXPECT_EQ(records[0].hudShown, 1);
}

TEST_F(BattleCameraTest, RecordingWritesARecordOnlyWhenTheViewChangesAndNotWhilePaused) {
    AddPlayer();
    // The numpad keys act only in the orbit modes, and the yaw change below depends on them.
    camera_->SetCameraMode(CBattleCamera::kOrbitWorld);
    camera_->AllocCameraReplay(3);
    Steps(2, KeyboardBlock{}, CBattleCamera::kRecordCamera);                    // frames 0, 1
    Steps(3, Holding({DIK_NUMPAD6}), CBattleCamera::kRecordCamera, true);        // paused: not counted
    Steps(1, KeyboardBlock{}, CBattleCamera::kRecordCamera);                    // frame 2: yaw changed
    camera_->SetTarget(other);
    Steps(1, KeyboardBlock{}, CBattleCamera::kRecordCamera);                    // frame 3: target
    overlays_.hudShown = 0;
    Steps(1, KeyboardBlock{}, CBattleCamera::kRecordCamera);                    // frame 4: buffer full
    // Records were written at frames 0, 2 and 3. The overlay change at frame 4 finds the buffer
    // full and is dropped, but does not disturb what is already there.
    ASSERT_EQ(camera_->GetRecordIndex(), 3);
    const auto& records = camera_->GetRecords();
    EXPECT_EQ(records[1].frame, 2);
    // The three paused steps turned the camera by 100 each. Pausing stops the frame count, not the
    // keys, so the change is first recorded at the next unpaused frame.
    EXPECT_EQ(records[1].yaw, 8192 + 300);
    EXPECT_EQ(records[2].frame, 3);
    EXPECT_EQ(records[2].target, world.GetUnitIndex(other));
    // 2 + 1 + 1 + 1 unpaused steps: the count goes on after the buffer is full.
    EXPECT_EQ(camera_->GetCameraFrame(), 5);
}

TEST_F(BattleCameraTest, PlaybackAppliesEachRecordAtItsUnpausedStepOnly) {
    AddPlayer();
    // The values of a record are frame, mode, distance, yaw, pitch, target index, console shown
    // and HUD shown.
    std::vector<CameraRecord> path(3, CameraRecord{});
    path[0] = {0, 0, -20.0f, 8192, 8192, -1, 1, 1};
    path[1] = {10, 3, -5.0f, 100, 200, world.GetUnitIndex(other), 0, 1};
    path[2] = {10, 4, -6.0f, 0, 0, 99, 1, 0};  // its frame has passed once record 1 applied
    temp_.Write("CameraReplay.dat", CBattleCamera::EncodeReplay(path));
    ASSERT_TRUE(camera_->ReadCameraReplay(".\\CameraReplay.dat"));

    // Ten steps play frames 0 to 9, and the paused ones do not count, so the record for frame 10
    // is still waiting.
    Steps(10, KeyboardBlock{}, CBattleCamera::kPlayCamera);
    Steps(5, KeyboardBlock{}, CBattleCamera::kPlayCamera, true);
    EXPECT_EQ(camera_->GetMode(), 0);
    Steps(1, KeyboardBlock{}, CBattleCamera::kPlayCamera);  // the eleventh unpaused step
    EXPECT_EQ(camera_->GetMode(), 3);
    EXPECT_FLOAT_EQ(camera_->GetDistance(), -5.0f);
    EXPECT_EQ(camera_->GetTarget(), other);
    EXPECT_EQ(overlays_.consoleShown, 0);
    Steps(20, KeyboardBlock{}, CBattleCamera::kPlayCamera);
    EXPECT_EQ(camera_->GetMode(), 3);
    // A step applies at most one record, and only when its frame is the current one. Record 2
    // shares frame 10 with record 1, so its turn never comes and the index stays on it.
    EXPECT_EQ(camera_->GetRecordIndex(), 2);
}

TEST_F(BattleCameraTest, PlaybackReadsNoNumpadKeysButJTogglesShadowsEvenWhilePaused) {
    // An empty path is still a valid file and is enough to start playback.
    temp_.Write("CameraReplay.dat", CBattleCamera::EncodeReplay({}));
    ASSERT_TRUE(camera_->ReadCameraReplay(".\\CameraReplay.dat"));
    camera_->SetCameraMode(CBattleCamera::kOrbitWorld);
    const bool shadows = gfx_.context->IsShadowOn();
    Steps(1, Pressing(DIK_J), CBattleCamera::kPlayCamera, true);
    EXPECT_NE(gfx_.context->IsShadowOn(), shadows);
    // In this mode the same three steps would turn the yaw by 300 outside playback.
    Steps(3, Holding({DIK_NUMPAD6}), CBattleCamera::kPlayCamera);
    EXPECT_EQ(camera_->GetYaw(), 8192);
}

TEST_F(BattleCameraTest, DamagedPathFilesAreRefusedOrCutToWhatTheyHold) {
    EXPECT_FALSE(camera_->ReadCameraReplay(".\\CameraReplay.dat"));
    // The length is passed because the text holds a zero byte, which would otherwise end it. Two
    // bytes are too few for the four-byte count.
    temp_.Write("Short.dat", std::string("\x01\x00", 2));
    EXPECT_FALSE(camera_->ReadCameraReplay(".\\Short.dat"));
    temp_.Write("Negative.dat", std::string("\xff\xff\xff\xff", 4));
    EXPECT_FALSE(camera_->ReadCameraReplay(".\\Negative.dat"));
    std::string huge = CBattleCamera::EncodeReplay({CameraRecord{}});
    // Overwrites the count with 2147483647, low byte first, while the data still holds a single
    // record. Reading succeeds, but the capacity follows the data and becomes 1.
    huge[0] = '\xff', huge[1] = '\xff', huge[2] = '\xff', huge[3] = '\x7f';
    temp_.Write("Huge.dat", huge);
    ASSERT_TRUE(camera_->ReadCameraReplay(".\\Huge.dat"));
    EXPECT_EQ(camera_->GetCapacity(), 1);
}

TEST_F(BattleCameraTest, WritingWithoutABufferWritesNothing) {
    EXPECT_FALSE(camera_->WriteCameraReplay(".\\CameraReplay.dat"));
    // The refusal comes before the file is created, so not even an empty one is left behind.
    EXPECT_FALSE(std::filesystem::exists(temp_.Path() / "CameraReplay.dat"));
}

TEST_F(BattleCameraTest, CockpitWithoutAPlayerUnitFallsBackToTheFixedView) {
    world.SetupMission(nullptr);
    // The camera starts in the cockpit mode, so one update without a player's unit is enough to
    // change it.
    camera_->Update(&world);
    EXPECT_EQ(camera_->GetMode(), CBattleCamera::kFixed);
}

TEST_F(BattleCameraTest, ALostPlayerUnitTurnsTheCockpitIntoTheOrbitAroundItsWreck) {
    AddPlayer();
    player->SetPosition(100, 5, 200);
    camera_->Update(&world);
    EXPECT_EQ(camera_->GetMode(), CBattleCamera::kCockpit);
    player->SetAlive(false);
    camera_->Update(&world);
    EXPECT_EQ(camera_->GetMode(), CBattleCamera::kOrbitUnit);
    // The update before this one switched the mode. This one runs in the orbit mode, so the target
    // and the eye read below belong to the orbit.
    camera_->Update(&world);
    EXPECT_EQ(camera_->GetTarget(), player);
    EXPECT_FLOAT_EQ(camera_->GetDistance(), -20.0f);
    // 45 degrees up and round: the eye lies 20 units from the wreck.
    const CVector3 offset = *camera_->GetCamera()->GetPosition() - CVector3(100, 5, 200);
    // Both angles are still 45 degrees, so the eye should lie about 14.1 above the wreck. The
    // tolerance covers rounding in the angle functions.
    EXPECT_NEAR(offset.Length(), 20.0f, 1e-3f);
    EXPECT_GT(offset.y, 0.0f);
}

TEST_F(BattleCameraTest, WorldAxesOrbitAtZeroAnglesLooksAlongTheZAxis) {
    AddPlayer();
    player->SetPosition(10, 0, 10);
    camera_->SetCameraMode(CBattleCamera::kOrbitWorld);
    // With no angles the eye moves only along z: 10 - 20 = -10, at the unit's own x and height.
    camera_->SetOrbit(-20.0f, 0, 0);
    camera_->Update(&world);
    const CVector3* eye = camera_->GetCamera()->GetPosition();
    EXPECT_FLOAT_EQ(eye->x, 10.0f);
    EXPECT_FLOAT_EQ(eye->y, 0.0f);
    EXPECT_FLOAT_EQ(eye->z, -10.0f);
}

TEST_F(BattleCameraTest, TrackLooksFromTheStoredEyeAtTheTarget) {
    AddPlayer();
    other->SetPosition(0, 0, 50);
    camera_->SetCameraMode(CBattleCamera::kTrack);
    camera_->SetTarget(other);
    camera_->SetEye(CVector3(0, 0, 0));
    camera_->Update(&world);
    EXPECT_FLOAT_EQ(camera_->GetCamera()->GetFront()->z, 1.0f);
    // The target was added after the player's unit, so stepping on from it wraps round to the
    // first unit in the world.
    camera_->NextCameraTarget(&world);
    EXPECT_EQ(camera_->GetTarget(), world.GetFirstUnit());
}

}  // namespace
