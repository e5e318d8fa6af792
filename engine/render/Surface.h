#pragma once
// An off-screen surface of the surface manager: lockable, exchanges rectangles with the
// render target and the back buffer, and writes itself as a 24-bit bitmap.
#include <cstdint>
#include <string>

#include "engine/core/RefObject.h"
#include "platform/gfx/D3D9Types.h"

namespace gfx {
class Surface;
}

class CY3DVisualContext;

class CSurface : public CRefObject {
public:
    explicit CSurface(CY3DVisualContext* context);
    ~CSurface() override;

    virtual void ReleaseDeviceSurface();
    virtual void RestoreDeviceSurface();
    virtual int32_t GetWidth() const { return m_width; }
    virtual int32_t GetHeight() const { return m_height; }
    virtual uint32_t GetFormat() const { return m_format; }
    virtual bool SetAsRenderTarget();
    virtual bool SetAsDepthStencil();
    virtual bool Lock(void** bits, int32_t* pitch);
    virtual void Unlock();
    virtual void CopyToRenderTarget(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void CopyFromRenderTarget(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void CopyFromBackBuffer(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual bool IsCreated() const { return m_created; }
    virtual gfx::Surface* GetD3DSurface() const { return m_surface; }
    // Takes no reference and releases nothing.
    virtual void SetD3DSurface(gfx::Surface* surface) { m_surface = surface; }
    virtual bool SaveBitmap(const char* fileName);
    // The bytes SaveBitmap writes; false when the surface cannot be read.
    bool EncodeBitmap(std::string& bytes);

private:
    friend class SurfaceMgr;
    void Copy(gfx::Surface* from, gfx::Surface* to, int32_t width, int32_t height, int32_t x, int32_t y,
              int32_t left, int32_t top, int32_t right, int32_t bottom);

    bool m_renderTarget = false;
    bool m_depthStencil = false;
    bool m_locked = false;
    bool m_created = false;
    gfx::Surface* m_surface = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_format = 0;
    uint32_t m_pool = 0;
    CY3DVisualContext* m_context;
};
