#pragma once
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
// zero), correctly rounded.
float FastSqrt(float x);

// Rotates (x, y) in place by an angle; returns x.
float* RotateXY(float* x, float* y, int angle);
