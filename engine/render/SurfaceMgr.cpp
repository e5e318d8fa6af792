/*
 * Creates off-screen plain surfaces and keeps them in a list that the destructor releases. The
 * kind picks a format, either fixed or asked of the context, and the device is then tried with it.
 */
#include "engine/render/SurfaceMgr.h"

#include "engine/core/DebugLog.h"
#include "engine/render/RenderBanner.h"
#include "engine/render/Surface.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/Device.h"

using namespace gfx;

SurfaceMgr::SurfaceMgr(CY3DVisualContext* context) : m_context(context) { LogRenderBanner("Initialize SurfaceMgr"); }

SurfaceMgr::~SurfaceMgr() {
    LogRenderBanner("Destroy SurfaceMgr");
    m_surfaces.ReleaseAllAndUnlink();
}

CSurface* SurfaceMgr::CreateSurface(int32_t width, int32_t height, uint32_t pool, uint32_t kind, bool compressed) {
    auto* surface = new CSurface(m_context);
    // Linked before the device is tried, so a surface that fails is still held by the list and can
    // be returned like the others.
    m_surfaces.AddTail(surface);
    surface->m_width = width;
    surface->m_height = height;
    surface->m_pool = pool;
    switch (kind) {
    case 0:
    case 4: surface->m_format = D3DFMT_A8R8G8B8; break;
    case 1: surface->m_format = m_context->GetBackBufferFormat(); break;
    case 2: surface->m_format = m_context->GetNormalTextureFormat(compressed); break;
    case 3: surface->m_format = m_context->GetAlphaTextureFormat(compressed); break;
    default: surface->m_format = D3DFMT_UNKNOWN; break;
    }
    Device* device = m_context->GetDevice();
    // The sizes are tested while still signed: cast to unsigned, -1 would ask the device for
    // 4294967295 pixels.
    if (width <= 0 || height <= 0 || !device ||
        FAILED(device->CreateOffscreenPlainSurface(uint32_t(width), uint32_t(height), surface->m_format, pool,
                                                   &surface->m_surface))) {
        surface->m_surface = nullptr;
        DebugPrint("Error Can't CreateSurface\n");
        return surface;
    }
    DebugPrint("[%dx%d] / [%s] / %u ByteUse / Complete!\n", width, height,
               CY3DVisualContext::GetFormatName(surface->m_format), unsigned(sizeof(CSurface)));
    // Set only after the device succeeds; the surface's lock, copy and bitmap calls refuse to work
    // without it.
    surface->m_created = true;
    return surface;
}
