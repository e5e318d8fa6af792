/*
 * Builds the axis-aligned boxes that let a hit test skip a whole pool. Points of flight are
 * gathered with Add, and the corners of a box volume go through the same Add before the result is
 * widened by a margin. A volume with unsound numbers becomes a box that meets everything, so a
 * doubtful case costs a closer test and loses no hit.
 */
#include "game/weapons/FlightBounds.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kShortestEdge = 1.0f;  // below this the planes' directions are too rough
constexpr float kMarginBase = 0.5f;
constexpr float kMarginPerSize = 0.01f;   // of the box's largest extent
constexpr float kMarginPerPlace = 0.001f;  // of the largest coordinate

bool IsFinite(const CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float LengthOf(const CVector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Finite corners, edges of some length, and six unit normals: then a point inside all planes
// lies within rounding of the corners' hull.
bool IsSoundBox(const BoxVolume& volume) {
    for (const CVector3& corner : volume.corners) {
        if (!IsFinite(corner)) return false;
    }
    const CVector3& origin = volume.corners[0];
    for (int edge : {1, 2, 4}) {
        if (!(LengthOf(volume.corners[edge] - origin) >= kShortestEdge)) return false;
    }
    for (const float* plane : volume.planes) {
        const float n2 = plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2];
        // The negated range also refuses a normal with a NaN in it, since both comparisons then
        // fail.
        if (!(n2 > 0.99f && n2 < 1.01f) || !std::isfinite(plane[3])) return false;
    }
    return true;
}

}  // namespace

void FlightBounds::Add(const CVector3& point) {
    // A NaN taken as the first point would stay: comparisons with it fail, and std::min and
    // std::max then keep their first argument.
    if (std::isnan(point.x) || std::isnan(point.y) || std::isnan(point.z)) {
        return;
    }
    if (m_empty) {
        m_low = m_high = point;
        m_empty = false;
        return;
    }
    m_low = CVector3(std::min(m_low.x, point.x), std::min(m_low.y, point.y), std::min(m_low.z, point.z));
    m_high = CVector3(std::max(m_high.x, point.x), std::max(m_high.y, point.y), std::max(m_high.z, point.z));
}

FlightBounds FlightBounds::AroundVolume(const BoxVolume& volume) {
    FlightBounds box;
    if (!IsSoundBox(volume)) {
        // MayMeet looks at m_empty before m_everywhere, so without this the box would meet
        // nothing.
        box.m_empty = false;
        box.m_everywhere = true;
        return box;
    }
    for (const CVector3& corner : volume.corners) {
        box.Add(corner);
    }
    const CVector3 size = box.m_high - box.m_low;
    const float extent = std::max({size.x, size.y, size.z});
    const float place = std::max({std::fabs(box.m_low.x), std::fabs(box.m_low.y), std::fabs(box.m_low.z),
                                  std::fabs(box.m_high.x), std::fabs(box.m_high.y), std::fabs(box.m_high.z)});
    // Corners from 0 to 10 on all axes give 0.5 + 0.1 + 0.01 = 0.61, so the box runs from -0.61 to
    // 10.61.
    const float margin = kMarginBase + kMarginPerSize * extent + kMarginPerPlace * place;
    box.m_low = CVector3(box.m_low.x - margin, box.m_low.y - margin, box.m_low.z - margin);
    box.m_high = CVector3(box.m_high.x + margin, box.m_high.y + margin, box.m_high.z + margin);
    return box;
}
