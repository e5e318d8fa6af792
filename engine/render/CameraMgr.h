#pragma once
// Camera manager: owns the cameras (filled by the camera step).
#include "engine/core/RefList.h"

class CY3DVisualContext;

class CameraMgr {
public:
    explicit CameraMgr(CY3DVisualContext* context);
    virtual ~CameraMgr();
    CameraMgr(const CameraMgr&) = delete;
    CameraMgr& operator=(const CameraMgr&) = delete;

private:
    CY3DVisualContext* m_context;
    CRefList m_cameras;
};
