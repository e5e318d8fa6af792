/*
 * Starts the SDL parts that input needs, creates the devices and passes events on to them. Devices
 * add themselves to devices_ when constructed and leave it when destroyed; the list does not own
 * them. Window events stop here and only change the focus, while other events go to each device in
 * the order of attachment.
 */
#include "platform/input/InputSystem.h"

#include "platform/input/InputDevice.h"
#include "platform/input/JoystickDevice.h"
#include "platform/input/KeyboardDevice.h"
#include "platform/input/MouseDevice.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

InputSystem::InputSystem() = default;

InputSystem::~InputSystem() {
    if (listening_) {
        RemoveEventListener(this);
    }
    // Devices may outlive the system. LoseSystem clears their pointer to it, so their destructors
    // do not call Detach on a destroyed object. It must run before the joystick part quits,
    // because joystick devices close their SDL handles in it.
    for (InputDevice* device : devices_) {
        device->LoseSystem();
    }
    devices_.clear();
    if (joysticksStarted_) {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    if (eventsStarted_) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

bool InputSystem::Open() {
    // Each part has its own flag, so calling Open again retries only what failed, and the
    // destructor quits only what was started here.
    if (!eventsStarted_) {
        eventsStarted_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    }
    if (!joysticksStarted_) {
        // Devices follow the window's focus themselves (see InputDevice); SDL must not drop
        // joystick input while it thinks no window has the keyboard.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        joysticksStarted_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    }
    if (eventsStarted_ && !listening_) {
        AddEventListener(this);
        listening_ = true;
    }
    // A failed joystick start does not fail Open; keyboard and mouse still work, and the joystick
    // calls return DIERR_NOTINITIALIZED.
    return eventsStarted_;
}

void InputSystem::OnSdlEvent(const SDL_Event& event) { HandleEvent(event); }

void InputSystem::HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT) {
        HandleWindowEvent(event);
        return;
    }
    // Handlers must not create or destroy devices, since that changes the list during this loop.
    for (InputDevice* device : devices_) {
        device->HandleEvent(event);
    }
}

void InputSystem::HandleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focus_ = false;
        for (InputDevice* device : devices_) {
            device->LoseInput();
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Regained focus does not acquire anything; each device has to call Acquire again.
        focus_ = true;
        break;
    default:
        break;
    }
}

std::unique_ptr<KeyboardDevice> InputSystem::CreateKeyboard() {
    return std::make_unique<KeyboardDevice>(*this);
}

std::unique_ptr<MouseDevice> InputSystem::CreateMouse() {
    return std::make_unique<MouseDevice>(*this);
}

InputResult InputSystem::EnumJoysticks(
    const std::function<bool(const JoystickInstance&)>& callback) {
    if (!joysticksStarted_) {
        return DIERR_NOTINITIALIZED;
    }
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        JoystickInstance instance;
        instance.index = i;
        const char* name = SDL_JoystickNameForIndex(i);
        instance.name = name != nullptr ? name : "";
        // Stopping early is the caller's choice and still returns DI_OK.
        if (!callback(instance)) {
            break;
        }
    }
    return DI_OK;
}

InputResult InputSystem::CreateJoystick(const JoystickInstance& instance,
                                        std::unique_ptr<JoystickDevice>& device) {
    // Any device the caller held is destroyed first, so on failure the pointer is empty.
    device.reset();
    if (!joysticksStarted_) {
        return DIERR_NOTINITIALIZED;
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(instance.index);
    if (joystick == nullptr) {
        return DIERR_NOTFOUND;
    }
    // The device takes over the handle and closes it.
    device = std::make_unique<JoystickDevice>(*this, joystick);
    return DI_OK;
}

void InputSystem::Attach(InputDevice* device) {
    devices_.push_back(device);
}

void InputSystem::Detach(InputDevice* device) {
    devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
}

}  // namespace platform
