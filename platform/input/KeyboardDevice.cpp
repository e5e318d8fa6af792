/*
 * Turns SDL key events into a table of key states and a bounded queue of changes. HandleEvent
 * updates the table whether or not the device is acquired, but Record queues only while it is.
 * GetState copies the table, and GetData empties the queue from the front.
 */
#include "platform/input/KeyboardDevice.h"

#include "platform/input/KeyCodes.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

KeyboardDevice::KeyboardDevice(InputSystem& system) : InputDevice(system) {}

InputResult KeyboardDevice::SetBufferSize(uint32_t records) {
    // The size can change only while unacquired, as the change discards the queue. Until it is set
    // the size is 0, and each change counts as overflow.
    if (IsAcquired()) {
        return DIERR_INVALIDPARAM;
    }
    bufferSize_ = records;
    buffer_.clear();
    buffer_.reserve(records);
    return DI_OK;
}

InputResult KeyboardDevice::GetState(KeyStates& keys) const {
    const InputResult result = ReadResult();
    if (result == DI_OK) {
        keys = keys_;
    }
    return result;
}

InputResult KeyboardDevice::GetData(KeyRecord* records, uint32_t& count) {
    const InputResult result = ReadResult();
    if (result != DI_OK) {
        count = 0;
        return result;
    }
    // A short read leaves the rest queued. With size 2 and three changes the third is dropped;
    // reading one record returns DI_BUFFEROVERFLOW, and the next read returns the second with
    // DI_OK.
    const uint32_t delivered = std::min<uint32_t>(count, static_cast<uint32_t>(buffer_.size()));
    std::copy_n(buffer_.begin(), delivered, records);
    buffer_.erase(buffer_.begin(), buffer_.begin() + delivered);
    count = delivered;
    const bool overflowed = overflowed_;
    overflowed_ = false;
    return overflowed ? DI_BUFFEROVERFLOW : DI_OK;
}

void KeyboardDevice::OnAcquire() {
    // Only the queue is emptied; keys_ stays, so a key already held still reads as down.
    buffer_.clear();
    overflowed_ = false;
}

void KeyboardDevice::HandleEvent(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) {
        return;
    }
    const uint8_t code = ScancodeToDik(event.key.keysym.scancode);
    if (code == 0) {
        return;
    }
    const bool down = event.type == SDL_KEYDOWN;
    // Compared before the table is updated, so a second press or release in a row is not queued.
    const bool changed = (keys_[code] != 0) != down;
    keys_[code] = down ? 0x80 : 0x00;
    if (changed && event.key.repeat == 0) {
        Record(code, down);
    }
}

void KeyboardDevice::Record(uint8_t code, bool down) {
    if (!IsAcquired()) {
        return;
    }
    if (buffer_.size() >= bufferSize_) {
        overflowed_ = true;
        return;
    }
    buffer_.push_back(KeyRecord{code, down ? 0x80u : 0x00u});
}

}  // namespace platform
