#pragma once
// Model manager: makes the models (sharing a loaded model's meshes unless a request is
// unique) and keeps every model it made in one list, which the render context walks to draw
// the shadow volumes.
#include <cstdint>

#include "engine/core/RefList.h"

class CY3DVisualContext;
class CRefObject;
class CModel;
class CLandScape;
class CSkyBox;
struct LandScapeDesc;
struct ModelDesc;

class CModelMgr {
public:
    explicit CModelMgr(CY3DVisualContext* context);
    virtual ~CModelMgr();
    CModelMgr(const CModelMgr&) = delete;
    CModelMgr& operator=(const CModelMgr&) = delete;

    // A new model with one reference for the caller; null when the file cannot be loaded.
    CModel* CreateModel(const ModelDesc& desc);
    void ReleaseModel(CModel* model);
    // The battle map's terrain; null when the height image is missing or of a wrong size.
    CLandScape* CreateLandScape(const LandScapeDesc& desc);
    // The sky cube sized by the active camera's far distance (1000 without a camera).
    CSkyBox* CreateSkyBox(const char* prefix);

    // First model of the list (walk on with each object's next link).
    CRefObject* GetHead() const { return m_models.GetHead(); }
    CRefList& GetModelList() { return m_models; }

private:
    CModel* FindShareable(const char* name) const;

    CY3DVisualContext* m_context;
    CRefList m_models;
    uint32_t m_landscapeCounter = 0;
};
