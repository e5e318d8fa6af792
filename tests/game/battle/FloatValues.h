#pragma once
// Float values a file may hold that are not finite numbers.
#include <cmath>
#include <limits>

namespace float_values {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The fuzzer's value: a NaN with the sign bit set.
inline const float kNegativeNaN = std::copysign(kNaN, -1.0f);

}  // namespace float_values
