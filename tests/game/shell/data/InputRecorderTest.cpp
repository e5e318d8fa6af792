/*
 * Drives CInputRecorder with pushed window events and with hand-made replays, and checks the
 * actions, key flags and stored frames that come out. Live tests go through Frame, whose order
 * matters: Pump hands over the events, Refresh brings the devices up to date, and only then does
 * Update take its snapshot. Recording stores a frame only when the input changes, and playback
 * puts each snapshot back at its frame number and holds it until the next. The replay tests rest
 * on this, from the frame counts to the rules for a whole replay.
 */
#include "engine/core/DirectInput.h"
#include "game/shell/Config.h"
#include "game/shell/InputRecorder.h"
#include "platform/files/GamePath.h"
#include "tests/engine/core/input/TestWindow.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace input_test;

namespace {

// The order is that of the key config and of ActionState::actions, so one value indexes both; with
// the defaults kFire is 5 and keys[5] is 0x10000, the left button.
enum Action { kForward, kBack, kLeft, kRight, kEvade, kFire, kSwitch1, kSwitch2, kRadarRange, kRadarOnOff, kEnemy, kAlly };

// The recorder over a real input context on a test window; input comes as pushed SDL events.
class InputRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(app_.Failed());
        ASSERT_TRUE(input_.Init(CInputDesc{800, 600, 0, 0}));
        ASSERT_FALSE(temp_.Path().empty());
        // The program folder must be set before a replay is saved or loaded, because paths such as
        // .\Replay.dat are resolved against it.
        platform::SetProgramFolder(temp_.Path());
        recorder_.SetKeyConfig(CConfig::Defaults().keys);
    }
    void TearDown() override { platform::SetProgramFolder({}); }

    // One frame: the window's events, the devices, then the recorder.
    void Frame(CInputRecorder& recorder) {
        Pump();
        input_.Refresh();
        recorder.Update();
    }
    ActionState Actions(const CInputRecorder& recorder) {
        ActionState a{};
        recorder.GetActionState(a);
        return a;
    }
    ActionState Step() {
        Frame(recorder_);
        return Actions(recorder_);
    }
    KeyFlags Flags() {
        KeyFlags f{};
        recorder_.GetKeyFlags(f);
        return f;
    }
    static int SetActions(const ActionState& a) {
        int n = 0;
        for (uint8_t on : a.actions) n += on;
        return n;
    }

    // Order matters here: recorder_ is given the address of input_, and members are destroyed in
    // reverse, so the recorder goes before the input context and that before the application.
    TestApplication app_;
    CDirectInput input_;
    CInputRecorder recorder_{&input_};
    CTempFolder temp_;
};

TEST_F(InputRecorderTest, HeldKeysDriveTheAxesAndTheLaterActionWins) {
    PushKey(SDL_SCANCODE_W, true);
    ActionState a = Step();
    EXPECT_EQ(a.forward, 1.0f);
    EXPECT_EQ(a.actions[kForward], 1);
    EXPECT_EQ(Step().forward, 1.0f) << "held";
    PushKey(SDL_SCANCODE_S, true);
    EXPECT_EQ(Step().forward, -1.0f) << "back wins over forward";
    PushKey(SDL_SCANCODE_W, false);
    PushKey(SDL_SCANCODE_S, false);
    PushKey(SDL_SCANCODE_D, true);
    a = Step();
    EXPECT_EQ(a.forward, 0.0f);
    EXPECT_EQ(a.strafe, 1.0f);
    PushKey(SDL_SCANCODE_A, true);
    a = Step();
    EXPECT_EQ(a.strafe, -1.0f) << "left wins over right";
    EXPECT_EQ(a.actions[kLeft], 1);
    EXPECT_EQ(a.actions[kRight], 1);
}

// Motion is divided by 10 and clamped to 1, so -3 counts give -0.3. One wheel notch is worth 0.12,
// so 20 notches would be 2.4 and are cut to 1.0.
TEST_F(InputRecorderTest, MouseMotionAndWheelAreScaledAndClamped) {
    PushMotion(100, 100, 25, -3);
    PushWheel(-1);
    ActionState a = Step();
    EXPECT_EQ(a.mouseX, 1.0f) << "25 counts give 1.0, not 2.5";
    EXPECT_EQ(a.mouseY, -0.3f);
    EXPECT_EQ(a.wheel, -0.12f);
    PushWheel(20);
    a = Step();
    EXPECT_EQ(a.mouseX, 0.0f);
    EXPECT_EQ(a.wheel, 1.0f);
}

