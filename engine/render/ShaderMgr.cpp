/*
 * Creates vertex shaders for one context, linking each into the manager's list before the caller
 * builds it, and releases that list on destruction.
 */
#include "engine/render/ShaderMgr.h"

#include "engine/render/RenderBanner.h"
#include "engine/render/VertexShader.h"

ShaderMgr::ShaderMgr(CY3DVisualContext* context) : m_context(context) { LogRenderBanner("Initialize ShaderMgr"); }

ShaderMgr::~ShaderMgr() {
    LogRenderBanner("Destroy ShaderMgr");
    m_shaders.ReleaseAllAndUnlink();
}

CVertexShader* ShaderMgr::CreateShader() {
    CVertexShader* shader = new CVertexShader(m_context);
    m_shaders.AddTail(shader);
    return shader;
}
