/*
 * Drives a CDirectInput on a window of the test thread and checks the keyboard, mouse and joystick
 * blocks it fills. A test pushes SDL events, runs one frame, which pumps them into the window and
 * then refreshes the devices, and reads the blocks; what is pushed after a frame belongs to the
 * next one. The blocks keep lasting states, such as a held key, apart from what belongs to one
 * frame, such as events, deltas and button changes. Text input polling and the error texts are
 * checked at the end.
 */
#include "engine/core/DInputError.h"
#include "engine/core/DirectInput.h"
#include "engine/core/ImeEdit.h"
#include "platform/ime/TextInput.h"
#include "tests/engine/core/input/TestWindow.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace input_test;

namespace {

// The scan code is both the index into the key states and the low part of an event word: pressing
// A gives 0x801E, releasing it 0x001E.
constexpr uint8_t kKeyA = 0x1E;
constexpr uint8_t kKeyLeftShift = 0x2A;

// The application is declared before the input so that it is registered, with its window, by the
// time the input is constructed, and outlives it.
class DirectInputTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(app_.Failed()); }

    // Called by the tests and not by SetUp, as some check the state before it. A failed assertion
    // here ends only this helper, not the test that called it.
    void Init(uint8_t fullScreen = 0) {
        ASSERT_TRUE(input_.Init(CInputDesc{800, 600, fullScreen, 0}));
    }

    // One frame: pump the window, then read the devices.
    bool Frame() {
        // The pump comes first so that a focus change or loop message has reached the window
        // before the devices are read. The result is that of the refresh, false while suspended.
        Pump();
        return input_.Refresh();
    }

    const KeyboardBlock& Keys() const { return *input_.GetKeyboardState(); }
    const MouseBlock& Mouse() const { return *input_.GetMouseState(); }
    int EventCount() const {
        // A zero word ends the list; the bound of 16 stops the scan when the block is full and no
        // zero follows.
        int count = 0;
        while (count < 16 && Keys().events[count] != 0) ++count;
        return count;
    }

    TestApplication app_;
    CDirectInput input_;
};

TEST_F(DirectInputTest, ReadsNothingBeforeInit) {
    PushKey(SDL_SCANCODE_A, true);
    EXPECT_FALSE(Frame());
    const KeyboardBlock zero{};
    EXPECT_EQ(std::memcmp(&Keys(), &zero, sizeof(zero)), 0);
}

// The end of a size/move or menu loop resumes an active window with devices or without: before
// Init a refresh then succeeds and, having no device, still reads nothing.
TEST_F(DirectInputTest, LoopsEndingBeforeInitResumeAndReadNothing) {
    // Each way out is paired with its own way in. A goes down inside the loop and up after it, and
    // neither edge may show in the block.
    for (const UINT end : {WM_EXITSIZEMOVE, WM_EXITMENULOOP}) {
        SCOPED_TRACE(end);
        platform::SendMessage(app_.GetHwnd(), end == WM_EXITSIZEMOVE ? WM_ENTERSIZEMOVE : WM_ENTERMENULOOP, 0, 0);
        EXPECT_TRUE(input_.IsSuspended());
        PushKey(SDL_SCANCODE_A, true);
        EXPECT_FALSE(Frame());
        platform::SendMessage(app_.GetHwnd(), end, 0, 0);
        EXPECT_FALSE(input_.IsSuspended());
        PushKey(SDL_SCANCODE_A, false);
        EXPECT_TRUE(Frame());
        const KeyboardBlock zero{};
        EXPECT_EQ(std::memcmp(&Keys(), &zero, sizeof(zero)), 0);
    }
}

