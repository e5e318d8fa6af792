#pragma once
// The D3DX vector, matrix and plane functions the engine calls, on the Direct3D structures
// (row vectors, left-handed, translation in the fourth row).
#include "platform/gfx/D3D9Types.h"

namespace d3dx {

struct Vector3 {
    float x, y, z;
};
struct Vector4 {
    float x, y, z, w;
};
// a*x + b*y + c*z + d = 0.
struct Plane {
    float a, b, c, d;
};
using Matrix = gfx::D3DMATRIX;

Vector3 Vec3Subtract(const Vector3& a, const Vector3& b);
Vector3 Vec3Cross(const Vector3& a, const Vector3& b);
float Vec3Dot(const Vector3& a, const Vector3& b);
float Vec3Length(const Vector3& v);
// A zero vector stays zero.
Vector3 Vec3Normalize(const Vector3& v);
// (x, y, z, 1) x m, divided by w (w = 0 gives zero).
Vector3 Vec3TransformCoord(const Vector3& v, const Matrix& m);
// (x, y, z, 0) x m.
Vector3 Vec3TransformNormal(const Vector3& v, const Matrix& m);
Vector4 Vec4Transform(const Vector4& v, const Matrix& m);

Matrix MatrixIdentity();
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
// False (out untouched) for a singular matrix.
bool MatrixInverse(const Matrix& m, Matrix* out);
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar);

// The plane through three points, normal (p2 - p1) x (p3 - p1) normalised.
Plane PlaneFromPoints(const Vector3& p1, const Vector3& p2, const Vector3& p3);
Plane PlaneNormalize(const Plane& p);
float PlaneDotCoord(const Plane& p, const Vector3& v);
// Where the line through v1 and v2 meets the plane; false when it runs parallel.
bool PlaneIntersectLine(const Plane& p, const Vector3& v1, const Vector3& v2, Vector3* out);

// Whether the ray from origin along direction meets the triangle (either face) at a distance
// of 0 or more, in units of the direction's length; u and v are the barycentric coordinates
// of the hit toward p1 and p2. Outputs are written only on a hit (each may be null).
bool IntersectTri(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& origin,
                  const Vector3& direction, float* u, float* v, float* distance);

}  // namespace d3dx
