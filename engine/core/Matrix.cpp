/*
 * Builds, multiplies and inverts 4x4 transforms. Each builder replaces the whole matrix instead of
 * adding to it: rotations and scaling fill it through SetLinear, Identity is a scaling by 1, and
 * Translation sets its offsets on an identity. Products go through MultiplyMatrices, where the
 * left factor takes effect first. Both helpers work from copies, so a matrix may be its own
 * operand.
 */
#include "engine/core/Matrix.h"

#include <cassert>
#include <cstring>

#include "engine/core/MathTable.h"

namespace {

constexpr int kSize = 16;

// out := a x b; out may alias a or b. Works on local copies (held in registers, and checked
// once each by the address checker rather than at every element).
void MultiplyMatrices(float* out, const float* a, const float* b) {
    float left[kSize];
    float right[kSize];
    std::memcpy(left, a, sizeof(left));
    std::memcpy(right, b, sizeof(right));
    float result[kSize];
    for (int row = 0; row < 4; ++row) {
        const float* r = left + row * 4;
        for (int column = 0; column < 4; ++column) {
            // Scaling by 2 times a translation by 5 takes x = 1 to 7; the other order gives 12.
            result[row * 4 + column] = r[0] * right[column] + r[1] * right[4 + column] +
                                       r[2] * right[8 + column] + r[3] * right[12 + column];
        }
    }
    std::memcpy(out, result, sizeof(result));
}

// out := inverse of m through the 2x2 minors of its upper and lower row pairs, in double.
// Returns false, leaving out alone, when m is singular. out may alias m.
bool InvertMatrix(float* out, const float* m) {
    // The product of two floats is exact in double, so a minor rounds only at its subtraction.
    double a[kSize];
    for (int i = 0; i < kSize; ++i) {
        a[i] = m[i];
    }
    // s0 to s5 are the minors of rows 1 and 2, c0 to c5 those of rows 3 and 4, for column pairs
    // 12, 13, 14, 23, 24, 34. The determinant multiplies each by the minor of the other two
    // columns.
    const double s0 = a[0] * a[5] - a[1] * a[4];
    const double s1 = a[0] * a[6] - a[2] * a[4];
    const double s2 = a[0] * a[7] - a[3] * a[4];
    const double s3 = a[1] * a[6] - a[2] * a[5];
    const double s4 = a[1] * a[7] - a[3] * a[5];
    const double s5 = a[2] * a[7] - a[3] * a[6];
    const double c0 = a[8] * a[13] - a[9] * a[12];
    const double c1 = a[8] * a[14] - a[10] * a[12];
    const double c2 = a[8] * a[15] - a[11] * a[12];
    const double c3 = a[9] * a[14] - a[10] * a[13];
    const double c4 = a[9] * a[15] - a[11] * a[13];
    const double c5 = a[10] * a[15] - a[11] * a[14];
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Only an exact zero counts as singular; a nearly singular matrix is inverted and can give
    // very large elements.
    if (det == 0.0) {
        return false;
    }
    const double adjugate[kSize] = {
        a[5] * c5 - a[6] * c4 + a[7] * c3,   -a[1] * c5 + a[2] * c4 - a[3] * c3,
        a[13] * s5 - a[14] * s4 + a[15] * s3, -a[9] * s5 + a[10] * s4 - a[11] * s3,
        -a[4] * c5 + a[6] * c2 - a[7] * c1,  a[0] * c5 - a[2] * c2 + a[3] * c1,
        -a[12] * s5 + a[14] * s2 - a[15] * s1, a[8] * s5 - a[10] * s2 + a[11] * s1,
        a[4] * c4 - a[5] * c2 + a[7] * c0,   -a[0] * c4 + a[1] * c2 - a[3] * c0,
        a[12] * s4 - a[13] * s2 + a[15] * s0, -a[8] * s4 + a[9] * s2 - a[11] * s0,
        -a[4] * c3 + a[5] * c1 - a[6] * c0,  a[0] * c3 - a[1] * c1 + a[2] * c0,
        -a[12] * s3 + a[13] * s1 - a[14] * s0, a[8] * s3 - a[9] * s1 + a[10] * s0,
    };
    // For Scaling(2, 4, 5) the determinant is 8 * 5 = 40 and the first adjugate element 4 * 5 =
    // 20, giving 0.5.
    const double scale = 1.0 / det;
    for (int i = 0; i < kSize; ++i) {
        out[i] = static_cast<float>(adjugate[i] * scale);
    }
    return true;
}

}  // namespace

void CMatrix::Identity() { Scaling(1.0f, 1.0f, 1.0f); }

void CMatrix::SetInverse(const CMatrix& other) { InvertMatrix(m_data, other.m_data); }

void CMatrix::Invert() { InvertMatrix(m_data, m_data); }

void CMatrix::SetProduct(const CMatrix& a, const CMatrix& b) {
    MultiplyMatrices(m_data, a.m_data, b.m_data);
}

void CMatrix::Multiply(const CMatrix& other) { SetProduct(*this, other); }

CMatrix& CMatrix::operator*=(const CMatrix& other) {
    Multiply(other);
    return *this;
}

CMatrix CMatrix::operator*(const CMatrix& other) const {
    CMatrix result;
    result.SetProduct(*this, other);
    return result;
}

void CMatrix::SetLinear(float m11, float m12, float m13, float m21, float m22, float m23,
                        float m31, float m32, float m33) {
    const float rows[kSize] = {
        m11, m12, m13, 0.0f, m21, m22, m23, 0.0f, m31, m32, m33, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f,
    };
    std::memcpy(m_data, rows, sizeof(m_data));
}

// A quarter turn, 0x4000, takes the y axis to z; RotationY takes z to x, and RotationZ x to y.
void CMatrix::RotationX(int angle) {
    const float c = GetCos(angle);
    const float s = GetSin(angle);
    SetLinear(1.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, -s, c);
}

void CMatrix::RotationY(int angle) {
    const float c = GetCos(angle);
    const float s = GetSin(angle);
    SetLinear(c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c);
}

void CMatrix::RotationZ(int angle) {
    const float c = GetCos(angle);
    const float s = GetSin(angle);
    SetLinear(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

void CMatrix::Scaling(float x, float y, float z) {
    SetLinear(x, 0.0f, 0.0f, 0.0f, y, 0.0f, 0.0f, 0.0f, z);
}

void CMatrix::Translation(float x, float y, float z) {
    // Must come first, as it rewrites the fourth row too.
    Identity();
    Set(4, 1, x);
    Set(4, 2, y);
    Set(4, 3, z);
}

// Expects unit length, as nothing is normalised here. With x = y = 0 and z = w = 0.7071 the first
// row is about 0, -1, 0, so this turns the opposite way to RotationZ(0x4000).
void CMatrix::RotationQuaternion(const float* q) {
    const float x = q[0];
    const float y = q[1];
    const float z = q[2];
    const float w = q[3];
    SetLinear(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - z * w), 2.0f * (x * z + y * w),
              2.0f * (x * y + z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - x * w),
              2.0f * (x * z - y * w), 2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y));
}
