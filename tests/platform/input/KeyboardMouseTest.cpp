/*
 * Checks the keyboard and mouse devices by pushing SDL events, pumping them into InputSystem and
 * reading the devices. The system passes input on to the devices it created, which report it both
 * as current state and, for the keyboard, as buffered events. A push has no effect on a device
 * until Pump runs. Acquisition and window focus decide whether a read succeeds, so the fixture
 * acquires both devices before each test.
 */
#include "platform/input/InputSystem.h"
#include "platform/input/KeyCodes.h"
#include "platform/input/KeyboardDevice.h"
#include "platform/input/MouseDevice.h"
#include "tests/platform/input/SdlEvents.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;
using namespace input_test;

namespace {

class InputDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(system_.Open());
        keyboard_ = system_.CreateKeyboard();
        mouse_ = system_.CreateMouse();
        // The size is set before Acquire and fixes how many key events are kept between reads; the
        // overflow test relies on the 16.
        ASSERT_EQ(keyboard_->SetBufferSize(16), DI_OK);
        ASSERT_EQ(keyboard_->Acquire(), DI_OK);
        ASSERT_EQ(mouse_->Acquire(), DI_OK);
    }

    // Hands the pushed events to the input system, as the window's pump does.
    void Pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            system_.HandleEvent(event);
        }
    }

    // Empties the keyboard buffer. count goes in as the room in records and comes back as the
    // number filled in; 32 is more than the 16 the buffer holds, so one call takes everything.
    std::vector<KeyRecord> ReadEvents(InputResult* result = nullptr) {
        KeyRecord records[32];
        uint32_t count = 32;
        const InputResult r = keyboard_->GetData(records, count);
        if (result != nullptr) *result = r;
        return std::vector<KeyRecord>(records, records + count);
    }

    InputSystem system_;
    std::unique_ptr<KeyboardDevice> keyboard_;
    std::unique_ptr<MouseDevice> mouse_;
};

// Keys on the extended part of the keyboard have the high bit set: keypad Enter is 0x9C, which is
// Return's 0x1C plus 0x80. Keys without a code give 0, and so do values outside the SDL scancode
// range, which must not index past a table.
TEST(KeyCodesTest, ScancodesMapToScanCodesByPosition) {
    const struct {
        SDL_Scancode scancode;
        uint8_t dik;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},      {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_0, 0x0B},           {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_Z, 0x2C},           {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_SPACE, 0x39},       {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F12, 0x58},         {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_RCTRL, 0x9D},       {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_UP, 0xC8},          {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},       {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_INSERT, 0xD2},      {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5},   {SDL_SCANCODE_INTERNATIONAL1, 0x73},
        {SDL_SCANCODE_INTERNATIONAL2, 0x70}, {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
        {SDL_SCANCODE_INTERNATIONAL4, 0x79}, {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
        {SDL_SCANCODE_MEDIASELECT, 0xED}, {SDL_SCANCODE_UNKNOWN, 0},
        {SDL_SCANCODE_F24, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScancodeToDik(c.scancode), c.dik) << SDL_GetScancodeName(c.scancode);
    }
    EXPECT_EQ(ScancodeToDik(-1), 0);
    EXPECT_EQ(ScancodeToDik(SDL_NUM_SCANCODES), 0);
}

TEST_F(InputDevicesTest, PressAndReleaseBetweenReadsGiveTwoEventsAndTheStateAtTheRead) {
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_A, false);
    PushKey(SDL_SCANCODE_LSHIFT, true);
    PushKey(SDL_SCANCODE_LSHIFT, true, /*repeat=*/true);
    Pump();

    // Reading the state does not consume buffered events: A is already up here, yet its press and
    // release are still delivered below.
    KeyboardDevice::KeyStates keys{};
    ASSERT_EQ(keyboard_->GetState(keys), DI_OK);
    EXPECT_EQ(keys[DIK_A], 0x00);
    EXPECT_EQ(keys[DIK_LSHIFT], 0x80);

    const std::vector<KeyRecord> events = ReadEvents();
    ASSERT_EQ(events.size(), 3u);  // the repeat is no event
    EXPECT_EQ(events[0].offset, DIK_A);
    EXPECT_EQ(events[0].data, 0x80u);
    EXPECT_EQ(events[1].offset, DIK_A);
    EXPECT_EQ(events[1].data, 0x00u);
    EXPECT_EQ(events[2].offset, DIK_LSHIFT);
    EXPECT_TRUE(ReadEvents().empty()) << "events are taken out of the buffer";

    ASSERT_EQ(keyboard_->GetState(keys), DI_OK);
    EXPECT_EQ(keys[DIK_LSHIFT], 0x80) << "a held key stays down";
}

