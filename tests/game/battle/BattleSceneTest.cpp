// The battle scene around a world: the failure count-down and end screen, the views and their
// pause, the withdraw keys, the squads it sets up for single and network play, the result,
// replay files of the start modes, and a battle whose world cannot be built.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/DirectInput.h"
#include "engine/core/InputBlocks.h"
#include "engine/core/MathTable.h"
#include "game/battle/BattleScene.h"
#include "game/battle/MissionData.h"
#include "game/battle/SquadMember.h"
#include "game/shell/InputRecorder.h"
#include "platform/input/KeyCodes.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/game/battle/BattleWorldFixture.h"

using namespace platform;
using namespace world_test;

namespace {

// A scene whose world is the test's (or none), and that keeps the squads it was given.
class TestScene : public CBattleScene {
public:
    // The scene only borrows the world: the fixture owns it and must keep it alive until the scene
    // is destroyed. The visual context and the input are plain pointers under the same rule.
    TestScene(CY3DVisualContext* visual, CDirectInput* input, CBattleWorld* world)
        : CBattleScene(visual, nullptr, input, nullptr, nullptr, "."), m_world(world) {}

    // Both stay -1 until BuildWorld runs, so a test can tell which mission the scene asked for.
    int32_t section = -1, index = -1;
    SquadSetup setups[2];

protected:
    // Replaces the building of a world from mission files. The scene passes an array of at least
    // two squads, which is copied here so that tests can read it after the start. Returning null
    // stands for a world that could not be built.
    CBattleWorld* BuildWorld(int32_t s, int32_t i, const SquadSetup* given) override {
        section = s, index = i;
        setups[0] = given[0], setups[1] = given[1];
        return m_world;
    }

private:
    CBattleWorld* m_world;
};

// Builds the keyboard state of one refresh. A held key only gets its state byte, while a pressed
// key gets the byte and an event as well. Keys({DIK_LCONTROL}, {DIK_Q}) thus marks both keys as
// down but holds a single event, 0x8000 | DIK_Q. It cannot express a release or a key that is
// tapped and up again.
KeyboardBlock Keys(std::initializer_list<int> held, std::initializer_list<int> pressed = {}) {
    KeyboardBlock block{};
    for (int key : held) block.keys[key] = 0x80;
    int event = 0;
    for (int key : pressed) {
        block.keys[key] = 0x80;
        block.events[event++] = 0x8000u | uint32_t(key);
    }
    return block;
}

// Drives a scene over a real world with made-up key states. Each Frame is one Update; drawing
// happens only where a test calls Render itself.
class BattleSceneTest : public WorldTest {
protected:
    void SetUp() override {
        InitMathTables();
        ASSERT_TRUE(gfx_.Initialize(ContextFixture::GameDesc()));
    }
    // The scene goes first because it still points to the world.
    void TearDown() override {
        scene.reset();
        world.reset();
    }

    // A single-play scene on the standard mission's world.
    void StartSingle(int32_t mode = CBattleScene::kPlay, bool withWorld = true) {
        // Without a world the pointer handed to the scene is null, which is how a test gets a
        // battle that cannot be built. A test that starts a second time resets the scene first, so
        // that no old scene is left pointing to a replaced world.
        if (withWorld) {
            UseStandardMission();
            Build();
        }
        scene = std::make_unique<TestScene>(gfx_.context.get(), &input_, world.get());
        // The result is kept, not asserted, because some tests expect the start to fail.
        started = scene->StartSingle(mode);
    }

