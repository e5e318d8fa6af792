/*
 * Builds models, terrain and sky boxes for one visual context and links them into one list, which
 * the destructor releases. CreateModel looks in that list for a model to share from before it
 * turns to loading. Models and terrain are linked only after they succeed, so a failed one is
 * simply deleted.
 */
#include "engine/render/ModelMgr.h"

#include <cstring>

#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/LandScape.h"
#include "engine/render/Model.h"
#include "engine/render/RenderBanner.h"
#include "engine/render/SkyBox.h"
#include "engine/render/Y3DVisualContext.h"

CModelMgr::CModelMgr(CY3DVisualContext* context) : m_context(context) { LogRenderBanner("Initialize ModelMgr"); }

CModelMgr::~CModelMgr() {
    LogRenderBanner("Destroy ModelMgr");
    m_models.ReleaseAllAndUnlink();
}

CModel* CModelMgr::FindShareable(const char* name) const {
    for (CRefObject* o = m_models.GetHead(); o; o = o->GetNext()) {
        // The list also holds terrain and sky boxes, so the cast passes over objects that are not
        // a CModel.
        auto* model = dynamic_cast<CModel*>(o);
        if (model && !model->IsUnique() && std::strcmp(model->GetName(), name) == 0) return model;
    }
    return nullptr;
}

CModel* CModelMgr::CreateModel(const ModelDesc& desc) {
    // One zeroed byte more than the field keeps the name terminated even when desc.name is full.
    char name[sizeof desc.name + 1] = {};
    std::memcpy(name, desc.name, sizeof desc.name);
    DebugPrint("\n○ CreateModel / (%s) Start", name);
    auto* model = new CModel(m_context);
    // Searched before the new model is linked, so it cannot find itself.
    CModel* source = desc.unique ? nullptr : FindShareable(name);
    bool made = source ? model->ShareFrom(source) : model->Load(desc);
    if (!made) {
        delete model;
        DebugPrint("○ CreateModel(%s) エラー\n", name);
        return nullptr;
    }
    m_models.AddTail(model);
    DebugPrint("○ CreateModel / ID [0x%08X] (%s) (%d) Finish\n", RenderObjectId(model), name, model->GetRefCount());
    return model;
}

void CModelMgr::ReleaseModel(CModel* model) {
    if (!model) {
        DebugPrint("ReleaseModel 引数エラー");
        return;
    }
    model->Release();
}

CLandScape* CModelMgr::CreateLandScape(const LandScapeDesc& desc) {
    auto* landscape = new CLandScape(m_context);
    if (!landscape->Create(desc, m_landscapeCounter)) {
        delete landscape;
        return nullptr;
    }
    // Advances only on success, so a failed attempt leaves its number for the next terrain.
    ++m_landscapeCounter;
    m_models.AddTail(landscape);
    return landscape;
}

CSkyBox* CModelMgr::CreateSkyBox(const char* prefix) {
    CameraMgr* cameras = m_context ? m_context->GetCameraMgr() : nullptr;
    CCamera* camera = cameras ? cameras->GetCamera() : nullptr;
    float far = camera ? camera->GetFar() : 1000.0f;
    auto* sky = new CSkyBox(m_context);
    // The factor is about 0.57733, just under 1/sqrt(3): for far = 1000 it gives 577.33, and a
    // cube with that half edge has its corners 999.97 from the centre.
    sky->Create(prefix ? prefix : "", far * 1.1546666f * 0.5f);
    m_models.AddTail(sky);
    return sky;
}
