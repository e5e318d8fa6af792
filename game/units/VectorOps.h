#pragma once
// Small vector sums the unit classes compute, one float operation per component.
#include "engine/core/Vector3.h"

inline CVector3 Plus(const CVector3& a, const CVector3& b) { return CVector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline CVector3 Times(const CVector3& v, float s) { return CVector3(v.x * s, v.y * s, v.z * s); }
inline float Dot(const CVector3& a, const CVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