// With the default bindings the right button is kEvade, the left is kFire and Space is kSwitch2.
TEST_F(InputRecorderTest, PressedActionsCountOnlyInTheFrameOfThePress) {
    PushButton(SDL_BUTTON_RIGHT, true);
    PushButton(SDL_BUTTON_LEFT, true);
    PushKey(SDL_SCANCODE_SPACE, true);
    ActionState a = Step();
    EXPECT_EQ(a.actions[kEvade], 1);
    EXPECT_EQ(a.actions[kSwitch2], 1);
    EXPECT_EQ(a.actions[kFire], 1);
    a = Step();
    EXPECT_EQ(a.actions[kEvade], 0) << "held, not pressed";
    EXPECT_EQ(a.actions[kSwitch2], 0);
    EXPECT_EQ(a.actions[kFire], 1) << "fire counts while held";
    PushButton(SDL_BUTTON_RIGHT, false);
    PushButton(SDL_BUTTON_LEFT, false);
    PushKey(SDL_SCANCODE_SPACE, false);
    a = Step();
    EXPECT_EQ(SetActions(a), 0) << "releasing sets nothing";

    PushButton(SDL_BUTTON_MIDDLE, true);
    for (SDL_Scancode key : {SDL_SCANCODE_R, SDL_SCANCODE_E, SDL_SCANCODE_C, SDL_SCANCODE_LCTRL}) {
        PushKey(key, true);
    }
    a = Step();
    for (int action : {kSwitch1, kRadarRange, kRadarOnOff, kEnemy, kAlly}) {
        EXPECT_EQ(a.actions[action], 1) << "action " << action;
    }
}

TEST_F(InputRecorderTest, BindingsComeFromTheKeyConfig) {
    int32_t keys[kActionCount] = {};
    keys[kForward] = 0x39;       // Space
    keys[kFire] = 0x30000;       // middle button
    keys[kEvade] = 0x1E;         // A, pressed
    keys[kBack] = 0x100;         // no such key code
    keys[kLeft] = 9 << 16;       // no such button
    keys[kRight] = -1;
    recorder_.SetKeyConfig(keys);
    PushKey(SDL_SCANCODE_SPACE, true);
    PushKey(SDL_SCANCODE_A, true);
    PushButton(SDL_BUTTON_MIDDLE, true);
    PushKey(SDL_SCANCODE_W, true);
    ActionState a = Step();
    EXPECT_EQ(a.forward, 1.0f);
    EXPECT_EQ(a.actions[kFire], 1);
    EXPECT_EQ(a.actions[kEvade], 1);
    EXPECT_EQ(a.strafe, 0.0f) << "A is no longer strafe left";
    // The three are kForward, kFire and kEvade. W is held too but has no entry in the new table,
    // and the three codes that name nothing add nothing.
    EXPECT_EQ(SetActions(a), 3);
}

TEST_F(InputRecorderTest, FixedKeyFlagsWorkWithoutBindings) {
    CInputRecorder menu(&input_);  // the menus never set a key config
    const SDL_Scancode keys[] = {SDL_SCANCODE_F,  SDL_SCANCODE_P,  SDL_SCANCODE_F1,  SDL_SCANCODE_F2, SDL_SCANCODE_F3,
                                 SDL_SCANCODE_F4, SDL_SCANCODE_F5, SDL_SCANCODE_F6,  SDL_SCANCODE_F7, SDL_SCANCODE_F8,
                                 SDL_SCANCODE_F9, SDL_SCANCODE_F10, SDL_SCANCODE_F11, SDL_SCANCODE_F12, SDL_SCANCODE_TAB};
    for (int i = 0; i < 15; ++i) {
        // Down and up arrive in one frame, so the key is no longer held when the frame ends; the
        // flag has to come from the press event.
        PushKey(keys[i], true);
        PushKey(keys[i], false);
        // The left button is kFire by default, so toggling it would show up in the actions if
        // bindings were present without SetKeyConfig.
        PushButton(SDL_BUTTON_LEFT, i % 2 == 0);
        Frame(menu);
        KeyFlags f{};
        menu.GetKeyFlags(f);
        // Byte i belongs to keys[i], from F at 0 to Tab at 14; byte 15 is Ctrl+Q and must stay 0
        // throughout the loop.
        for (int b = 0; b < 16; ++b) {
            EXPECT_EQ(f.keys[b], b == i ? 1 : 0) << "key " << i << " byte " << b;
        }
        EXPECT_EQ(SetActions(Actions(menu)), 0);
    }
    PushKey(SDL_SCANCODE_RCTRL, true);
    PushKey(SDL_SCANCODE_Q, true);
    // The second frame has no new press, so the flag must come from the held keys.
    Frame(menu);
    Frame(menu);
    KeyFlags f{};
    menu.GetKeyFlags(f);
    EXPECT_EQ(f.keys[15], 1) << "Ctrl+Q counts while held";
    PushKey(SDL_SCANCODE_RCTRL, false);
    Frame(menu);
    menu.GetKeyFlags(f);
    EXPECT_EQ(f.keys[15], 0);
}

