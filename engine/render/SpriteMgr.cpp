#include "engine/render/SpriteMgr.h"

#include "engine/render/RenderBanner.h"

SpriteMgr::SpriteMgr(CY3DVisualContext* context) : m_context(context) { LogRenderBanner("Initialize SpriteMgr"); }

SpriteMgr::~SpriteMgr() {
    LogRenderBanner("Destroy SpriteMgr");
    m_sprites.ReleaseAll();
}
