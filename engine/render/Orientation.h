#pragma once
// The orientation that models and cameras keep: unit axes right, up and front (the rows of
// their rotation), turned about an axis or aimed along a direction.
#include <cstdint>

#include "engine/core/Vector3.h"

namespace orientation {

enum class Axis { X, Y, Z };

// Turns the axes about the x, y or z axis by angle (65536 a turn): each becomes its row of
// rotation x (right, up, front).
void Turn(Axis axis, int32_t angle, CVector3& right, CVector3& up, CVector3& front);

// Right and up at right angles to front (a unit vector), up on the side of referenceUp (for a
// front straight up or down, the z axis away from it). Right is front x up, or the opposite
// when rightFromFrontCrossUp is false.
void Aim(const CVector3& front, CVector3 referenceUp, bool rightFromFrontCrossUp, CVector3& right, CVector3& up);

// The axes of a view from eye to target, up on the side of up (the y axis when null).
void LookAt(const CVector3& eye, const CVector3& target, const CVector3* up, CVector3& right, CVector3& upAxis,
            CVector3& front);

}  // namespace orientation
