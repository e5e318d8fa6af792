/*
 * Holds a pair of floats, zero by default, with a dot product and a difference that leave both
 * operands unchanged.
 */
#pragma once
// Two floats for 2D code.

class CVector2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    CVector2() = default;
    CVector2(float x_, float y_) : x(x_), y(y_) {}

    float Dot(const CVector2& other) const { return y * other.y + x * other.x; }
    CVector2 operator-(const CVector2& other) const { return CVector2(x - other.x, y - other.y); }
};