TEST_F(DirectInputTest, KeyboardBlockHoldsKeyStatesAndTheFramesEvents) {
    Init();
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_A, false);
    PushKey(SDL_SCANCODE_LSHIFT, true);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Keys().keys[kKeyA], 0x00);
    EXPECT_EQ(Keys().keys[kKeyLeftShift], 0x80);
    ASSERT_EQ(EventCount(), 3);
    EXPECT_EQ(Keys().events[0], 0x801Eu);
    EXPECT_EQ(Keys().events[1], 0x001Eu);
    EXPECT_EQ(Keys().events[2], 0x802Au);

    ASSERT_TRUE(Frame());
    EXPECT_EQ(EventCount(), 0);
    EXPECT_EQ(Keys().keys[kKeyLeftShift], 0x80) << "held keys stay down";

    for (int i = 0; i < 12; ++i) {
        PushKey(SDL_SCANCODE_A, true);
        PushKey(SDL_SCANCODE_A, false);
    }
    ASSERT_TRUE(Frame());
    EXPECT_EQ(EventCount(), 16) << "at most 16 events a frame";
}

TEST_F(DirectInputTest, MouseBlockHoldsMotionWheelAndButtonEdges) {
    Init();
    // The first pair is the position, the second the relative motion. Two wheel notches read as
    // 240, 120 each, and the right button sits at index 1.
    PushMotion(120, 80, 5, -3);
    PushWheel(2);
    PushButton(SDL_BUTTON_RIGHT, true, 120, 80);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Mouse().deltaX, 5);
    EXPECT_EQ(Mouse().deltaY, -3);
    EXPECT_EQ(Mouse().deltaZ, 240);
    EXPECT_EQ(Mouse().clientX, 120);
    EXPECT_EQ(Mouse().clientY, 80);
    EXPECT_EQ(Mouse().buttons[1], 1);
    EXPECT_EQ(Mouse().changed[1], 1);
    EXPECT_EQ(Mouse().buttons[0], 0);

    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(Frame());
        EXPECT_EQ(Mouse().buttons[1], 1);
        EXPECT_EQ(Mouse().changed[1], 0) << "held: no change";
        EXPECT_EQ(Mouse().deltaZ, 0);
    }
    PushButton(SDL_BUTTON_RIGHT, false, 120, 80);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Mouse().buttons[1], 0);
    EXPECT_EQ(Mouse().changed[1], 1);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Mouse().changed[1], 0);
}

TEST_F(DirectInputTest, FullScreenStartsAtTheCentreWithClientEqualToScreen) {
    Init(/*fullScreen=*/1);
    // No frame has run yet: Init itself puts the cursor at half of 800 by 600.
    EXPECT_EQ(Mouse().clientX, 400);
    EXPECT_EQ(Mouse().clientY, 300);
    EXPECT_EQ(Mouse().posZ, 0);
    input_.SetMousePosition(10, 20, 30);
    EXPECT_EQ(Mouse().posZ, 30);
    PushMotion(33, 44, 1, 1);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Mouse().screenX, 33);
    EXPECT_EQ(Mouse().clientX, Mouse().screenX);
    EXPECT_EQ(Mouse().clientY, Mouse().screenY);
}

TEST_F(DirectInputTest, AnInactiveWindowSuspendsWithoutRepeatingTheLastEvents) {
    Init();
    PushKey(SDL_SCANCODE_LSHIFT, true);
    PushButton(SDL_BUTTON_LEFT, true);
    PushMotion(1, 1, 7, 7);
    ASSERT_TRUE(Frame());
    ASSERT_EQ(EventCount(), 1);
    ASSERT_EQ(Mouse().changed[0], 1);

    PushFocus(false, app_.SdlWindowId());
    // The first pass handles the focus change itself and the second starts out suspended; neither
    // may show the shift press or the click of the frame before.
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_FALSE(Frame());
        EXPECT_TRUE(input_.IsSuspended());
        EXPECT_EQ(EventCount(), 0) << "a key press is not repeated while inactive";
        EXPECT_EQ(Mouse().changed[0], 0) << "a click is not repeated while inactive";
        EXPECT_EQ(Mouse().deltaX, 0);
        EXPECT_EQ(Keys().keys[kKeyLeftShift], 0x80) << "held states stay";
        EXPECT_EQ(Mouse().buttons[0], 1);
    }

    PushFocus(true, app_.SdlWindowId());
    PushKey(SDL_SCANCODE_A, true);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(input_.IsSuspended());
    ASSERT_EQ(EventCount(), 1);
    EXPECT_EQ(Keys().events[0], 0x801Eu);
}

