#pragma once
// Small vector sums the unit classes compute, one float operation per component.
#include <algorithm>

#include "engine/core/Vector3.h"

inline CVector3 Plus(const CVector3& a, const CVector3& b) { return CVector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline CVector3 Times(const CVector3& v, float s) { return CVector3(v.x * s, v.y * s, v.z * s); }
inline float Dot(const CVector3& a, const CVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The height of the highest of the triangle's corners.
inline float HighestCorner(const CVector3& a, const CVector3& b, const CVector3& c) { return std::max({a.y, b.y, c.y}); }
// The height of the lowest of the triangle's corners.
inline float LowestCorner(const CVector3& a, const CVector3& b, const CVector3& c) { return std::min({a.y, b.y, c.y}); }

// The height of the plane (normal n, offset d) at (x, z).
inline float PlaneHeight(const CVector3& n, float d, float x, float z) { return (-n.x * x - n.z * z - d) / n.y; }

// A face (plane n, d; corners a, b, c) that pushes a machine aside and leans back sets it onto
// its plane, to the plane's height at (x, z), up or down, unless that height lies below `lowest`
// or above the face's highest corner: the plane of a steep face runs far below (or above) the
// face under the machine and would sink it into what it stands on or throw it into the sky.
// True with that height.
inline bool RidesOnto(const CVector3& n, float d, const CVector3& a, const CVector3& b, const CVector3& c, float x,
                      float z, float lowest, float* height) {
    if (!(n.y > 0.0f)) {
        return false;
    }
    *height = PlaneHeight(n, d, x, z);
    return *height >= lowest && *height <= HighestCorner(a, b, c);
}

// The lowest height a face may set a machine onto: never under the ground; for a machine that
// stands (on the ground or on a floor), never under where it stands; for one in the air, never
// under the face's lowest corner, unless that lifts it (a ramp whose foot stands above it).
inline float LowestRide(float ground, float y, bool standing, float lowestCorner) {
    return std::max(ground, standing ? y : std::min(y, lowestCorner));
}
