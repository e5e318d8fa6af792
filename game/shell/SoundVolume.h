#pragma once
// A list's volume (1.0 full) as the sound manager's 0-255; values outside, and values that are
// not numbers, are held to that range.
#include <cmath>
#include <cstdint>

inline int32_t ListVolumeTo255(float volume) {
    if (!(volume > 0.0f)) {
        return 0;
    }
    return volume >= 1.0f ? 255 : static_cast<int32_t>(std::floor(volume * 255.0f));
}
