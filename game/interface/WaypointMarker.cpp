/*
 * Projects the marker's world point through the visual context's camera on each update and centres
 * one sprite on the result, or hides it when there is no camera or no screen point.
 */
#include "game/interface/WaypointMarker.h"

#include "engine/render/CameraMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/interface/ConsoleSystem.h"

namespace {

constexpr SpriteRect kWaypointRect = {77, 228, 111, 238};  // 34 x 10, centred on the point

}  // namespace

bool CWaypointMarker::Init(int32_t) {
    // The layout is ignored and the sprite starts hidden at 0, 0, since Update places it.
    if (m_batch.Create(m_console, 1, "Keiki02.tga")) m_sprite = m_batch.Add(kWaypointRect, 0, 0, false);
    return Reset();
}

void CWaypointMarker::Release() {
    m_batch.Release();
    m_sprite = -1;
}

bool CWaypointMarker::Update() {
    const CY3DVisualContext* visual = m_console ? m_console->GetVisualContext() : nullptr;
    const CameraMgr* cameras = visual ? visual->GetCameraMgr() : nullptr;
    CVector3 screen;
    const bool shown = m_visible && cameras && cameras->WorldToScreen(&m_point, &screen, nullptr);
    // Half of the 34 x 10 sprite is taken off to centre it: a point at 320, 240 puts its corner at
    // 303, 235. A hidden marker is not moved, as the projection gave no point to use.
    if (shown) m_batch.Move(m_sprite, int32_t(screen.x - 17.0f), int32_t(screen.y - 5.0f));
    m_batch.Show(m_sprite, shown);
    return true;
}

bool CWaypointMarker::Draw() {
    m_batch.Draw();
    return true;
}
