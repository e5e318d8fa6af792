#pragma once
// The console's waypoint marker: a world point shown on screen, on or off.
#include <cstdint>

#include "engine/core/Vector3.h"

class CWaypointMarker {
public:
    void SetPoint(const CVector3& point) { m_point = point; }
    void SetVisible(int32_t visible) { m_visible = visible != 0; }
    const CVector3& GetPoint() const { return m_point; }
    bool IsVisible() const { return m_visible; }

private:
    CVector3 m_point;
    bool m_visible = false;
};
