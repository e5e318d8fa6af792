#include "engine/render/LightMgr.h"

#include "engine/render/RenderBanner.h"

LightMgr::LightMgr(CY3DVisualContext* context) : m_context(context) { LogRenderBanner("Initialize LightMgr"); }

LightMgr::~LightMgr() {
    LogRenderBanner("Destroy LightMgr");
    m_directionalLights.ReleaseAll();
    m_pointLights.ReleaseAll();
    m_spotLights.ReleaseAll();
}
