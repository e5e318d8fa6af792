#include "engine/render/ModelMgr.h"

#include "engine/render/RenderBanner.h"

CModelMgr::CModelMgr(CY3DVisualContext* context) : m_context(context) { LogRenderBanner("Initialize ModelMgr"); }

CModelMgr::~CModelMgr() {
    LogRenderBanner("Destroy ModelMgr");
    m_models.ReleaseAll();
}