TEST_F(DirectInputTest, LostInputKeepsStatesAndDropsTheLastEvents) {
    Init();
    PushKey(SDL_SCANCODE_LSHIFT, true);
    PushButton(SDL_BUTTON_LEFT, true);
    ASSERT_TRUE(Frame());
    ASSERT_EQ(EventCount(), 1);

    // The focus goes without the window hearing of it: the devices find their input lost.
    PushFocus(false, 0);
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_TRUE(Frame());
        EXPECT_EQ(EventCount(), 0);
        EXPECT_EQ(Mouse().changed[0], 0);
        EXPECT_EQ(Keys().keys[kKeyLeftShift], 0x80);
        EXPECT_EQ(Mouse().buttons[0], 1);
    }
    PushFocus(true, 0);
    PushKey(SDL_SCANCODE_A, true);
    ASSERT_TRUE(Frame());  // acquires again
    PushKey(SDL_SCANCODE_A, false);
    ASSERT_TRUE(Frame());
    ASSERT_EQ(EventCount(), 1);
    EXPECT_EQ(Keys().events[0], 0x001Eu);
}

TEST_F(DirectInputTest, SizeMoveAndMenuLoopsSuspendUntilTheyEnd) {
    Init();
    platform::SendMessage(app_.GetHwnd(), WM_ENTERSIZEMOVE, 0, 0);
    EXPECT_TRUE(input_.IsSuspended());
    // A stays down past both loops: its state must show on the first frame after them although its
    // event isn't reported.
    PushKey(SDL_SCANCODE_A, true);
    EXPECT_FALSE(Frame());
    platform::SendMessage(app_.GetHwnd(), WM_EXITSIZEMOVE, 0, 0);
    EXPECT_FALSE(input_.IsSuspended());
    platform::SendMessage(app_.GetHwnd(), WM_ENTERMENULOOP, 0, 0);
    EXPECT_TRUE(input_.IsSuspended());
    platform::SendMessage(app_.GetHwnd(), WM_EXITMENULOOP, 0, 0);
    EXPECT_FALSE(input_.IsSuspended());
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Keys().keys[kKeyA], 0x80);
    EXPECT_EQ(EventCount(), 0) << "the press came while the devices were let go";
}

TEST_F(DirectInputTest, WithoutAJoystickTheJoystickBlockStaysZero) {
    Init();
    ASSERT_TRUE(Frame());
    const JoystickBlock zero{};
    EXPECT_EQ(std::memcmp(input_.GetJoystickState(), &zero, sizeof(zero)), 0);
}

// Runs on a virtual joystick attached before Init, so that Init finds and opens it. SetUp calls
// Init, so these tests don't call it themselves.
class DirectInputJoystickTest : public DirectInputTest {
protected:
    void SetUp() override {
        DirectInputTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 8, 1);
        ASSERT_GE(index_, 0) << SDL_GetError();
        Init();
        // The lookup finds only a joystick that is already open, so a handle proves that Init
        // opened it. It is borrowed from the input and isn't closed here.
        handle_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index_));
        ASSERT_NE(handle_, nullptr) << "the input context opened the joystick";
    }
    void TearDown() override {
        // The input lets go of the joystick before the device is detached and the subsystem
        // closed.
        input_.Destroy();
        SDL_JoystickDetachVirtual(index_);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    void SetAxes(int16_t x, int16_t y, int16_t z, int16_t rx, int16_t ry, int16_t rz) {
        const int16_t values[] = {x, y, z, rx, ry, rz};
        // SDL applies virtual values at its next joystick update, so a frame must run before the
        // block shows them.
        for (int i = 0; i < 6; ++i) SDL_JoystickSetVirtualAxis(handle_, i, values[i]);
    }
    const JoystickBlock& Stick() const { return *input_.GetJoystickState(); }

    int index_ = -1;
    SDL_Joystick* handle_ = nullptr;
};

