/*
 * Prepares the device for flat coloured shapes, which callers then draw themselves.
 */
#include "game/interface/MapModeShapes.h"

#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/D3D9Types.h"

using namespace gfx;

bool BeginMapShapes(CY3DVisualContext* visual) {
    if (!visual || !visual->GetDevice()) return false;
    // Unbinds textures left by earlier drawing.
    for (uint32_t stage = 0; stage < CY3DVisualContext::kStages; ++stage) visual->SetTexture(stage, nullptr);
    // Colour and alpha both come straight from the vertex.
    visual->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    visual->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    visual->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    visual->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    visual->SetRenderState(D3DRS_LIGHTING, 0);
    visual->SetRenderState(D3DRS_ZENABLE, 0);
    visual->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    visual->SetBlendMode(1);
    // No vertex shader: the fixed pipeline reads the vertices by the format set next.
    visual->SetVertexShader(nullptr);
    visual->SetFVF(kScreenFvf);
    return true;
}
