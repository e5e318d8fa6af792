#pragma once
// An axis-aligned box around points of flight, used to pass over whole pools in the unit hit
// tests: a pool whose flying entries all lie clear of a unit's box cannot hit that unit.
#include "engine/core/Frustum.h"
#include "engine/core/Vector3.h"

class FlightBounds {
public:
    // Widens the box to take in the point. A point with a NaN coordinate is left out: it is
    // never inside a box volume.
    void Add(const CVector3& point);
    bool IsEmpty() const { return m_empty; }

    // Everywhere a point inside all six planes of the volume can lie, with room for rounding
    // in the plane test. A volume that is not a sound box (not finite, flat, or planes that are
    // not unit normals) gives a box that meets everything.
    static FlightBounds AroundVolume(const BoxVolume& volume);

    // False only when the two boxes are certainly apart; an empty box meets nothing.
    bool MayMeet(const FlightBounds& other) const {
        if (m_empty || other.m_empty) return false;
        if (m_everywhere || other.m_everywhere) return true;
        return !(m_low.x > other.m_high.x || other.m_low.x > m_high.x || m_low.y > other.m_high.y ||
                 other.m_low.y > m_high.y || m_low.z > other.m_high.z || other.m_low.z > m_high.z);
    }

private:
    CVector3 m_low;
    CVector3 m_high;
    bool m_empty = true;
    bool m_everywhere = false;
};
