/*
 * Creates lights and files each in the list for its Direct3D type, so directional lights can be
 * walked without testing the others. ListOf is the one place that maps a type to a list.
 */
#include "engine/render/LightMgr.h"

#include "engine/render/Light.h"
#include "engine/render/RenderBanner.h"
#include "platform/gfx/D3D9Constants.h"

LightMgr::LightMgr(CY3DVisualContext* context) : m_context(context) { LogRenderBanner("Initialize LightMgr"); }

LightMgr::~LightMgr() {
    LogRenderBanner("Destroy LightMgr");
    m_directionalLights.ReleaseAllAndUnlink();
    m_pointLights.ReleaseAllAndUnlink();
    m_spotLights.ReleaseAllAndUnlink();
}

CRefList* LightMgr::ListOf(uint32_t type) {
    switch (type) {
    case gfx::D3DLIGHT_POINT: return &m_pointLights;
    case gfx::D3DLIGHT_SPOT: return &m_spotLights;
    case gfx::D3DLIGHT_DIRECTIONAL: return &m_directionalLights;
    default: return nullptr;
    }
}

CLight* LightMgr::CreateLight(int32_t type) {
    CLight* light = new CLight(m_context, type);
    CRefList* list = ListOf(uint32_t(type));
    if (!list) {
        // The light is built before its type is checked, so a type without a list is undone here.
        delete light;
        DebugPrint("\n○ CreateLight 引数エラー");
        return nullptr;
    }
    list->AddTail(light);
    return light;
}

void LightMgr::ReleaseLight(CLight* light) {
    if (!light) return;
    gfx::D3DLIGHT9 d3dLight;
    // The light must leave its list before it is deleted, or the list would keep a dangling
    // pointer.
    if (CRefList* list = ListOf(light->GetD3DLight(&d3dLight)->Type)) list->Erase(light);
    delete light;
}

void LightMgr::GetDirectionalLights(const void*, CLight** out, uint32_t count) const {
    uint32_t stored = 0;
    for (CRefObject* o = m_directionalLights.GetHead(); o && stored < count; o = o->GetNext()) {
        CLight* light = static_cast<CLight*>(o);
        // Only the value 1 counts as enabled. With count 4 and two enabled lights, out gets two
        // pointers, then two nulls.
        if (light->IsEnabled() == 1) out[stored++] = light;
    }
    while (stored < count) out[stored++] = nullptr;
}

CLight* LightMgr::GetFirstDirectionalLight() const { return static_cast<CLight*>(m_directionalLights.GetHead()); }
