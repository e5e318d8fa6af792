#pragma once
// Small vector helpers shared by frames and models.
#include <cmath>

#include "engine/core/Matrix.h"
#include "engine/core/Vector3.h"

namespace boxmath {

// A zero vector stays zero.
inline CVector3 Normalised(const CVector3& v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) return v;
    return {v.x / length, v.y / length, v.z / length};
}

inline CVector3 CrossOf(const CVector3& a, const CVector3& b) {
    CVector3 r;
    r.Cross(a, b);
    return r;
}

// The first three elements of a matrix row (1 to 4).
inline CVector3 Row(const CMatrix& m, int row) { return {m.Get(row, 1), m.Get(row, 2), m.Get(row, 3)}; }

inline float Axis(const CVector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Whether the line through p along d meets the box (bounds inclusive): p inside, or the point
// where the line crosses the near face of an axis (x, y, z in turn) lies within the other two
// axes. The sign of the line parameter is not tested; a coordinate that is not a number lies
// within no bounds.
inline bool LineMeetsBox(const CVector3& p, const CVector3& d, const CVector3& low, const CVector3& high) {
    auto inside = [&](const CVector3& v, int skip) {
        for (int axis = 0; axis < 3; ++axis)
            if (axis != skip && !(Axis(low, axis) <= Axis(v, axis) && Axis(v, axis) <= Axis(high, axis))) return false;
        return true;
    };
    if (inside(p, -1)) return true;
    for (int axis = 0; axis < 3; ++axis) {
        float step = Axis(d, axis);
        if (step == 0.0f) continue;
        float face = step < 0.0f ? Axis(high, axis) : Axis(low, axis);
        float t = (face - Axis(p, axis)) / step;
        if (inside(CVector3(p.x + d.x * t, p.y + d.y * t, p.z + d.z * t), axis)) return true;
    }
    return false;
}

}  // namespace boxmath
