#pragma once
// A 4x4 float matrix in the Direct3D conventions: row vectors, left-handed, translation in
// the fourth row. The 16 floats are stored row by row (m11, m12, ... m44), 16-byte aligned.
// Rows and columns are counted from 1.

#include <cassert>
#include <cstring>

class CMatrix {
public:
    // All elements 0.
    CMatrix() { std::memset(m_data, 0, sizeof(m_data)); }
    CMatrix(const CMatrix& other) = default;
    CMatrix& operator=(const CMatrix& other) = default;

    // The 16 floats, usable as a D3DMATRIX.
    float* GetData() { return m_data; }
    const float* GetData() const { return m_data; }
    // Copies 16 floats.
    void SetData(const float* raw) { std::memcpy(m_data, raw, sizeof(m_data)); }

    float Get(int row, int column) const { return m_data[Index(row, column)]; }
    void Set(int row, int column, float value) { m_data[Index(row, column)] = value; }

    void Identity();
    // this := inverse of other. A singular matrix leaves this unchanged.
    void SetInverse(const CMatrix& other);
    void Invert();
    // this := a x b (a or b may be this).
    void SetProduct(const CMatrix& a, const CMatrix& b);
    void Multiply(const CMatrix& other);
    CMatrix& operator*=(const CMatrix& other);
    CMatrix operator*(const CMatrix& other) const;

    // Rotations by a 16-bit angle, sine and cosine from the engine's table.
    void RotationX(int angle);
    void RotationY(int angle);
    void RotationZ(int angle);
    void Scaling(float x, float y, float z);
    void Translation(float x, float y, float z);
    // From a quaternion given as x, y, z, w. The transpose of the D3DX form: the columns are
    // the rotated axes.
    void RotationQuaternion(const float* q);

private:
    static int Index(int row, int column) {
        assert(row >= 1 && row <= 4 && column >= 1 && column <= 4);
        return (row - 1) * 4 + (column - 1);
    }
    // The upper 3x3 block as given, translation 0, m44 = 1.
    void SetLinear(float m11, float m12, float m13, float m21, float m22, float m23, float m31,
                   float m32, float m33);

    alignas(16) float m_data[16];
};
