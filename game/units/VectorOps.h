#pragma once
// Small vector sums the unit classes compute, one float operation per component.
#include <algorithm>

#include "engine/core/Vector3.h"

inline CVector3 Plus(const CVector3& a, const CVector3& b) { return CVector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline CVector3 Times(const CVector3& v, float s) { return CVector3(v.x * s, v.y * s, v.z * s); }
inline float Dot(const CVector3& a, const CVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The height of the highest of the triangle's corners.
inline float HighestCorner(const CVector3& a, const CVector3& b, const CVector3& c) { return std::max({a.y, b.y, c.y}); }

// The height of the plane (normal n, offset d) at (x, z).
inline float PlaneHeight(const CVector3& n, float d, float x, float z) { return (-n.x * x - n.z * z - d) / n.y; }

// A face (plane n, d; corners a, b, c) that pushes a machine aside and leans back lets it ride up
// onto its plane, to the plane's height under the machine, unless that height would lower the
// machine or lift it above the face's highest corner: the plane of a steep face runs far below
// (or above) the face under the machine and would sink it into the ground or throw it into the
// sky. A face whose foot stands above the ground (a ramp on a kerb) is climbed as any other.
// True with that height.
inline bool RidesUpOnto(const CVector3& n, float d, const CVector3& a, const CVector3& b, const CVector3& c,
                        const CVector3& position, float* height) {
    if (!(n.y > 0.0f)) {
        return false;
    }
    *height = PlaneHeight(n, d, position.x, position.z);
    return *height >= position.y && *height <= HighestCorner(a, b, c);
}