// Ctrl+Q is read from the keys held when the frame ends: a chord pressed and let go inside one
// frame sets nothing, live or played back from a replay.
TEST_F(InputRecorderTest, CtrlQComesFromTheHeldKeysAndPlaysBack) {
    struct Key {
        SDL_Scancode key;
        bool down;
    };
    constexpr SDL_Scancode kLCtrl = SDL_SCANCODE_LCTRL, kRCtrl = SDL_SCANCODE_RCTRL, kQ = SDL_SCANCODE_Q;
    // The frames run in sequence and keys stay down from one row to the next. Right Ctrl goes down
    // in the second row, is still held when Q is pressed in the third and is let go in the fifth,
    // which is why the sixth brings a Ctrl of its own.
    const struct Case {
        const char* what;
        std::vector<Key> events;  // this frame's, in order
        uint8_t flag;
    } cases[] = {
        {"Ctrl and Q pressed and let go within the frame", {{kLCtrl, true}, {kQ, true}, {kQ, false}, {kLCtrl, false}}, 0},
        {"Ctrl held, Q tapped within the frame", {{kRCtrl, true}, {kQ, true}, {kQ, false}}, 0},
        {"Ctrl still held, Q pressed and held", {{kQ, true}}, 1},
        {"both held on", {}, 1},
        {"Ctrl let go, Q held", {{kRCtrl, false}}, 0},
        {"Ctrl tapped while Q is held", {{kLCtrl, true}, {kLCtrl, false}}, 0},
        {"left Ctrl pressed while Q is held", {{kLCtrl, true}}, 1},
        {"Q let go, Ctrl held", {{kQ, false}}, 0},
        {"Q tapped, then Ctrl let go", {{kQ, true}, {kQ, false}, {kLCtrl, false}}, 0},
    };
    recorder_.StartRecording(18000);
    std::vector<KeyFlags> flags;
    for (const Case& c : cases) {
        for (const Key& k : c.events) PushKey(k.key, k.down);
        Step();
        flags.push_back(Flags());
        EXPECT_EQ(flags.back().keys[15], c.flag) << c.what;
    }
    ASSERT_TRUE(recorder_.SaveReplay(".\\Replay.dat"));
    CInputRecorder player(&input_);
    ASSERT_TRUE(player.LoadReplay(".\\Replay.dat"));
    for (const KeyFlags& recorded : flags) {
        Frame(player);
        KeyFlags f{};
        player.GetKeyFlags(f);
        EXPECT_EQ(std::memcmp(&f, &recorded, sizeof f), 0) << "frame " << (&recorded - flags.data());
    }
}

TEST_F(InputRecorderTest, RecordingWithoutInputStoresOneFrame) {
    recorder_.StartRecording(18000);
    // The first frame is stored; the other 29 are the same as it and add nothing.
    for (int i = 0; i < 30; ++i) {
        Step();
    }
    EXPECT_EQ(recorder_.GetPosition(), 1u);
    PushMotion(10, 10, 1, 0);
    Step();
    EXPECT_EQ(recorder_.GetPosition(), 2u) << "one count of motion changes the mouse block";
    Step();
    EXPECT_EQ(recorder_.GetPosition(), 3u) << "the motion ending is a change too";
    Step();
    EXPECT_EQ(recorder_.GetPosition(), 3u);

    CInputRecorder quiet(&input_);
    quiet.StartRecording(18000);
    Frame(quiet);
    Frame(quiet);
    ASSERT_TRUE(quiet.SaveReplay(".\\Replay.dat"));
    const std::string file = CTempFolder::Read(temp_.Path() / "Replay.dat");
    // A count of 4 bytes and one frame of 372, though two frames were run.
    ASSERT_EQ(file.size(), 4u + 372u);
    // The length 8 is passed because the literal holds zero bytes and would otherwise be cut after
    // its first character.
    EXPECT_EQ(file.substr(0, 8), std::string("\x01\0\0\0\0\0\0\0", 8)) << "count 1, frame number 0";
}

