#pragma once
// Surface manager: makes the off-screen surfaces (the render context's capture surface).
#include <cstdint>

#include "engine/core/RefList.h"

class CY3DVisualContext;
class CSurface;

class SurfaceMgr {
public:
    explicit SurfaceMgr(CY3DVisualContext* context);
    virtual ~SurfaceMgr();
    SurfaceMgr(const SurfaceMgr&) = delete;
    SurfaceMgr& operator=(const SurfaceMgr&) = delete;

    // Never null: a surface the device could not make comes back not created.
    // Kind 0 and 4: A8R8G8B8, 1: back-buffer format, 2: normal texture format, 3: alpha
    // texture format, other: no format.
    CSurface* CreateSurface(int32_t width, int32_t height, uint32_t pool, uint32_t kind, bool compressed);

private:
    CY3DVisualContext* m_context;
    CRefList m_surfaces;
};
