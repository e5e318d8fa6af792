#pragma once
// Small vector sums the unit classes compute, one float operation per component.
#include "engine/core/Vector3.h"

inline CVector3 Plus(const CVector3& a, const CVector3& b) { return CVector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline CVector3 Times(const CVector3& v, float s) { return CVector3(v.x * s, v.y * s, v.z * s); }
inline float Dot(const CVector3& a, const CVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Whether the height lies between the lowest and the highest of the triangle's corners: where a
// machine set onto the triangle's plane stands on the triangle's own height.
inline bool WithinHeightOf(float height, const CVector3& a, const CVector3& b, const CVector3& c) {
    const float low = a.y < b.y ? (a.y < c.y ? a.y : c.y) : (b.y < c.y ? b.y : c.y);
    const float high = a.y > b.y ? (a.y > c.y ? a.y : c.y) : (b.y > c.y ? b.y : c.y);
    return height >= low && height <= high;
}
