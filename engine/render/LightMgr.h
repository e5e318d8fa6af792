#pragma once
// Light manager: owns the lights by type (filled by the light step).
#include "engine/core/RefList.h"

class CY3DVisualContext;

class LightMgr {
public:
    explicit LightMgr(CY3DVisualContext* context);
    virtual ~LightMgr();
    LightMgr(const LightMgr&) = delete;
    LightMgr& operator=(const LightMgr&) = delete;

private:
    CY3DVisualContext* m_context;
    CRefList m_directionalLights;
    CRefList m_pointLights;
    CRefList m_spotLights;
};
