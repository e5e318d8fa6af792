#pragma once
// D3DX quaternion functions. Quaternions are x, y, z, w.

namespace d3dx {

struct Quaternion {
    float x, y, z, w;
};

// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc: when the two
// lie in opposite half-spaces, b is negated first. Nearly equal quaternions interpolate
// linearly.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);

}  // namespace d3dx
