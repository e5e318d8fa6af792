#pragma once
// Stand-in for the DirectInput 8 interface: it creates the keyboard, mouse and joystick
// devices and hands them the SDL events of the window's pump. All of it runs on the thread
// that pumps the window.
#include "platform/input/InputResult.h"
#include "platform/window/SdlAccess.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class InputDevice;
class KeyboardDevice;
class MouseDevice;
class JoystickDevice;

// One attached joystick as enumeration reports it.
struct JoystickInstance {
    int index = 0;     // SDL device index
    std::string name;  // UTF-8
};

class InputSystem final : private EventListener {
public:
    // Most joysticks enumeration reports, as DirectInput's table holds.
    static constexpr int kMaxJoysticks = 16;

    InputSystem();
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // Starts SDL's event and joystick parts and listens to the window thread's events; call
    // on that thread. False when events cannot be had at all.
    bool Open();

    // One SDL event, in pump order (the pump hands them over; tests may call it directly).
    void HandleEvent(const SDL_Event& event);
    // Whether the window has the input focus (assumed until the window reports otherwise).
    bool HasFocus() const { return focus_; }

    std::unique_ptr<KeyboardDevice> CreateKeyboard();
    std::unique_ptr<MouseDevice> CreateMouse();
    // Calls back for every attached joystick in SDL's order until the callback returns false.
    // DIERR_NOTINITIALIZED when SDL's joystick part did not start.
    InputResult EnumJoysticks(const std::function<bool(const JoystickInstance&)>& callback);
    // Opens an enumerated joystick; DIERR_NOTFOUND when it has gone.
    InputResult CreateJoystick(const JoystickInstance& instance,
                               std::unique_ptr<JoystickDevice>& device);

private:
    friend class InputDevice;
    void Attach(InputDevice* device);
    void Detach(InputDevice* device);
    void OnSdlEvent(const SDL_Event& event) override;
    void HandleWindowEvent(const SDL_Event& event);

    std::vector<InputDevice*> devices_;
    bool focus_ = true;
    bool eventsStarted_ = false;
    bool joysticksStarted_ = false;
    bool listening_ = false;
};

}  // namespace platform
