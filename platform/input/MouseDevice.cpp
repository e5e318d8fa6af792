/*
 * Gathers mouse events into motion, wheel and button values that GetState hands out and resets,
 * and tracks the cursor position separately. Motion, wheel and new presses count only while the
 * device is acquired; the cursor and held buttons are followed at all times. OnAcquire clears the
 * gathered values, so a new acquisition starts from zero.
 */
#include "platform/input/MouseDevice.h"

#include <SDL.h>

namespace platform {

MouseDevice::MouseDevice(InputSystem& system) : InputDevice(system) {
    int x = 0;
    int y = 0;
    // Seeds the position from SDL, so the cursor getters have a value before the first mouse
    // event.
    SDL_GetMouseState(&x, &y);
    SDL_Window* focus = SDL_GetMouseFocus();
    MoveCursor(focus != nullptr ? SDL_GetWindowID(focus) : 0, x, y);
}

MouseDevice::~MouseDevice() {
    if (relative_) {
        SetRelativeMode(false);
    }
}

bool MouseDevice::SetRelativeMode(bool on) {
    if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) != 0) {
        return false;
    }
    // Changed only on success, so the destructor turns relative mode off only if this device
    // turned it on.
    relative_ = on;
    return true;
}

InputResult MouseDevice::GetState(MouseState& state) {
    const InputResult result = ReadResult();
    if (result != DI_OK) {
        return result;
    }
    state.x = motionX_;
    state.y = motionY_;
    state.z = wheel_;
    // A click that starts and ends between two reads is gone from down_ but still in pressed_, so
    // it shows as 0x80 once. A button still held stays in down_ and shows again next time.
    const uint8_t shown = down_ | pressed_;
    for (int i = 0; i < kButtonCount; ++i) {
        state.buttons[i] = (shown >> i) & 1 ? 0x80 : 0x00;
    }
    // The values are amounts since the last read, so reading takes them; a second reader would
    // miss them.
    motionX_ = motionY_ = wheel_ = 0;
    pressed_ = 0;
    return DI_OK;
}

void MouseDevice::GetCursorPos(int32_t& x, int32_t& y) const {
    x = screenX_;
    y = screenY_;
}

void MouseDevice::GetClientPos(int32_t& x, int32_t& y) const {
    x = clientX_;
    y = clientY_;
}

// SDL numbers the middle button 2 and the right one 3, while the state puts right before middle.
// The extra buttons 4 to 8 become 3 to 7, which still fit the eight-bit masks; others give -1.
int MouseDevice::ButtonIndex(int sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return sdlButton >= SDL_BUTTON_X1 && sdlButton < SDL_BUTTON_X1 + 5 ? sdlButton - 1 : -1;
    }
}

// down_ is kept, so a button held since before the acquisition still reads as down.
void MouseDevice::OnAcquire() {
    motionX_ = motionY_ = wheel_ = 0;
    pressed_ = 0;
}

void MouseDevice::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION:
        MoveCursor(event.motion.windowID, event.motion.x, event.motion.y);
        if (IsAcquired()) {
            motionX_ += event.motion.xrel;
            motionY_ += event.motion.yrel;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        MoveCursor(event.button.windowID, event.button.x, event.button.y);
        SetButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
        if (IsAcquired()) {
            // A flipped wheel reports the opposite sign, so it is negated back: a flipped -1
            // counts as one notch of +1.
            const int32_t notches =
                event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            wheel_ += notches * kWheelDelta;
        }
        break;
    default:
        break;
    }
}

void MouseDevice::MoveCursor(uint32_t windowId, int32_t x, int32_t y) {
    clientX_ = x;
    clientY_ = y;
    int left = 0;
    int top = 0;
    // Without a known window the offset stays 0 and the screen position equals the client
    // position.
    if (SDL_Window* window = windowId != 0 ? SDL_GetWindowFromID(windowId) : nullptr) {
        SDL_GetWindowPosition(window, &left, &top);
    }
    screenX_ = left + x;
    screenY_ = top + y;
}

void MouseDevice::SetButton(int sdlButton, bool down) {
    const int index = ButtonIndex(sdlButton);
    if (index < 0) {
        return;
    }
    const uint8_t bit = static_cast<uint8_t>(1u << index);
    if (down) {
        down_ |= bit;
        // Presses are latched only while acquired, but releases always clear down_, so a button
        // let go while unacquired does not stick.
        if (IsAcquired()) {
            pressed_ |= bit;
        }
    } else {
        down_ &= static_cast<uint8_t>(~bit);
    }
}

}  // namespace platform
