#pragma once
// The mouse: relative motion and wheel gathered while acquired, eight buttons, and the
// cursor position in the window and on the screen. In relative mode the pointer is held in
// the focused window and hidden, and the motion goes on however far the mouse moves; out of
// it the motion stops where the pointer leaves the window.
#include "platform/input/InputDevice.h"

#include <cstdint>

namespace platform {

// Wheel units of one notch.
constexpr int32_t kWheelDelta = 120;

// The mouse state read once a frame (DirectInput's 20-byte extended mouse state).
struct MouseState {
    int32_t x = 0;  // motion since the last read
    int32_t y = 0;
    int32_t z = 0;  // wheel, kWheelDelta per notch away from the user
    uint8_t buttons[8] = {};  // 0x80 while down
};

class MouseDevice : public InputDevice {
public:
    static constexpr int kButtonCount = 8;

    explicit MouseDevice(InputSystem& system);
    ~MouseDevice() override;

    // Motion and wheel since the last read, and the buttons. A button pressed since the last
    // read reads down once even when it was released again before the read.
    InputResult GetState(MouseState& state);
    // Cursor position on the screen and in the window's client area.
    void GetCursorPos(int32_t& x, int32_t& y) const;
    void GetClientPos(int32_t& x, int32_t& y) const;

    // Enters or leaves relative mode; leaving it puts the pointer back where the cursor
    // position says. False when the video driver has no relative mode (no window system).
    bool SetRelativeMode(bool on);

    // Button index of an SDL button number: left 0, right 1, middle 2, then X1, X2 and the
    // rest in order; -1 outside the eight.
    static int ButtonIndex(int sdlButton);

protected:
    void OnAcquire() override;
    void HandleEvent(const SDL_Event& event) override;

private:
    void MoveCursor(uint32_t windowId, int32_t x, int32_t y);
    void SetButton(int sdlButton, bool down);

    int32_t motionX_ = 0;
    int32_t motionY_ = 0;
    int32_t wheel_ = 0;
    uint8_t down_ = 0;     // bit per button
    uint8_t pressed_ = 0;  // pressed since the last read
    bool relative_ = false;
    int32_t clientX_ = 0;
    int32_t clientY_ = 0;
    int32_t screenX_ = 0;
    int32_t screenY_ = 0;
};

}  // namespace platform
