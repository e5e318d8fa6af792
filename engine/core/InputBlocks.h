#pragma once
// The per-frame input records of the input context. The keyboard and mouse blocks are
// copied whole into recorded input frames, so their layouts are fixed.
#include <cstdint>

struct KeyboardBlock {
    uint8_t keys[256];   // by scan code: 0x80 down, 0x00 up
    uint32_t events[16]; // key events of the last refresh, oldest first: (0x80 press or
                         // 0x00 release) << 8 | scan code; 0 beyond the delivered ones
};
static_assert(sizeof(KeyboardBlock) == 320);

inline constexpr uint32_t kKeyEventPress = 0x8000;

// Whether the block's events hold a press of the key.
inline bool WasKeyPressed(const KeyboardBlock& keyboard, int key) {
    for (uint32_t event : keyboard.events) {
        if ((event & kKeyEventPress) != 0 && static_cast<int>(event & 0xFF) == key) return true;
    }
    return false;
}

struct MouseBlock {
    int32_t screenX;
    int32_t screenY;
    int32_t clientX;  // equal to screenX in full screen
    int32_t clientY;
    int32_t posZ;     // written only by SetMousePosition
    int32_t deltaX;   // motion since the last refresh
    int32_t deltaY;
    int32_t deltaZ;   // wheel, 120 per notch
    uint8_t buttons[8];  // 1 down, 0 up
    uint8_t changed[8];  // 1 when the button went down or up at the last refresh
};
static_assert(sizeof(MouseBlock) == 48);

struct JoystickBlock {
    float x, y, z;     // -1 to 1
    float rx, ry, rz;  // -1 to 1
    float slider[2];   // raw values
    float pov[4];      // hundredths of a degree; a centred hat reads 4294967295
    uint8_t buttons[32];  // 1 down
};

// Start description of the input context.
struct CInputDesc {
    int32_t screenWidth;
    int32_t screenHeight;
    uint8_t fullScreen;  // the client position is taken equal to the screen position
    uint8_t reserved;
};
