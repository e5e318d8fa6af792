#pragma once
// Model manager: owns the models (filled by the model step). The render context walks its
// list to draw the shadow volumes.
#include "engine/core/RefList.h"

class CY3DVisualContext;
class CRefObject;

class CModelMgr {
public:
    explicit CModelMgr(CY3DVisualContext* context);
    virtual ~CModelMgr();
    CModelMgr(const CModelMgr&) = delete;
    CModelMgr& operator=(const CModelMgr&) = delete;

    // First model of the list (walk on with each object's next link).
    CRefObject* GetHead() const { return m_models.GetHead(); }
    CRefList& GetModelList() { return m_models; }

private:
    CY3DVisualContext* m_context;
    CRefList m_models;
};