TEST_F(InputRecorderTest, ARecordedRunPlaysBackTheSameActionsWhateverTheLiveInput) {
    recorder_.StartRecording(18000);
    std::vector<ActionState> recorded;
    std::vector<KeyFlags> flags;
    auto script = [](int frame) {
        switch (frame) {
            case 2: PushKey(SDL_SCANCODE_W, true); break;
            case 4: PushButton(SDL_BUTTON_RIGHT, true); PushMotion(50, 60, 7, -12); break;
            case 5: PushKey(SDL_SCANCODE_F5, true); PushWheel(1); break;
            case 7: PushKey(SDL_SCANCODE_W, false); PushButton(SDL_BUTTON_RIGHT, false); break;
            case 9: PushKey(SDL_SCANCODE_LCTRL, true); break;
            default: break;
        }
    };
    for (int frame = 0; frame < 12; ++frame) {
        script(frame);
        recorded.push_back(Step());
        flags.push_back(Flags());
    }
    const uint32_t stored = recorder_.GetPosition();
    // Frames that change nothing, such as frame 1, are not stored.
    EXPECT_LT(stored, 12u);
    ASSERT_TRUE(recorder_.SaveReplay(".\\Replay.dat"));

    CInputRecorder player(&input_);
    player.SetKeyConfig(CConfig::Defaults().keys);
    ASSERT_TRUE(player.LoadReplay(".\\Replay.dat"));
    EXPECT_EQ(player.GetMode(), kRecorderPlay);
    for (int frame = 0; frame < 12; ++frame) {
        // S is bound to back, which beats forward, so a leak of live input would turn the recorded
        // forward of 1.0 into -1.0.
        PushKey(SDL_SCANCODE_S, frame % 2 == 0);  // live input has no effect
        PushMotion(1, 1, 30, 30);
        Frame(player);
        ActionState a = Actions(player);
        KeyFlags f{};
        player.GetKeyFlags(f);
        EXPECT_EQ(std::memcmp(&a, &recorded[frame], sizeof a), 0) << "frame " << frame;
        EXPECT_EQ(std::memcmp(&f, &flags[frame], sizeof f), 0) << "frame " << frame;
    }
    EXPECT_EQ(player.GetPosition(), stored);
    Frame(player);
    EXPECT_EQ(Actions(player).actions[kAlly], 0) << "the last snapshot stays: Ctrl held, no new press";
    // 0x1D is left Ctrl, pressed in frame 9 and not released by the script; the held state stays
    // although kAlly, which counts only on the press, is off.
    EXPECT_EQ(player.GetKeyboardState()->keys[0x1D], 0x80);
}

TEST_F(InputRecorderTest, ReplayFilesAreCheckedBeforeUse) {
    InputFrame frame{};
    frame.frame = 0;
    frame.keyboard.keys[0x11] = 0x80;  // W held
    const std::string one = CInputRecorder::EncodeReplay({frame});
    ASSERT_EQ(one.size(), 4u + 372u);

    // A load needs a complete, non-negative count; after that, frames are taken as far as whole
    // ones are there. The cut file has 200 - 4 = 196 bytes of frame data, less than 372, so it
    // loads with no frames. FF FF FF 7F is 2147483647, but only the one frame present is used.
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        uint32_t frames;
    } cases[] = {
        {"empty", "", false, 0},
        {"short count", std::string("\x01\0", 2), false, 0},
        {"negative count", std::string("\xFF\xFF\xFF\xFF", 4) + one.substr(4), false, 0},
        {"count beyond the data", std::string("\xFF\xFF\xFF\x7F", 4) + one.substr(4), true, 1},
        {"cut frame", one.substr(0, 200), true, 0},
        {"whole", one, true, 1},
    };
    for (const Case& c : cases) {
        temp_.Write("Replay.dat", c.bytes);
        CInputRecorder player(&input_);
        player.SetKeyConfig(CConfig::Defaults().keys);
        EXPECT_EQ(player.LoadReplay(".\\Replay.dat"), c.loads) << c.name;
        Frame(player);
        EXPECT_EQ(player.GetPosition(), c.frames) << c.name;
        EXPECT_EQ(Actions(player).forward, c.frames == 1 ? 1.0f : 0.0f) << c.name;
    }
    CInputRecorder player(&input_);
    EXPECT_FALSE(player.LoadReplay(".\\Missing.dat"));
    EXPECT_EQ(player.GetMode(), kRecorderPlay);
    EXPECT_FALSE(player.SaveReplay(".\\Replay.dat")) << "not recording";
    CInputRecorder empty(&input_);
    // A capacity of 0 leaves nothing to record into: no frame is stored and the save fails.
    empty.StartRecording(0);
    Frame(empty);
    EXPECT_EQ(empty.GetPosition(), 0u);
    EXPECT_FALSE(empty.SaveReplay(".\\Replay.dat")) << "no buffer";
}