    // The default argument is a keyboard with nothing down, so a plain Frame also releases
    // whatever the frame before it held.
    void Frame(const KeyboardBlock& keys = KeyboardBlock{}) {
        input_.SetState(keys, MouseBlock{});
        scene->Update();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // Members are destroyed in reverse order, so the context and the input outlive the scene that
    // points to them.
    ContextFixture gfx_;
    CDirectInput input_;
    std::unique_ptr<TestScene> scene;
    bool started = false;
};

// The numbers fit a count-down that starts at 300 when the failure is seen and drops by one with
// each update: 300 - 45 = 255, and 255 more updates bring it to 0, where the view changes.
TEST_F(BattleSceneTest, AFailureFadesAfter45FramesAndEndsOnTheStillEndScreenAfter300) {
    StartSingle();
    ASSERT_TRUE(started);
    Frame();
    world->GetPlayerUnit()->SetAlive(false);
    Frame();  // the world fails in this step
    ASSERT_EQ(world->GetEndState(), kEndFailure);
    Frames(45);
    EXPECT_EQ(scene->GetCountDown(), 255);
    EXPECT_EQ(scene->GetView(), CBattleScene::kBattleView);
    Frames(255);
    EXPECT_EQ(scene->GetView(), CBattleScene::kEndView);
    EXPECT_TRUE(world->IsPaused());
    // The scene is still updated 30 times below, but the paused world must not step, so its frame
    // number stays put.
    const uint32_t frame = world->GetFrame();
    Frames(30);
    EXPECT_EQ(world->GetFrame(), frame);
    // Reaching the end screen does not withdraw by itself; that takes a key, as the next test
    // shows.
    EXPECT_FALSE(scene->IsWithdrawn());
}

// The view is set directly, so no failure has to be played through first.
TEST_F(BattleSceneTest, TheEndScreenHearsOnlyEnterAndItsStripScrollsThenJumps) {
    StartSingle();
    scene->SetView(CBattleScene::kEndView);
    // The same keys withdraw from the battle view, so this shows that the end view ignores them.
    Frame(Keys({DIK_LCONTROL}, {DIK_Q}));
    EXPECT_FALSE(scene->IsWithdrawn());
    // The strip moves by one with each Render and not with Update: one Frame and 511 renders give
    // 511. The next render jumps to -302 instead of reaching 512.
    for (int i = 0; i < 511; ++i) scene->Render();
    EXPECT_EQ(scene->GetScroll(), 511);
    scene->Render();
    EXPECT_EQ(scene->GetScroll(), -302);
    // Enter is given as a held key without an event, so its state alone is enough here.
    Frame(Keys({DIK_RETURN}));
    EXPECT_TRUE(scene->IsWithdrawn());
}

TEST_F(BattleSceneTest, TabOpensTheMapModeAndPausesTheWorldUntilTabAgain) {
    StartSingle();
    Frames(2);
    Frame(Keys({}, {DIK_TAB}));
    EXPECT_EQ(scene->GetView(), CBattleScene::kMapView);
    EXPECT_TRUE(world->IsPaused());
    const uint32_t frame = world->GetFrame();
    // These frames also let go of Tab, so the Tab below is a new press.
    Frames(3);
    EXPECT_EQ(world->GetFrame(), frame);
    Frame(Keys({}, {DIK_TAB}));
    EXPECT_EQ(scene->GetView(), CBattleScene::kBattleView);
    EXPECT_FALSE(world->IsPaused());
    Frame();
    // Two steps, not one: the world already steps in the update that takes the second Tab, and
    // then once more in the plain Frame.
    EXPECT_EQ(world->GetFrame(), frame + 2);
}

TEST_F(BattleSceneTest, CtrlQWithdrawsInPlayAndDuringAReplay) {
    for (int32_t mode : {CBattleScene::kPlay, CBattleScene::kReplayInput}) {
        SCOPED_TRACE(mode);
        // A replay does not start without its file. The recording is empty, so the withdrawal can
        // only come from the live keyboard.
        if (mode == CBattleScene::kReplayInput)
            folder.Write("Replay.dat", CInputRecorder::EncodeReplay({}));
        StartSingle(mode);
        ASSERT_TRUE(started);
        Frame();
        EXPECT_FALSE(scene->IsWithdrawn());
        Frame(Keys({DIK_RCONTROL}, {DIK_Q}));
        EXPECT_TRUE(scene->IsWithdrawn());
        // The next round builds a new world, so the scene on the old one has to go first.
        scene.reset();
    }
}

// The live keyboard withdraws when a Ctrl key is down at the end of the refresh and Q was
// pressed during it; in play the recorder's Ctrl+Q, both keys held, withdraws as well.
TEST_F(BattleSceneTest, CtrlQOnTheLiveKeyboardNeedsCtrlDownAndAPressOfQ) {
    // An event with this bit is a press; the bare key code is a release. {kPress | DIK_Q, DIK_Q}
    // is therefore a full tap of Q.
    constexpr uint32_t kPress = 0x8000u;
    const struct Case {
        const char* what;
        std::vector<int> held;        // at the end of the refresh
        std::vector<uint32_t> events;  // during it
        // The two differ in one case, Q held from before with Ctrl pressed now. There is no press
        // event for Q, so a replay goes on, but both keys are down, so play withdraws. In the case
        // where Q is tapped before Ctrl goes down both withdraw, because only the state of Ctrl at
        // the end counts and not the order of the events.
        bool replay, play;           // withdrawn during a replay, in play
    } cases[] = {
        {"Ctrl held, Q tapped", {DIK_LCONTROL}, {kPress | DIK_Q, DIK_Q}, true, true},
        {"right Ctrl held, Q pressed and held", {DIK_RCONTROL, DIK_Q}, {kPress | DIK_Q}, true, true},
        {"Q tapped, then Ctrl pressed", {DIK_LCONTROL}, {kPress | DIK_Q, DIK_Q, kPress | DIK_LCONTROL}, true, true},
        {"one Ctrl let go, the other held", {DIK_RCONTROL}, {DIK_LCONTROL, kPress | DIK_Q}, true, true},
        {"Ctrl and Q pressed and let go", {}, {kPress | DIK_LCONTROL, kPress | DIK_Q, DIK_Q, DIK_LCONTROL}, false, false},
        {"Q pressed, then Ctrl let go", {DIK_Q}, {kPress | DIK_Q, DIK_RCONTROL}, false, false},
        {"Q held from before, Ctrl pressed", {DIK_LCONTROL, DIK_Q}, {kPress | DIK_LCONTROL}, false, true},
        {"Q tapped without Ctrl", {}, {kPress | DIK_Q, DIK_Q}, false, false},
        {"Ctrl held alone", {DIK_LCONTROL}, {}, false, false},
    };
    for (int32_t mode : {CBattleScene::kReplayInput, CBattleScene::kPlay}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (mode == CBattleScene::kPlay ? ", in play" : ", in a replay"));
            if (mode == CBattleScene::kReplayInput) folder.Write("Replay.dat", CInputRecorder::EncodeReplay({}));
            StartSingle(mode);
            ASSERT_TRUE(started);
            Frame();
            // Filled by hand because Keys would leave every pressed key down and has no way to
            // record a release.
            KeyboardBlock keys{};
            for (int key : c.held) keys.keys[key] = 0x80;
            for (size_t i = 0; i < c.events.size(); ++i) keys.events[i] = c.events[i];
            Frame(keys);
            EXPECT_EQ(scene->IsWithdrawn(), mode == CBattleScene::kPlay ? c.play : c.replay);
            scene.reset();
        }
    }
}

