#pragma once
// A 3D position or direction: three floats, copied by value. Row-vector convention:
// Transform computes (x, y, z, 1) x matrix.

class CMatrix;

class CVector3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    CVector3() = default;
    CVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    float LengthSq() const;
    // Through FastSqrt.
    float Length() const;
    float Dot(const CVector3& other) const;
    // this := a x b (a or b may be this).
    CVector3& Cross(const CVector3& a, const CVector3& b);
    // Not guarded: a zero vector becomes non-finite.
    CVector3& Normalize();
    // this := (x, y, z, 1) x matrix, without division by w.
    CVector3& Transform(const CMatrix& matrix);
    // Angle in radians between two unit vectors.
    float AngleTo(const CVector3& other) const;

    CVector3 operator-(const CVector3& other) const;
    CVector3& Copy(const CVector3& other);
    CVector3& operator+=(const CVector3& other);
    CVector3& operator*=(const CMatrix& matrix);
};

static_assert(sizeof(CVector3) == 12, "CVector3 is three packed floats");
