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

    void BuildSine() {
        const long double step = std::bit_cast<float>(kAngleStepBits);
        for (int i = 0; i < kTableSize; ++i) {
            sine[i] = static_cast<float>(std::sin(static_cast<long double>(i) * step));
        }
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