TEST_F(BattleSceneTest, SinglePlaySetsUpTheFoxSquadFromThePlayerData) {
    StartSingle();
    EXPECT_EQ(scene->section, 0);
    EXPECT_EQ(scene->index, 10);  // a new game's first mission
    const SquadSetup& fox = scene->setups[0];
    EXPECT_STREQ(fox.Name, "Fox");
    EXPECT_STREQ(fox.Members[0].Name, "Fox 1");
    EXPECT_STREQ(fox.Members[3].Name, "Fox 4");
    // Type -1 marks a slot without a unit, whose controller does not matter here.
    for (const MemberSetup& member : fox.Members) {
        if (member.Type != -1) { EXPECT_EQ(member.ControllerKind, 1); }
    }
}

TEST_F(BattleSceneTest, NetworkSquadsGiveTheLocalPlayerTheOnlyPlayerController) {
    UseStandardMission();
    Build();
    scene = std::make_unique<TestScene>(gfx_.context.get(), &input_, world.get());
    const int32_t fox[4] = {11, 12, 13, 14}, hound[4] = {21, 22, 23, 24};
    // The third argument is the local player's id. 12 is fox[1], so Fox member 1 gets controller
    // kind 1, while the leader gets kind 3 and keeps its id 11 as NetSlot.
    ASSERT_TRUE(scene->StartMulti(fox, hound, 12));
    EXPECT_EQ(scene->section, 2);
    EXPECT_EQ(scene->index, 0);
    const MemberSetup& leader = scene->setups[0].Members[0];
    EXPECT_EQ(leader.Country, 0);
    EXPECT_EQ(leader.Type, 0);
    EXPECT_EQ(leader.Reg, 3);
    EXPECT_EQ(leader.Weapons[1].Type, 0);
    EXPECT_EQ(leader.Weapons[2].Type, 7);
    // Weapon slot 0 is left empty, which Type -1 stands for.
    EXPECT_EQ(leader.Weapons[0].Type, -1);
    EXPECT_EQ(leader.ControllerKind, 3);
    EXPECT_EQ(leader.NetSlot, 11);
    EXPECT_EQ(scene->setups[0].Members[1].ControllerKind, 1);
    EXPECT_STREQ(scene->setups[1].Name, "Hound");
    EXPECT_EQ(scene->setups[1].Side, 1);
    // No hound id equals 12, so no member of this squad may get the local player's kind.
    for (const MemberSetup& member : scene->setups[1].Members) {
        if (member.Type != -1) { EXPECT_EQ(member.ControllerKind, 3); }
    }
}