// Which replay files play whole: every frame their count announces present, in rising frame
// order. Bytes after those frames are not read, so a file one byte (or one frame) longer plays
// as the same file without them; a file that stops short of its count, or whose frame numbers
// do not rise, would stop playing part way and is not whole.
InputFrame At(int32_t frame, int32_t x) {
    // clientX serves as a marker: the cursor position seen after playback tells which stored frame
    // was the last to take effect.
    InputFrame f{};
    f.frame = frame;
    f.mouse.clientX = x;
    return f;
}

// Overwrites the leading count in place, low byte first; bytes must already hold at least four.
void PutCount(std::string& bytes, int32_t count) {
    for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char(uint32_t(count) >> (8 * i));
}

TEST(ReplayEdgeTest, WholeReplaysAreThoseThatHoldTheirCountInRisingOrder) {
    const std::vector<InputFrame> two = {At(0, 10), At(5, 20)};
    const std::string whole = CInputRecorder::EncodeReplay(two);
    // Dropping the 4 count bytes leaves the bare frame, ready to append after a count that does
    // not include it. At frame 9 with x 30 it would be seen within the 12 updates if it were read.
    const std::string third = CInputRecorder::EncodeReplay({At(9, 30)}).substr(4);
    std::string countTwoOfThree = CInputRecorder::EncodeReplay({At(0, 10), At(5, 20), At(9, 30)});
    PutCount(countTwoOfThree, 2);
    // A frame takes effect when the running number meets its own. With 5 then 0, frame 5 shows 20
    // and number 0 has already gone by, so x stays 20; with 0 twice, the second never gets its
    // turn and x stays 10. One byte short leaves one whole frame.
    struct Case {
        const char* name;
        std::string bytes;
        bool whole;
        uint32_t frames;      // frames loaded
        int32_t lastX;        // the cursor after playing 12 frames
    } cases[] = {
        {"as recorded", whole, true, 2, 20},
        {"one byte longer", whole + '\0', true, 2, 20},
        {"a word longer", whole + "tail", true, 2, 20},
        {"a frame past its count", countTwoOfThree, true, 2, 20},
        {"a frame past its count, appended", whole + third, true, 2, 20},
        {"no frames", CInputRecorder::EncodeReplay({}), true, 0, 0},
        {"first frame later than 0", CInputRecorder::EncodeReplay({At(3, 10), At(5, 20)}), true, 2, 20},
        {"one byte short", whole.substr(0, whole.size() - 1), false, 1, 10},
        {"count one beyond", [&] { std::string b = whole; PutCount(b, 3); return b; }(), false, 2, 20},
        {"frames out of order", CInputRecorder::EncodeReplay({At(5, 20), At(0, 10)}), false, 2, 20},
        {"a frame number twice", CInputRecorder::EncodeReplay({At(0, 10), At(0, 20)}), false, 2, 10},
    };
    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("Replay.dat", c.bytes);
        CInputRecorder player(nullptr);
        ASSERT_TRUE(player.LoadReplay(".\\Replay.dat"));
        EXPECT_EQ(player.IsWholeReplay(), c.whole);
        // Twelve updates pass frame numbers 0 to 11, beyond the highest number used, 9.
        for (int i = 0; i < 12; ++i) player.Update();
        EXPECT_EQ(player.GetMouseState()->clientX, c.lastX);
        if (c.whole) {
            EXPECT_EQ(player.GetPosition(), c.frames);
        }
    }
    platform::SetProgramFolder({});
}

}  // namespace
