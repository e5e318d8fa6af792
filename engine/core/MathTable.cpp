#include "engine/core/MathTable.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kTableSize = 0x10000;
constexpr int kAngleMask = 0xFFFF;
constexpr uint32_t kIndexMask = kTableSize - 1;
constexpr int kQuarterTurn = 0x4000;
constexpr uint32_t kMantissaMask = 0x007FFFFF;
constexpr uint32_t kExponentMask = 0x7F800000;
constexpr uint32_t kOneBits = 0x3F800000;            // 1.0f
constexpr uint32_t kTwoBits = 0x40000000;            // 2.0f
constexpr uint32_t kAngleStepBits = 0x38C90FDB;      // 2*pi / 65536
constexpr uint32_t kRadianToAngleBits = 0x4622F983;  // 65536 / (2*pi)
constexpr double kIntLimit = 2147483648.0;

struct MathTables {
    float sine[kTableSize];

    MathTables() { BuildSine(); }

    void BuildSine() {
        const long double step = std::bit_cast<float>(kAngleStepBits);
        for (int i = 0; i < kTableSize; ++i) {
            sine[i] = static_cast<float>(std::sin(static_cast<long double>(i) * step));
        }
    }
};

uint32_t MantissaOfRoot(uint32_t bits) {
    return std::bit_cast<uint32_t>(std::sqrt(std::bit_cast<float>(bits))) & kMantissaMask;
}

// The root's mantissa for the top 15 mantissa bits of x and the parity of its exponent:
// indices 0..32767 serve even biased exponents ([2, 4) times a power of 4), 32768..65535
// odd ones ([1, 2) times a power of 4). The square root is correctly rounded, so working it
// out each time gives what a table of the 65536 entries would hold, without its 256 KB of
// cache misses.
uint32_t RootMantissa(uint32_t index) {
    const uint32_t top = (index & 0x7FFFu) << 8;
    return MantissaOfRoot(((index & 0x8000u) != 0 ? kOneBits : kTwoBits) | top);
}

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

float FastSqrt(float x) {
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    if (bits == 0) {
        return 0.0f;
    }
    const uint32_t exponent = (((bits - kOneBits) >> 1) + kOneBits) & kExponentMask;
    const uint32_t mantissa = RootMantissa((bits >> 8) & kIndexMask);
    return std::bit_cast<float>(exponent | mantissa);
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
