#pragma once
// A screen pixel coordinate from a float, truncated toward zero.
#include <cstdint>

// False, with out untouched, for a value no 32-bit integer holds (not a number, or far past any
// screen).
inline bool ToPixel(float value, int32_t& out) {
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return false;
    out = int32_t(value);
    return true;
}
