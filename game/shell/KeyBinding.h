#pragma once
// Key binding codes of the player's twelve actions: 1 to 0xED is a keyboard key code, n << 16
// with n from 1 to 8 is mouse button n - 1, 0 binds nothing. Any other value binds nothing.
#include <cstdint>

constexpr int kActionCount = 12;
constexpr int32_t kLastKeyCode = 0xED;
constexpr int kMouseButtonCount = 8;

// The keyboard key code of a binding, or -1 when it names no key.
constexpr int KeyOfBinding(int32_t code) {
    return code >= 1 && code <= kLastKeyCode ? code : -1;
}

// The mouse button (0-7) of a binding, or -1 when it names no button.
constexpr int MouseButtonOfBinding(int32_t code) {
    const int32_t n = code >> 16;
    return (code & 0xFFFF) == 0 && n >= 1 && n <= kMouseButtonCount ? n - 1 : -1;
}
