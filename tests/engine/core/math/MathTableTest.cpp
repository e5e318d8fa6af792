#include "engine/core/MathTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const float kPi = 3.14159265358979f;

class MathTableTest : public ::testing::Test {
protected:
    void SetUp() override { InitMathTables(); }
};

TEST_F(MathTableTest, EverySineEntryIsTheRoundedSineOfItsAngle) {
    const double step = std::bit_cast<float>(0x38C90FDBu);
    int mismatches = 0;
    for (int i = 0; i < 0x10000; ++i) {
        const float expected = static_cast<float>(std::sin(i * step));
        if (std::bit_cast<uint32_t>(GetSin(i)) != std::bit_cast<uint32_t>(expected)) {
            ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The table as it was first built, every entry in extended precision: a quicker build must
// give the same bits, or battles would not replay.
TEST_F(MathTableTest, EverySineEntryIsTheExtendedPrecisionSineRounded) {
    const long double step = std::bit_cast<float>(0x38C90FDBu);
    int mismatches = 0;
    for (int i = 0; i < 0x10000; ++i) {
        const float expected = static_cast<float>(std::sin(static_cast<long double>(i) * step));
        if (std::bit_cast<uint32_t>(GetSin(i)) != std::bit_cast<uint32_t>(expected)) {
            ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(MathTableTest, AnglesWrapTo16BitsAndCosineIsAQuarterTurnAhead) {
    EXPECT_EQ(GetSin(0x4000), 1.0f);
    EXPECT_EQ(GetCos(0), 1.0f);
    EXPECT_EQ(GetSin(0), 0.0f);
    EXPECT_EQ(GetSin(0x8000), -8.742278e-08f);
    EXPECT_EQ(GetCos(0xC000), GetSin(0));
    EXPECT_EQ(GetSin(0x10000), GetSin(0));
    EXPECT_EQ(GetCos(0x10000), GetCos(0));
    EXPECT_EQ(GetSin(-0x4000), GetSin(0xC000));
    EXPECT_EQ(GetSin(-0x4000), -1.0f);
    EXPECT_EQ(GetCos(0x7FFFFFFF), GetSin(0x3FFF));  // wraps without overflow
    for (int angle : {0x123, 0x2000, 0x5555, 0x9ABC, 0xFFFF}) {
        EXPECT_EQ(GetCos(angle), GetSin(angle + 0x4000)) << angle;
    }
}

TEST_F(MathTableTest, RadianToAngleTruncatesTowardZeroThenMasks) {
    const struct {
        float radians;
        int angle;
    } cases[] = {
        {0.0f, 0},
        {kPi, 0x7FFF},
        {kPi / 2, 0x3FFF},
        {-kPi / 2, 0xC001},
        {2 * kPi, 0xFFFF},
        {7.0f, 73012 & 0xFFFF},  // 7 * 10430.378 = 73012.6: above a turn wraps
        {-7.0f, -73012 & 0xFFFF},
        {1.0e-3f, 10},
        {-1.0e-3f, 0xFFF6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RadianToAngle(c.radians), c.angle) << c.radians;
    }
}

TEST_F(MathTableTest, RadianToAngleStaysDefinedForHugeAndNonFiniteInput) {
    // Products beyond 2^63 are multiples of 65536, so they mask to 0.
    EXPECT_EQ(RadianToAngle(FLT_MAX), 0);
    EXPECT_EQ(RadianToAngle(-FLT_MAX), 0);
    EXPECT_EQ(RadianToAngle(1.0e30f), 0);
    // 2^31 * k no longer fits an int; the low bits still come out right.
    const float big = 3.0e6f;  // product 31291133789.0625 (k is 10430.3779296875)
    EXPECT_EQ(RadianToAngle(big), static_cast<int>(31291133789LL & 0xFFFF));
    EXPECT_EQ(RadianToAngle(-big), static_cast<int>(-31291133789LL & 0xFFFF));
    EXPECT_EQ(RadianToAngle(std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(RadianToAngle(-std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(RadianToAngle(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST_F(MathTableTest, FastSqrtExactCases) {
    EXPECT_EQ(FastSqrt(0.0f), 0.0f);
    EXPECT_EQ(FastSqrt(4.0f), 2.0f);
    EXPECT_EQ(FastSqrt(2.0f), 1.4142135f);
    EXPECT_EQ(FastSqrt(0.25f), 0.5f);
    EXPECT_EQ(FastSqrt(1.0f), 1.0f);
    EXPECT_EQ(FastSqrt(65536.0f), 256.0f);
    EXPECT_EQ(FastSqrt(1.0f / 1024.0f), 1.0f / 32.0f);
}

TEST_F(MathTableTest, FastSqrtIsWithinTableResolutionAcrossTheRange) {
    // Only the top 15 mantissa bits of x count: relative error below 2^-16, plus the
    // rounding of the table entry.
    const double bound = std::ldexp(1.0, -16) + std::ldexp(1.0, -23);
    double worst = 0.0;
    auto check = [&](float x) {
        const double exact = std::sqrt(static_cast<double>(x));
        worst = std::max(worst, std::fabs(FastSqrt(x) - exact) / exact);
    };
    for (float x = 1.0e-30f; x < 1.0e30f; x *= 1.0013f) {
        check(x);
    }
    // Every table entry, with the ignored low mantissa bits all set (the worst case).
    for (uint32_t i = 0; i < 0x10000; ++i) {
        check(std::bit_cast<float>(0x3F000000u | (i << 8) | 0xFFu));
    }
    EXPECT_LT(worst, bound);
}

// For normal x the root is the correctly rounded root of x with its low 8 mantissa bits
// cleared: for every 15-bit mantissa top, over exponents of both parities, whatever the low bits.
TEST_F(MathTableTest, FastSqrtIsTheRootOfTheTopMantissaBits) {
    int wrong = 0;
    for (uint32_t top = 0; top < 0x8000; ++top) {
        for (uint32_t exponent : {1u, 2u, 100u, 126u, 127u, 128u, 129u, 200u, 253u, 254u}) {
            for (uint32_t low : {0x00u, 0x01u, 0x80u, 0xFFu}) {
                const uint32_t bits = (exponent << 23) | (top << 8) | low;
                const float root = std::sqrt(std::bit_cast<float>(bits & ~0xFFu));
                wrong += std::bit_cast<uint32_t>(FastSqrt(std::bit_cast<float>(bits))) !=
                         std::bit_cast<uint32_t>(root);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(MathTableTest, RotateXYTurnsInPlaceFromTheOldValues) {
    float x = 1.0f;
    float y = 0.0f;
    EXPECT_EQ(RotateXY(&x, &y, 0x4000), &x);
    EXPECT_NEAR(x, 0.0f, 1e-6f);
    EXPECT_EQ(y, 1.0f);

    x = 3.0f;
    y = 4.0f;
    RotateXY(&x, &y, 0x8000);
    EXPECT_NEAR(x, -3.0f, 1e-6f);
    EXPECT_NEAR(y, -4.0f, 1e-6f);
}

}  // namespace
