#include "engine/core/MathTable.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kTableSize = 0x10000;
constexpr int kAngleMask = 0xFFFF;
constexpr int kQuarterTurn = 0x4000;
constexpr uint32_t kAngleStepBits = 0x38C90FDB;      // 2*pi / 65536
constexpr uint32_t kRadianToAngleBits = 0x4622F983;  // 65536 / (2*pi)
constexpr double kIntLimit = 2147483648.0;

struct MathTables {
    float sine[kTableSize];

    MathTables() { BuildSine(); }

    // Each entry is the extended-precision sine of i * step rounded to float. The double sine
    // (many times quicker) rounds to the same float unless it lies next to the midpoint of two
    // floats, where its own rounding could tip the result: those few entries are worked out
    // in extended precision.
    void BuildSine() {
        const float step = std::bit_cast<float>(kAngleStepBits);
        for (int i = 0; i < kTableSize; ++i) {
            const double angle = static_cast<double>(i) * step;  // exact: 16 bits times 24
            const double value = std::sin(angle);
            const float rounded = static_cast<float>(value);
            if (NearMidpoint(value, rounded)) {
                sine[i] = static_cast<float>(std::sin(static_cast<long double>(angle)));
            } else {
                sine[i] = rounded;
            }
        }
    }

    // Whether value lies within a few units of the double's last place of a point halfway
    // between rounded and its float neighbour on value's side.
    static bool NearMidpoint(double value, float rounded) {
        const float toward = value >= rounded ? std::nextafter(rounded, 2.0f) : std::nextafter(rounded, -2.0f);
        const double midpoint = (static_cast<double>(rounded) + static_cast<double>(toward)) * 0.5;
        const double margin = 8.0 * (std::nextafter(std::fabs(value), 4.0) - std::fabs(value));
        return std::fabs(value - midpoint) <= margin;
    }
};

// Built on first use, so a reader that runs before InitMathTables never sees empty tables.
const MathTables& Tables() {
    static const MathTables tables;
    return tables;
}

}  // namespace

void InitMathTables() { Tables(); }

void ReleaseMathTables() {}

float GetSin(int angle) { return Tables().sine[angle & kAngleMask]; }

float GetCos(int angle) {
    const unsigned shifted = static_cast<unsigned>(angle) + kQuarterTurn;
    return Tables().sine[shifted & kAngleMask];
}

int RadianToAngle(float radians) {
    if (!std::isfinite(radians)) {
        return 0;
    }
    // The product of two floats is exact in double. Beyond the int range, fmod of the
    // truncated value (exact too) keeps the low 16 bits without an out-of-range conversion.
    const double product = static_cast<double>(radians) *
                           static_cast<double>(std::bit_cast<float>(kRadianToAngleBits));
    if (std::fabs(product) < kIntLimit) {
        return static_cast<int>(product) & kAngleMask;
    }
    const double wrapped = std::fmod(std::trunc(product), static_cast<double>(kTableSize));
    return static_cast<int>(wrapped) & kAngleMask;
}

float* RotateXY(float* x, float* y, int angle) {
    const float c = GetCos(angle);
    const float s = GetSin(angle);
    const float oldX = *x;
    const float oldY = *y;
    *x = c * oldX - s * oldY;
    *y = s * oldX + c * oldY;
    return x;
}
