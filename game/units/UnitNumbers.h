#pragma once
// Float-to-integer conversion for values that come from data: truncation toward zero, with
// NaN giving 0 and values beyond the i32 range giving its ends (never undefined behaviour).
#include <cmath>
#include <cstdint>

inline int32_t TruncateToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    return int32_t(value);
}

// A heading turned by a step: headings are plain i32 values that run on past the ends of the
// range as two's complement does (the 16-bit angle they stand for is unchanged by it).
inline int32_t TurnedHeading(int32_t heading, int32_t step) { return int32_t(uint32_t(heading) + uint32_t(step)); }