// Ten presses and releases make 20 events for 16 places. The oldest 16 stay, so the records still
// alternate from a press, and the last four are lost. The overflow is reported by the read that
// follows it and is then cleared.
TEST_F(InputDevicesTest, BufferKeepsTheFirstSixteenEvents) {
    for (int i = 0; i < 10; ++i) {
        PushKey(SDL_SCANCODE_B, true);
        PushKey(SDL_SCANCODE_B, false);
    }
    Pump();
    InputResult result = DI_OK;
    const std::vector<KeyRecord> events = ReadEvents(&result);
    EXPECT_EQ(result, DI_BUFFEROVERFLOW);
    ASSERT_EQ(events.size(), 16u);
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].data, i % 2 == 0 ? 0x80u : 0x00u);
    }
    EXPECT_TRUE(ReadEvents(&result).empty());
    EXPECT_EQ(result, DI_OK);
}

TEST_F(InputDevicesTest, UnacquiredDevicesKeepNoEventsButFollowTheKeys) {
    keyboard_->Unacquire();
    PushKey(SDL_SCANCODE_C, true);
    Pump();
    KeyboardDevice::KeyStates keys{};
    EXPECT_EQ(keyboard_->GetState(keys), DIERR_NOTACQUIRED);
    EXPECT_TRUE(ReadEvents().empty());

    // C went down while the keyboard was unacquired, yet its state is known after Acquire. The
    // press itself is not replayed as an event.
    ASSERT_EQ(keyboard_->Acquire(), DI_OK);
    ASSERT_EQ(keyboard_->GetState(keys), DI_OK);
    EXPECT_EQ(keys[DIK_C], 0x80);
    EXPECT_TRUE(ReadEvents().empty());
}

// Losing the focus takes both devices away, and Acquire is refused until it returns. Regaining it
// restores nothing by itself: each device must be acquired again, as the mouse shows at the end.
TEST_F(InputDevicesTest, FocusLossLosesInputUntilTheFocusReturns) {
    PushFocus(false);
    Pump();
    KeyboardDevice::KeyStates keys{};
    MouseState mouse;
    EXPECT_EQ(keyboard_->GetState(keys), DIERR_INPUTLOST);
    EXPECT_EQ(mouse_->GetState(mouse), DIERR_INPUTLOST);
    EXPECT_EQ(keyboard_->Acquire(), DIERR_OTHERAPPHASPRIO);

    PushFocus(true);
    Pump();
    EXPECT_EQ(keyboard_->Acquire(), DI_OK);
    EXPECT_EQ(keyboard_->GetState(keys), DI_OK);
    EXPECT_EQ(mouse_->GetState(mouse), DIERR_INPUTLOST) << "not yet acquired again";
}