TEST_F(DirectInputJoystickTest, AxesSpanMinusOneToOneWithDeadZones) {
    SetAxes(32767, -32768, -32768, 32767, -32768, 32767);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Stick().x, 1.0f);
    EXPECT_EQ(Stick().y, -1.0f);
    EXPECT_EQ(Stick().z, -1.0f);
    EXPECT_EQ(Stick().rx, 1.0f);
    EXPECT_EQ(Stick().ry, -1.0f);
    EXPECT_EQ(Stick().rz, 1.0f);

    // 16000 of 32767 is about 0.49, just short of the half where the dead zone ends.
    SetAxes(16000, -16000, 32767, 0, 8000, -16000);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Stick().x, 0.0f) << "inside the dead zone";
    EXPECT_EQ(Stick().y, 0.0f);
    EXPECT_EQ(Stick().z, 1.0f) << "Z has no dead zone";
    EXPECT_EQ(Stick().rx, 0.0f);
    EXPECT_EQ(Stick().ry, 0.0f);
    EXPECT_EQ(Stick().rz, 0.0f);

    // 24575 is about 0.75 of full deflection. With half the range dead, (0.75 - 0.5) / (1 - 0.5)
    // gives 0.5.
    SetAxes(24575, 0, 0, 0, 0, 0);
    ASSERT_TRUE(Frame());
    EXPECT_NEAR(Stick().x, 0.5f, 1e-4f) << "past the dead zone the rest is stretched";
    EXPECT_EQ(Stick().z, 0.0f);
}

TEST_F(DirectInputJoystickTest, HatsAndButtons) {
    ASSERT_TRUE(Frame());
    EXPECT_EQ(Stick().pov[0], 4294967295.0f) << "a centred hat";
    SDL_JoystickSetVirtualHat(handle_, 0, SDL_HAT_LEFT);
    SDL_JoystickSetVirtualButton(handle_, 7, SDL_PRESSED);
    ASSERT_TRUE(Frame());
    // Hundredths of a degree clockwise from up: left is 270 degrees.
    EXPECT_EQ(Stick().pov[0], 27000.0f);
    EXPECT_EQ(Stick().buttons[7], 1);
    EXPECT_EQ(Stick().buttons[0], 0);
}

// Each Update asks for text input, and a frame turns it off if none came since the frame before.
// Initialize alone, even in Japanese mode, doesn't ask.
TEST_F(DirectInputTest, TextInputRunsOnlyWhileAnEditFieldPolls) {
    Init();
    CImeEdit ime;
    ime.Initialize(app_.GetHwnd(), CImeEdit::kModeJapanese, 255);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(platform::IsTextInputOn());
    ime.Update();  // a focused edit field
    EXPECT_TRUE(platform::IsTextInputOn());
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(platform::IsTextInputOn());
    ime.Update();
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(platform::IsTextInputOn());
    ASSERT_TRUE(Frame());  // the field lost the focus during the last frame
    EXPECT_FALSE(platform::IsTextInputOn());
}

TEST(DInputErrorTextTest, KnownCodesHaveTheirTextsAndOthersTheDefault) {
    EXPECT_STREQ(DINPUT_GetErrorText(1), "S_FALSE");
    // The codes are cast because they exceed the positive range of int32_t. 0x80070003 differs
    // from a known code only in its low digits and still gets the default text, as does 0.
    EXPECT_STREQ(DINPUT_GetErrorText(static_cast<int32_t>(0x8007001E)),
                 "入力デバイスのアクセス権を失った。再取得しなければならない。");
    EXPECT_STREQ(DINPUT_GetErrorText(static_cast<int32_t>(0x800704DF)),
                 "このオブジェクトは初期化済みである。");
    EXPECT_STREQ(DINPUT_GetErrorText(0), "定義されていないエラーです。");
    EXPECT_STREQ(DINPUT_GetErrorText(static_cast<int32_t>(0x80070003)),
                 "定義されていないエラーです。");
}

}  // namespace
