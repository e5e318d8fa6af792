/*
 * Vector, matrix, plane and ray helpers for a left-handed, row-vector convention: a vector is
 * multiplied from the left, and translation sits in the fourth matrix row. The larger operations
 * are built from the small vector functions, and results depend only on the arguments. Degenerate
 * input is caught by exact comparison with zero, giving a zero result or false, so nearly
 * degenerate input still goes through and can yield very large values.
 */
#include "platform/d3dx/Math.h"

#include <cmath>

namespace d3dx {

Vector3 Vec3Subtract(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vector3 Vec3Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Vec3Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float Vec3Length(const Vector3& v) { return std::sqrt(Vec3Dot(v, v)); }

Vector3 Vec3Normalize(const Vector3& v) {
    float length = Vec3Length(v);
    // A zero vector has no direction; returning zero avoids NaN components.
    if (length == 0.0f) return {0, 0, 0};
    return {v.x / length, v.y / length, v.z / length};
}

Vector4 Vec4Transform(const Vector4& v, const Matrix& m) {
    Vector4 r;
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
    r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
    return r;
}

// Treats v as a point: w = 1 brings in the translation row, and the division by the resulting w
// completes a projection. A resulting w of 0 gives the zero vector.
Vector3 Vec3TransformCoord(const Vector3& v, const Matrix& m) {
    Vector4 r = Vec4Transform({v.x, v.y, v.z, 1.0f}, m);
    if (r.w == 0.0f) return {0, 0, 0};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vector3 Vec3TransformNormal(const Vector3& v, const Matrix& m) {
    // With w = 0 the translation row drops out, so directions only rotate and scale. The result is
    // not normalised again.
    Vector4 r = Vec4Transform({v.x, v.y, v.z, 0.0f}, m);
    return {r.x, r.y, r.z};
}

Matrix MatrixIdentity() { return gfx::IdentityMatrix(); }

// With row vectors the product applies a first and b second, so swapping the arguments changes the
// result.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// Gauss-Jordan elimination with partial pivoting.
bool MatrixInverse(const Matrix& m, Matrix* out) {
    // The left half starts as m and the right half as the identity; the row steps that turn the
    // left into the identity turn the right into the inverse. Working on a copy in double limits
    // rounding, lets out be m itself and leaves out untouched on failure.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m.m[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // Taking the largest remaining entry keeps the division from magnifying rounding errors.
        // If even that is zero, the matrix is singular.
        for (int row = col + 1; row < 4; ++row)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
        if (a[pivot][col] == 0.0) return false;
        for (int j = 0; j < 8; ++j) std::swap(a[col][j], a[pivot][j]);
        double scale = 1.0 / a[col][col];
        for (int j = 0; j < 8; ++j) a[col][j] *= scale;
        for (int row = 0; row < 4; ++row) {
            if (row == col || a[row][col] == 0.0) continue;
            // Saved first, because the loop below overwrites a[row][col] in its own pass.
            double factor = a[row][col];
            for (int j = 0; j < 8; ++j) a[row][j] -= factor * a[col][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out->m[i][j] = float(a[i][j + 4]);
    return true;
}

Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    Matrix r{};
    float yScale = 1.0f / std::tan(fovY * 0.5f);
    r.m[0][0] = yScale / aspect;
    r.m[1][1] = yScale;
    // Maps depth zNear to 0 and zFar to 1 after the division by w, which m[2][3] sets to the view
    // depth. With 1 and 101, z = 101 gives 101 * 1.01 - 1.01 = 101, and 101 / 101 = 1. The two
    // distances must differ.
    r.m[2][2] = zFar / (zFar - zNear);
    r.m[2][3] = 1.0f;
    r.m[3][2] = -zNear * zFar / (zFar - zNear);
    return r;
}

Matrix MatrixOrthoLH(float width, float height, float zNear, float zFar) {
    Matrix r{};
    r.m[0][0] = 2.0f / width;
    r.m[1][1] = 2.0f / height;
    // Depth is linear here as w stays 1: with planes 1 and 5, z = 3 gives 0.75 - 0.25 = 0.5.
    r.m[2][2] = 1.0f / (zFar - zNear);
    r.m[3][2] = zNear / (zNear - zFar);
    r.m[3][3] = 1.0f;
    return r;
}

Plane PlaneFromPoints(const Vector3& p1, const Vector3& p2, const Vector3& p3) {
    // The order of the points decides which way the normal faces; swapping p2 and p3 flips it.
    // Points on one line give a plane of zeros.
    Vector3 n = Vec3Normalize(Vec3Cross(Vec3Subtract(p2, p1), Vec3Subtract(p3, p1)));
    return {n.x, n.y, n.z, -Vec3Dot(n, p1)};
}

Plane PlaneNormalize(const Plane& p) {
    float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (length == 0.0f) return {0, 0, 0, 0};
    // d is scaled along with the normal, so the plane keeps the same points and PlaneDotCoord then
    // returns a signed distance.
    return {p.a / length, p.b / length, p.c / length, p.d / length};
}

float PlaneDotCoord(const Plane& p, const Vector3& v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }

bool PlaneIntersectLine(const Plane& p, const Vector3& v1, const Vector3& v2, Vector3* out) {
    Vector3 direction = Vec3Subtract(v2, v1);
    Vector3 normal{p.a, p.b, p.c};
    float dot = Vec3Dot(normal, direction);
    if (dot == 0.0f) return false;
    // The position along the line from v1 to v2, not limited to 0 to 1, so hits beyond either
    // point count. For the plane z = 2 and a line from z = 0 to z = 4, t = 2 / 4 = 0.5. The plane
    // need not be normalised, as its scale cancels out.
    float t = -PlaneDotCoord(p, v1) / dot;
    *out = {v1.x + t * direction.x, v1.y + t * direction.y, v1.z + t * direction.z};
    return true;
}

bool IntersectTri(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& origin,
                  const Vector3& direction, float* u, float* v, float* distance) {
    const Vector3 edge1 = Vec3Subtract(p1, p0);
    const Vector3 edge2 = Vec3Subtract(p2, p0);
    const Vector3 p = Vec3Cross(direction, edge2);
    // The sign of det tells which side the ray meets; only zero is refused, so both faces can be
    // hit.
    const float det = Vec3Dot(edge1, p);
    if (det == 0.0f) return false;  // the ray runs in the triangle's plane
    const float inverse = 1.0f / det;
    const Vector3 s = Vec3Subtract(origin, p0);
    const float hitU = Vec3Dot(s, p) * inverse;
    // Written as a negated range test so that NaN is rejected as well.
    if (!(hitU >= 0.0f && hitU <= 1.0f)) return false;
    const Vector3 q = Vec3Cross(s, edge1);
    const float hitV = Vec3Dot(direction, q) * inverse;
    if (!(hitV >= 0.0f && hitU + hitV <= 1.0f)) return false;
    const float t = Vec3Dot(edge2, q) * inverse;
    if (!(t >= 0.0f)) return false;
    // Outputs are optional and written only on a hit. The hit point is p0 + u * edge1 + v * edge2,
    // and distance counts in lengths of direction.
    if (u) *u = hitU;
    if (v) *v = hitV;
    if (distance) *distance = t;
    return true;
}

}  // namespace d3dx
