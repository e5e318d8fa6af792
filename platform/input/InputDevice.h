#pragma once
// Base of the input devices. A device is read only while acquired, and like a DirectInput
// device in foreground, non-exclusive mode it loses its acquisition when the window loses
// the focus: the next read reports DIERR_INPUTLOST, and acquiring again needs the focus.
#include "platform/input/InputResult.h"

union SDL_Event;

namespace platform {

class InputSystem;

class InputDevice {
public:
    explicit InputDevice(InputSystem& system);
    virtual ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    InputResult Acquire();
    InputResult Unacquire();
    bool IsAcquired() const { return acquired_; }

protected:
    // DI_OK while the device may be read, else why it may not.
    InputResult ReadResult() const;
    bool HasSystem() const { return system_ != nullptr; }

    // Called when an acquisition starts: drops what gathered while unacquired.
    virtual void OnAcquire() {}
    // Called for every event the window's pump hands the input system.
    virtual void HandleEvent(const SDL_Event& event) {}
    // Called when the input system goes before the device does.
    virtual void OnSystemGone() {}

private:
    friend class InputSystem;
    void LoseInput();
    void LoseSystem();

    InputSystem* system_;
    bool acquired_ = false;
    bool lost_ = false;
};

}  // namespace platform
