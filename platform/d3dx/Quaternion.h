#pragma once
// D3DX quaternion functions. Quaternions are x, y, z, w.
#include "platform/d3dx/Math.h"

namespace d3dx {

struct Quaternion {
    float x, y, z, w;
};

// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc: when the two
// lie in opposite half-spaces, b is negated first. Nearly equal quaternions interpolate
// linearly.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);

// The rotation matrix of a unit quaternion, for row vectors: the first row is
// (1 - 2(y² + z²), 2(xy + zw), 2(xz - yw)).
Matrix MatrixRotationQuaternion(const Quaternion& q);

}  // namespace d3dx
