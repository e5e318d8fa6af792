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
