#pragma once
// The keyboard: the state of every key by scan code, and a buffer of key presses and
// releases gathered while acquired (key repeats are not events).
#include "platform/input/InputDevice.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

// One buffered key event: the scan code and 0x80 for a press, 0x00 for a release.
struct KeyRecord {
    uint32_t offset = 0;
    uint32_t data = 0;
};

class KeyboardDevice : public InputDevice {
public:
    static constexpr int kKeyCount = 256;
    using KeyStates = std::array<uint8_t, kKeyCount>;

    explicit KeyboardDevice(InputSystem& system);

    // How many events the buffer keeps; later ones are dropped until it is read.
    InputResult SetBufferSize(uint32_t records);
    // 0x80 for every key that is down, 0x00 for the others.
    InputResult GetState(KeyStates& keys) const;
    // Takes up to count events out of the buffer, oldest first; count becomes the number
    // delivered. DI_BUFFEROVERFLOW when events were dropped since the last read.
    InputResult GetData(KeyRecord* records, uint32_t& count);

protected:
    void OnAcquire() override;
    void HandleEvent(const SDL_Event& event) override;

private:
    void Record(uint8_t code, bool down);

    KeyStates keys_{};
    std::vector<KeyRecord> buffer_;
    uint32_t bufferSize_ = 0;
    bool overflowed_ = false;
};

}  // namespace platform