// Relative motion is summed, 3 + 4 and -1 + 5, while the client position is just the latest
// absolute one. A flipped wheel counts with its sign reversed, so 1 + 2 - 1 leaves two notches.
// GetState hands over the sums and resets them to zero.
TEST_F(InputDevicesTest, MouseMotionAndWheelAddUpUntilRead) {
    PushMotion(10, 20, 3, -1);
    PushMotion(14, 25, 4, 5);
    PushWheel(1);
    PushWheel(2);
    PushWheel(1, /*flipped=*/true);
    Pump();
    MouseState state;
    ASSERT_EQ(mouse_->GetState(state), DI_OK);
    EXPECT_EQ(state.x, 7);
    EXPECT_EQ(state.y, 4);
    EXPECT_EQ(state.z, 2 * kWheelDelta);
    int32_t x = 0, y = 0;
    mouse_->GetClientPos(x, y);
    EXPECT_EQ(x, 14);
    EXPECT_EQ(y, 25);
    mouse_->GetCursorPos(x, y);
    EXPECT_EQ(x, 14) << "no window: screen equals client";

    ASSERT_EQ(mouse_->GetState(state), DI_OK);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.y, 0);
    EXPECT_EQ(state.z, 0);

    PushWheel(-1);
    Pump();
    ASSERT_EQ(mouse_->GetState(state), DI_OK);
    EXPECT_EQ(state.z, -kWheelDelta);
}

// SDL numbers the middle button 2 and the right one 3, so those two change places, while later
// buttons are simply one less: 8 becomes 7. Button 9 has no place and gives -1.
TEST_F(InputDevicesTest, MouseButtonsMapLeftRightMiddleThenExtra) {
    const struct {
        int sdlButton;
        int index;
    } cases[] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2},
                 {SDL_BUTTON_X1, 3},   {SDL_BUTTON_X2, 4},    {8, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(MouseDevice::ButtonIndex(c.sdlButton), c.index);
        PushButton(c.sdlButton, true);
        Pump();
        MouseState state;
        ASSERT_EQ(mouse_->GetState(state), DI_OK);
        for (int i = 0; i < MouseDevice::kButtonCount; ++i) {
            EXPECT_EQ(state.buttons[i], i == c.index ? 0x80 : 0x00) << c.sdlButton;
        }
        // The release keeps this button from showing up in the next case.
        PushButton(c.sdlButton, false);
        Pump();
    }
    EXPECT_EQ(MouseDevice::ButtonIndex(9), -1);
}

// A press is remembered until the next read even if the button is up again by then; that read uses
// it up. Without this, a quick click between two frames would be missed.
TEST_F(InputDevicesTest, AClickBetweenTwoReadsIsSeenOnce) {
    PushButton(SDL_BUTTON_LEFT, true, 5, 6);
    PushButton(SDL_BUTTON_LEFT, false, 5, 6);
    Pump();
    MouseState state;
    ASSERT_EQ(mouse_->GetState(state), DI_OK);
    EXPECT_EQ(state.buttons[0], 0x80);
    ASSERT_EQ(mouse_->GetState(state), DI_OK);
    EXPECT_EQ(state.buttons[0], 0x00);
}

// Motion, wheel and the remembered click must all be dropped while unacquired, or the first read
// after Acquire would report old input.
TEST_F(InputDevicesTest, UnacquiredMouseGathersNoMotion) {
    mouse_->Unacquire();
    PushMotion(1, 1, 50, 50);
    PushWheel(3);
    PushButton(SDL_BUTTON_LEFT, true);
    PushButton(SDL_BUTTON_LEFT, false);
    Pump();
    ASSERT_EQ(mouse_->Acquire(), DI_OK);
    MouseState state;
    ASSERT_EQ(mouse_->GetState(state), DI_OK);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.z, 0);
    EXPECT_EQ(state.buttons[0], 0x00);
}

TEST_F(InputDevicesTest, DevicesOutlivingTheSystemReportNotInitialized) {
    auto system = std::make_unique<InputSystem>();
    auto keyboard = system->CreateKeyboard();
    // The keyboard is still owned by the test after its system is gone, so it must notice this and
    // fail instead of reaching into the destroyed system.
    system.reset();
    KeyboardDevice::KeyStates keys{};
    EXPECT_EQ(keyboard->Acquire(), DIERR_NOTINITIALIZED);
    EXPECT_EQ(keyboard->GetState(keys), DIERR_NOTINITIALIZED);
}

}  // namespace
