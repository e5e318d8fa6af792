#pragma once
// A colour byte from a float: the value truncated toward zero to a 32-bit integer, its low byte
// kept. A value that no 32-bit integer holds (NaN, beyond the range) gives 0, the low byte of
// the processor's own conversion result for it.
#include <cstdint>

inline uint32_t TruncatedLowByte(float value) {
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return 0;
    return uint32_t(int32_t(value)) & 0xFFu;
}
