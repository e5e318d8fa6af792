#pragma once
// Copies between the engine's vectors and matrices and the D3DX structures (same layouts).
#include <cstring>

#include "engine/core/Matrix.h"
#include "engine/core/Vector3.h"
#include "platform/d3dx/Math.h"

inline d3dx::Vector3 ToDx(const CVector3& v) { return {v.x, v.y, v.z}; }
inline CVector3 FromDx(const d3dx::Vector3& v) { return CVector3(v.x, v.y, v.z); }

inline d3dx::Matrix ToDx(const CMatrix& m) {
    d3dx::Matrix r;
    std::memcpy(&r, m.GetData(), sizeof r);
    return r;
}

inline CMatrix FromDx(const d3dx::Matrix& m) {
    CMatrix r;
    r.SetData(&m.m[0][0]);
    return r;
}
