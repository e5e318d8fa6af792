/*
 * Tracks whether a device may be read, using its link to the InputSystem and two flags. The system
 * calls LoseInput when focus goes and LoseSystem when it is destroyed; ReadResult turns the state
 * left behind into a result code.
 */
#include "platform/input/InputDevice.h"

#include "platform/input/InputSystem.h"

namespace platform {

InputDevice::InputDevice(InputSystem& system) : system_(&system) {
    system_->Attach(this);
}

InputDevice::~InputDevice() {
    // After LoseSystem there is no list left to leave.
    if (system_ != nullptr) {
        system_->Detach(this);
    }
}

InputResult InputDevice::Acquire() {
    if (system_ == nullptr) {
        return DIERR_NOTINITIALIZED;
    }
    if (!system_->HasFocus()) {
        return DIERR_OTHERAPPHASPRIO;
    }
    // Acquiring twice skips OnAcquire, so input already gathered is kept.
    if (!acquired_) {
        acquired_ = true;
        OnAcquire();
    }
    lost_ = false;
    return DI_OK;
}

InputResult InputDevice::Unacquire() {
    acquired_ = false;
    lost_ = false;
    return DI_OK;
}

InputResult InputDevice::ReadResult() const {
    if (system_ == nullptr) {
        return DIERR_NOTINITIALIZED;
    }
    if (lost_) {
        return DIERR_INPUTLOST;
    }
    return acquired_ ? DI_OK : DIERR_NOTACQUIRED;
}

void InputDevice::LoseInput() {
    // A device that was not acquired keeps reporting DIERR_NOTACQUIRED instead of DIERR_INPUTLOST.
    if (acquired_) {
        acquired_ = false;
        lost_ = true;
    }
}

void InputDevice::LoseSystem() {
    OnSystemGone();
    system_ = nullptr;
    acquired_ = false;
    lost_ = false;
}

}  // namespace platform
