#include "engine/render/ShaderMgr.h"

#include "engine/render/RenderBanner.h"

ShaderMgr::ShaderMgr(CY3DVisualContext* context) : m_context(context) { LogRenderBanner("Initialize ShaderMgr"); }

ShaderMgr::~ShaderMgr() {
    LogRenderBanner("Destroy ShaderMgr");
    m_shaders.ReleaseAll();
}
