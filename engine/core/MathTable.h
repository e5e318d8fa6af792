#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

// 16-bit angles (65536 to a turn) with a precomputed sine table, and a square root of the top
// 15 mantissa bits. The table is process-wide and read-only once built.

// Builds the table. Called once when the game's run starts; later calls do nothing.
void InitMathTables();
// Counterpart of InitMathTables; the table stays.
void ReleaseMathTables();

// Sine and cosine of an angle; only its low 16 bits count.
float GetSin(int angle);
float GetCos(int angle);

// Radians to a 16-bit angle: truncated toward zero, then masked to 0..0xFFFF.
// Non-finite input gives 0.
int RadianToAngle(float radians);

// Square root of a non-negative float from the top 15 mantissa bits of x (the rest count as
// zero), correctly rounded. Inline: the contact update takes thousands a frame.
inline float FastSqrt(float x) {
    constexpr uint32_t kOneBits = 0x3F800000;  // 1.0f
    constexpr uint32_t kTwoBits = 0x40000000;  // 2.0f
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    if (bits == 0) {
        return 0.0f;
    }
    const uint32_t exponent = (((bits - kOneBits) >> 1) + kOneBits) & 0x7F800000u;
    // The root's mantissa for the top 15 mantissa bits and the parity of the exponent: [1, 2)
    // or [2, 4) times a power of 4. The square root is correctly rounded, so working it out
    // each time gives what a table of the 65536 cases would hold, without its cache misses.
    const uint32_t top = ((bits >> 8) & 0x7FFFu) << 8;
    const float scaled = std::bit_cast<float>(((bits & 0x800000u) != 0 ? kOneBits : kTwoBits) | top);
    const uint32_t mantissa = std::bit_cast<uint32_t>(std::sqrt(scaled)) & 0x007FFFFFu;
    return std::bit_cast<float>(exponent | mantissa);
}

// Rotates (x, y) in place by an angle; returns x.
float* RotateXY(float* x, float* y, int angle);
