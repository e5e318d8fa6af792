#include "engine/render/TextureMgr.h"

#include "engine/render/RenderBanner.h"

TextureMgr::TextureMgr(CY3DVisualContext* context) : m_context(context) { LogRenderBanner("Initialize TextureMgr"); }

TextureMgr::~TextureMgr() {
    LogRenderBanner("Destroy TextureMgr");
    m_textures.ReleaseAll();
}
