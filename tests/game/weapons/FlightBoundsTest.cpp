// The pass-over of pools in the unit hit tests: wherever a point counts as inside a unit's box
// volume, even by rounding at a face, edge or corner, the unit's reach must meet a flight
// through that point; well away from the box it must not, or nothing is passed over.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Frustum.h"
#include "engine/core/Matrix.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/weapons/FlightBounds.h"

namespace {

struct Placement {
    const char* what;
    float yaw, pitch;  // radians
    CVector3 at, low, high;
};

// The world matrix of a box turned by yaw about y, then pitched about its own x, placed at `at`.
CMatrix Placed(const Placement& p) {
    const float cy = std::cos(p.yaw), sy = std::sin(p.yaw), cp = std::cos(p.pitch), sp = std::sin(p.pitch);
    const float rows[4][3] = {{cy, 0, -sy}, {sy * sp, cp, cy * sp}, {sy * cp, -sp, cy * cp}, {p.at.x, p.at.y, p.at.z}};
    CMatrix m;
    m.Identity();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) m.Set(r + 1, c + 1, rows[r][c]);
    return m;
}

BoxVolume VolumeOf(const Placement& p) {
    BoxVolume v;
    CY3DVisualContext::GetBoxCornersAndPlanes(p.low, p.high, v.corners, v.planes, Placed(p));
    return v;
}

CVector3 Plus(const CVector3& a, const CVector3& b) { return CVector3(a.x + b.x, a.y + b.y, a.z + b.z); }

FlightBounds Through(const CVector3& point) {
    FlightBounds b;
    b.Add(point);
    return b;
}

// Points on and around every corner and face centre, a little inside and outside.
std::vector<CVector3> ProbesAround(const BoxVolume& v) {
    std::vector<CVector3> anchors(std::begin(v.corners), std::end(v.corners));
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}, {2, 3, 6, 7}, {0, 1, 4, 5}};
    for (const auto& f : faces) {
        CVector3 c;
        for (int i : f) c = Plus(c, v.corners[i]);
        anchors.push_back(CVector3(c.x * 0.25f, c.y * 0.25f, c.z * 0.25f));
    }
    std::vector<CVector3> probes;
    for (const CVector3& a : anchors) {
        for (float step : {0.0f, 1e-5f, 1e-4f, 1e-3f, 0.05f}) {
            for (const CVector3& d : {CVector3(1, 0, 0), CVector3(0, 1, 0), CVector3(0, 0, 1), CVector3(1, 1, 1)}) {
                probes.push_back(Plus(a, CVector3(d.x * step, d.y * step, d.z * step)));
                probes.push_back(a - CVector3(d.x * step, d.y * step, d.z * step));
            }
        }
    }
    return probes;
}

const Placement kPlacements[] = {
    {"upright at the origin", 0.0f, 0.0f, CVector3(0, 0, 0), CVector3(-3, 0, -3), CVector3(3, 10, 3)},
    {"turned, far out on the map", 0.5236f, 0.0f, CVector3(3000, 40, 1500), CVector3(-3, 0, -3), CVector3(3, 10, 3)},
    {"turned and tilted", 2.4f, 0.3f, CVector3(1200.25f, 12.5f, 907.75f), CVector3(-2.5f, -1, -4), CVector3(2.5f, 8.5f, 4)},
    {"long and thin", 1.1f, -0.7f, CVector3(-800, 3, 4090), CVector3(-1, -1, -60), CVector3(1, 1, 60)},
};

}  // namespace

TEST(FlightBounds, EveryPointInsideABoxVolumeMeetsTheUnitsReach) {
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.what);
        const BoxVolume volume = VolumeOf(p);
        const FlightBounds reach = FlightBounds::AroundVolume(volume);
        int inside = 0;
        for (const CVector3& probe : ProbesAround(volume)) {
            if (IsPointInFrustum(probe, volume)) {
                ++inside;
                EXPECT_TRUE(reach.MayMeet(Through(probe))) << probe.x << " " << probe.y << " " << probe.z;
            }
        }
        EXPECT_GT(inside, 50);  // the probes do reach the faces and corners
    }
}

TEST(FlightBounds, FlightsWellClearOfTheBoxArePassedOver) {
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.what);
        const BoxVolume volume = VolumeOf(p);
        const FlightBounds reach = FlightBounds::AroundVolume(volume);
        FlightBounds around;
        for (const CVector3& c : volume.corners) around.Add(c);
        CVector3 centre;
        for (const CVector3& c : volume.corners) centre = Plus(centre, CVector3(c.x / 8, c.y / 8, c.z / 8));
        EXPECT_TRUE(reach.MayMeet(Through(centre)));
        for (const CVector3& away : {CVector3(200, 0, 0), CVector3(0, -200, 0), CVector3(0, 0, 200)}) {
            EXPECT_FALSE(reach.MayMeet(Through(Plus(centre, away))));
        }
    }
}

TEST(FlightBounds, UnsoundVolumesAndEmptyFlights) {
    // A flat box has planes without direction, which take in points far away: never pass over.
    const Placement flat{"flat", 0.0f, 0.0f, CVector3(100, 0, 100), CVector3(-3, 2, -3), CVector3(3, 2, 3)};
    const BoxVolume volume = VolumeOf(flat);
    const CVector3 far(600, 2, -400);
    EXPECT_TRUE(IsPointInFrustum(far, volume));
    EXPECT_TRUE(FlightBounds::AroundVolume(volume).MayMeet(Through(far)));

    // A NaN position can never be inside a volume, and a pool with nothing in flight meets nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const FlightBounds unit = FlightBounds::AroundVolume(VolumeOf(kPlacements[0]));
    EXPECT_TRUE(Through(CVector3(nan, 0, 0)).IsEmpty());
    EXPECT_FALSE(unit.MayMeet(FlightBounds()));
}