// Only state 3 earns points: the first primary objective is in state 0 and its 30 are left out, so
// the sum is 20 + 20 = 40. The result list still gets an entry for each objective, achieved or
// not.
TEST(BattleSceneResult, PointsAddTheAchievedObjectivesOfBothLists) {
    std::vector<ObjectiveEntry> primary(2), secondary(1);
    primary[0].Points = 30, primary[1].Points = 20, secondary[0].Points = 20;
    std::strcpy(primary[1].Text, "Hold");
    const int32_t primaryStates[2] = {0, 3}, secondaryStates[1] = {3};
    std::vector<ObjectiveResult> a, b;
    const int32_t points = CBattleScene::ScoreObjectives(primary, primaryStates, a) +
                           CBattleScene::ScoreObjectives(secondary, secondaryStates, b);
    EXPECT_EQ(points, 40);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].achieved, 0);
    EXPECT_EQ(a[1].achieved, 1);
    EXPECT_STREQ(a[1].text, "Hold");
    // Without a state array nothing counts as achieved, and the null pointer must not be read.
    EXPECT_EQ(CBattleScene::ScoreObjectives(primary, nullptr, a), 0);
}

TEST_F(BattleSceneTest, TheResultCountsKillsDamageAndWholeSeconds) {
    StartSingle();
    Frames(125);
    CUnit* unit = world->GetPlayerUnit();
    // The damage is 1 - 0.255 = 74.5 percent, and the 74 expected below shows that the fraction is
    // cut, not rounded.
    unit->SetDurability(255);  // of 1000: life ratio 0.255
    // A kill counts even when no victim is given.
    world->GetPlayerMember()->AddKill(nullptr);
    MissionResult result;
    ASSERT_TRUE(scene->GetResult(&result));
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.elapsedSeconds, 2);
    EXPECT_EQ(result.members[0].kills, 1);
    EXPECT_EQ(result.members[0].damagePercent, 74);
    EXPECT_EQ(result.members[3].damagePercent, 0);  // no unit in slot 3
    EXPECT_FALSE(scene->GetResult(nullptr));
}

// The start itself still reports success; the missing world shows in IsWithdrawn before any frame
// has run. Update then returns false, while Render must still cope and return true.
TEST_F(BattleSceneTest, ABattleWithoutAWorldIsWithdrawnAtOnceWithAnIncompleteResult) {
    StartSingle(CBattleScene::kPlay, false);
    EXPECT_TRUE(started);
    EXPECT_TRUE(scene->IsWithdrawn());
    EXPECT_FALSE(scene->Update());
    EXPECT_TRUE(scene->Render());
    MissionResult result;
    // A value left from before, to prove that GetResult overwrites the whole result even when it
    // has no world to read.
    result.points = 7;
    ASSERT_TRUE(scene->GetResult(&result));
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.points, 0);
    EXPECT_TRUE(result.primary.empty());
}

TEST_F(BattleSceneTest, WithoutAPlayerUnitTheBattleFailsAndTheResultIsZeros) {
    MissionSquad fox = Squad(kSquadSingle, 0, "Fox");
    // Slot 0 gets no unit, and the only unit belongs to an AI member, so the world finds no
    // player.
    fox.Members[1] = SubMember("Fox 2", kControllerAi, 1, 120, 100);
    data.Squads() = {fox};
    Build();
    scene = std::make_unique<TestScene>(gfx_.context.get(), &input_, world.get());
    ASSERT_TRUE(scene->StartSingle(CBattleScene::kPlay));
    Frames(2);
    EXPECT_EQ(world->GetEndState(), kEndFailure);
    // With no player unit to follow, the camera stays in its fixed mode.
    EXPECT_EQ(scene->GetCamera().GetMode(), CBattleCamera::kFixed);
    MissionResult result;
    ASSERT_TRUE(scene->GetResult(&result));
    for (const MemberResult& member : result.members) EXPECT_EQ(member.kills + member.damagePercent, 0);
}

// The order matters, since each mode leaves the file that a later one needs: recording writes
// Replay.dat, replaying the input writes CameraReplay.dat, and kReplayAll needs both.
TEST_F(BattleSceneTest, StartModesWriteAndReadTheirReplayFiles) {
    StartSingle(CBattleScene::kReplayInput);
    EXPECT_FALSE(started) << "no Replay.dat";
    scene.reset();
    StartSingle(CBattleScene::kRecordInput);
    ASSERT_TRUE(started);
    Frames(3);
    // The scene is destroyed before its file is looked at and before the next start reads it, so
    // anything it writes at its end is included.
    scene.reset();
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Replay.dat"));
    StartSingle(CBattleScene::kReplayAll);
    EXPECT_FALSE(started) << "no CameraReplay.dat";
    scene.reset();
    StartSingle(CBattleScene::kReplayInput);
    ASSERT_TRUE(started);
    EXPECT_EQ(scene->GetOverlays().consoleShown, 0);
    Frames(3);
    scene.reset();
    EXPECT_EQ(std::filesystem::file_size(folder.Path() / "CameraReplay.dat"), 32u);
    StartSingle(CBattleScene::kReplayAll);
    EXPECT_TRUE(started);
}

}  // namespace
