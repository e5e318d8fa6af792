/*
 * Implements the vector arithmetic. Methods that return a reference change the vector in place and
 * return it, so calls can be chained; Length, and through it Normalize, depends on FastSqrt, while
 * AngleTo expects both vectors to be normalised already.
 */
#include "engine/core/Vector3.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MathTable.h"
#include "engine/core/Matrix.h"

float CVector3::LengthSq() const { return x * x + y * y + z * z; }

float CVector3::Length() const { return FastSqrt(LengthSq()); }

float CVector3::Dot(const CVector3& other) const {
    return z * other.z + y * other.y + x * other.x;
}

CVector3& CVector3::Cross(const CVector3& a, const CVector3& b) {
    // All three components are computed before any is stored, because a or b may be this very
    // vector.
    const CVector3 result(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    *this = result;
    return *this;
}

CVector3& CVector3::Normalize() {
    const float scale = 1.0f / Length();
    x *= scale;
    y *= scale;
    z *= scale;
    return *this;
}

CVector3& CVector3::Transform(const CMatrix& matrix) {
    // Each output needs all the old components, so they are copied before x is overwritten.
    // Elements 12 to 14 are added unscaled and act as the translation: the zero vector becomes
    // (m[12], m[13], m[14]).
    const CVector3 v = *this;
    const float* m = matrix.GetData();
    x = v.z * m[8] + v.y * m[4] + v.x * m[0] + m[12];
    y = v.z * m[9] + v.y * m[5] + v.x * m[1] + m[13];
    z = v.z * m[10] + v.y * m[6] + v.x * m[2] + m[14];
    return *this;
}

float CVector3::AngleTo(const CVector3& other) const {
    // Unit vectors normalised through FastSqrt can give a dot product just beyond 1.
    return std::acos(std::clamp(Dot(other), -1.0f, 1.0f));
}

CVector3 CVector3::operator-(const CVector3& other) const {
    return CVector3(x - other.x, y - other.y, z - other.z);
}

CVector3& CVector3::Copy(const CVector3& other) {
    *this = other;
    return *this;
}

CVector3& CVector3::operator+=(const CVector3& other) {
    x += other.x;
    y += other.y;
    z += other.z;
    return *this;
}

CVector3& CVector3::operator*=(const CMatrix& matrix) { return Transform(matrix); }
