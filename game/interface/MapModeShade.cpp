/*
 * Holds one screen rectangle as six coloured vertices, which SetRect rebuilds and Draw sends as
 * they are.
 */
#include "game/interface/MapModeShade.h"

#include "engine/render/Y3DVisualContext.h"
#include "game/interface/MapMode.h"
#include "game/interface/MapModeShapes.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"

bool CMapModeShade::Init(int32_t) {
    // An empty rectangle covers no pixels, so nothing is visible until SetRect gets a real one.
    SetRect({0, 0, 0, 0});
    return true;
}

void CMapModeShade::SetRect(const std::array<int32_t, 4>& r) {
    const float l = float(r[0]), t = float(r[1]), rt = float(r[2]), b = float(r[3]);
    // The triangles share the diagonal from top right to bottom left.
    m_vertices = {MapShapeVertex(l, t, kColour),  MapShapeVertex(rt, t, kColour), MapShapeVertex(l, b, kColour),
                  MapShapeVertex(l, b, kColour),  MapShapeVertex(rt, t, kColour), MapShapeVertex(rt, b, kColour)};
}

bool CMapModeShade::Draw() {
    CY3DVisualContext* visual = m_owner ? m_owner->GetVisualContext() : nullptr;
    if (BeginMapShapes(visual))
        visual->GetDevice()->DrawPrimitiveUP(gfx::D3DPT_TRIANGLELIST, 2, m_vertices.data(), sizeof(ScreenVertex));
    return true;
}
