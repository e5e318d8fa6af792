/*
 * Builds one triangle fan for each squad member and each probe, with vertex 0 as the centre and
 * the rim after it. InitMember and SetProbeCount allocate the vertices, UpdateMember and
 * UpdateProbes place them, and Draw sends the shown fans to the device. SetZoom supplies the scale
 * for all radii, so it has to come before the updates that should use it.
 */
#include "game/interface/MapModeSensorRanges.h"

#include "engine/core/MathTable.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/interface/MapMode.h"
#include "game/interface/MapModeShapes.h"
#include "game/weapons/ProveBullet.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"

namespace {

// Angles are 16-bit, with 65536 to a full turn: 65536 / 512 = 128.
constexpr int32_t kCircleStep = 512;     // 128 steps a turn
constexpr int32_t kHalfSector = 5460;    // about 30 degrees
// Twenty steps of 546 make 10920, exactly twice kHalfSector, so the radar sector runs evenly to
// both sides of the heading.
constexpr int32_t kRadarSectorStep = 546;
constexpr int32_t kCircleTriangles = 128;
constexpr int32_t kSectorTriangles = 20;
constexpr int32_t kSensorWeaponTriangles = 30;

}  // namespace

bool CMapModeSensorRanges::InitMember(int32_t slot, bool hasRadar) {
    MemberRow* row = Row(slot);
    if (!row) return false;
    // A filled vertex list is what marks the slot as in use; UpdateMember and Draw pass over rows
    // where it is empty.
    row->vertices.assign(kVertices, MapShapeVertex(0, 0, kColour));
    row->hasRadar = hasRadar;
    row->radarOn = false;
    return true;
}

bool CMapModeSensorRanges::SetProbeCount(int32_t count) {
    // Replaces the whole list, so earlier SetProbe assignments are lost. A negative count gives an
    // empty list.
    m_probes.assign(size_t(count > 0 ? count : 0), Probe{});
    for (Probe& probe : m_probes) probe.vertices.assign(kVertices, MapShapeVertex(0, 0, kColour));
    return true;
}

bool CMapModeSensorRanges::SetProbe(int32_t index, const CProveBullet* pool, int32_t entry) {
    if (index < 0 || size_t(index) >= m_probes.size() || !pool) return false;
    Probe& probe = m_probes[size_t(index)];
    probe.pool = pool;
    probe.entry = entry;
    probe.radius = pool->GetRange();
    // Stays hidden until UpdateProbes finds the probe placed.
    probe.shown = false;
    return true;
}

void CMapModeSensorRanges::SetRadarOn(int32_t slot, bool on) {
    if (MemberRow* row = Row(slot)) row->radarOn = on;
}

void CMapModeSensorRanges::SetShown(int32_t slot, bool shown) {
    if (MemberRow* row = Row(slot)) row->shown = shown;
}

bool CMapModeSensorRanges::SetZoom(float zoom) {
    m_zoom = zoom;
    return true;
}

// Rim vertices first.. at angles start, start + step, ...; angle 0 points up the screen.
void CMapModeSensorRanges::Rim(std::vector<ScreenVertex>& v, int32_t first, int32_t count, int32_t start,
                               int32_t step, float radius) {
    // The centre is read from vertex 0, so callers must write that vertex before calling.
    const float cx = v[0].x, cy = v[0].y, r = radius * m_zoom;
    for (int32_t i = 0; i < count && first + i < kVertices; ++i) {
        // The mask wraps negative angles into the turn: yaw 0 less 5460 becomes 60076.
        const int32_t angle = (start + step * i) & 0xFFFF;
        v[size_t(first + i)] = MapShapeVertex(cx + GetSin(angle) * r, cy - GetCos(angle) * r, kColour);
    }
}

void CMapModeSensorRanges::UpdateMember(int32_t slot, const int32_t centre[2], bool radarOn, bool sensorWeapon,
                                        int32_t yaw, float radius) {
    MemberRow* row = Row(slot);
    if (!row || row->vertices.empty()) return;
    row->vertices[0] = MapShapeVertex(float(centre[0]), float(centre[1]), kColour);
    row->radarOn = radarOn;
    row->sensorWeapon = sensorWeapon;
    if (row->hasRadar) {
        // 129 rim points for 128 triangles: the last point is at 128 * 512 = 65536, which wraps to
        // 0 and closes the circle.
        if (radarOn) Rim(row->vertices, 1, 129, 0, kCircleStep, radius);
        else Rim(row->vertices, 1, 21, yaw - kHalfSector, kRadarSectorStep, radius);
    } else {
        Rim(row->vertices, 1, sensorWeapon ? 32 : 21, yaw - kHalfSector, kCircleStep, radius);
    }
}

// Reads the flags that UpdateMember stored, so the count follows the rim built there. A fan of n
// triangles uses n + 2 vertices: 20 triangles take the centre and 21 rim points.
int32_t CMapModeSensorRanges::FanTriangles(int32_t slot) const {
    const MemberRow& row = m_rows[size_t(slot)];
    if (row.hasRadar) return row.radarOn ? kCircleTriangles : kSectorTriangles;
    return row.sensorWeapon ? kSensorWeaponTriangles : kSectorTriangles;
}

void CMapModeSensorRanges::UpdateProbes(const int32_t scroll[2], float) {
    for (Probe& probe : m_probes) {
        CVector3 at;
        // The tests run in order: a probe without a pool is never queried, and the position is
        // asked for only in the placed state.
        probe.shown = probe.pool && probe.pool->GetProbeState(probe.entry) == kProbePlaced &&
                      probe.pool->GetProbePosition(at, probe.entry);
        if (!probe.shown) continue;
        int32_t screen[2];
        probe.shown = MapMode::WorldToScreen(scroll, m_zoom, at.x, at.z, screen);
        if (!probe.shown) continue;
        probe.x = screen[0], probe.y = screen[1];
        probe.vertices[0] = MapShapeVertex(float(screen[0]), float(screen[1]), kColour);
        Rim(probe.vertices, 1, 129, 0, kCircleStep, probe.radius);
    }
}

bool CMapModeSensorRanges::Draw() {
    CY3DVisualContext* visual = m_owner ? m_owner->GetVisualContext() : nullptr;
    if (!BeginMapShapes(visual)) return true;
    gfx::Device* device = visual->GetDevice();
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const MemberRow& row = m_rows[size_t(slot)];
        if (!row.vertices.empty() && row.shown)
            device->DrawPrimitiveUP(gfx::D3DPT_TRIANGLEFAN, uint32_t(FanTriangles(slot)), row.vertices.data(),
                                    sizeof(ScreenVertex));
    }
    for (const Probe& probe : m_probes) {
        if (probe.shown)
            device->DrawPrimitiveUP(gfx::D3DPT_TRIANGLEFAN, kCircleTriangles, probe.vertices.data(), sizeof(ScreenVertex));
    }
    return true;
}
