#include "engine/render/CameraMgr.h"

#include "engine/render/RenderBanner.h"

CameraMgr::CameraMgr(CY3DVisualContext* context) : m_context(context) { LogRenderBanner("Initialize CameraMgr"); }

CameraMgr::~CameraMgr() {
    LogRenderBanner("Destroy CameraMgr");
    m_cameras.ReleaseAll();
}
