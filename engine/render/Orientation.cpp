/*
 * Computes orientation axes by packing them into matrix rows to turn them, or by cross products to
 * aim them. LookAt derives a unit front and hands it to Aim, which finds right first and then up
 * from front and right. Nothing is kept between calls.
 */
#include "engine/render/Orientation.h"

#include "engine/core/Matrix.h"
#include "engine/render/DxConvert.h"

namespace orientation {
namespace {

CVector3 UnitOf(const CVector3& v) { return FromDx(d3dx::Vec3Normalize(ToDx(v))); }

CVector3 Cross(const CVector3& a, const CVector3& b) { return FromDx(d3dx::Vec3Cross(ToDx(a), ToDx(b))); }

void SetAxisRow(CMatrix& m, int row, const CVector3& v) {
    m.Set(row, 1, v.x);
    m.Set(row, 2, v.y);
    m.Set(row, 3, v.z);
    m.Set(row, 4, 0.0f);
}

CVector3 AxisRow(const CMatrix& m, int row) { return {m.Get(row, 1), m.Get(row, 2), m.Get(row, 3)}; }

}  // namespace

void Turn(Axis axis, int32_t angle, CVector3& right, CVector3& up, CVector3& front) {
    CMatrix rotation;
    if (axis == Axis::X) rotation.RotationX(angle);
    else if (axis == Axis::Y) rotation.RotationY(angle);
    else rotation.RotationZ(angle);
    CMatrix axes;
    axes.Identity();
    SetAxisRow(axes, 1, right);
    SetAxisRow(axes, 2, up);
    SetAxisRow(axes, 3, front);
    // With the rotation on the left, each new axis is a mix of the old three, so the turn is about
    // the object's own axes, not the world's.
    const CMatrix turned = rotation * axes;
    right = AxisRow(turned, 1);
    up = AxisRow(turned, 2);
    front = AxisRow(turned, 3);
}

void Aim(const CVector3& front, CVector3 referenceUp, bool rightFromFrontCrossUp, CVector3& right, CVector3& up) {
    // A vertical front is parallel to the usual y reference and their cross product would be zero,
    // so front (0, 1, 0) takes (0, 0, -1) instead.
    if (front.x == 0.0f && front.z == 0.0f && (front.y == 1.0f || front.y == -1.0f))
        referenceUp = CVector3(0, 0, -front.y);
    right = UnitOf(Cross(front, referenceUp));
    if (!rightFromFrontCrossUp) right = CVector3(-right.x, -right.y, -right.z);
    up = UnitOf(Cross(front, right));
}

void LookAt(const CVector3& eye, const CVector3& target, const CVector3* up, CVector3& right, CVector3& upAxis,
            CVector3& front) {
    // Made unit length because Aim tests a vertical front against exactly 1 or -1.
    front = UnitOf(target - eye);
    Aim(front, up ? *up : CVector3(0, 1, 0), false, right, upAxis);
}

}  // namespace orientation
