/*
 * Owns one Surface per mip level and passes locks and descriptions on to it. References to a level
 * count on the texture, so holding any level keeps the whole chain alive.
 */
#include "platform/gfx/Texture.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"

namespace gfx {

Texture::Texture(Device* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                 D3DFORMAT format, uint32_t pool)
    : Resource(device), m_width(width), m_height(height), m_format(format), m_usage(usage), m_pool(pool) {
    uint32_t w = width, h = height;
    // Each side halves, rounding down, but not below 1: 8x2 gives 8x2, 4x1, 2x1, 1x1. The chain
    // ends at 1x1 even if more levels were asked for.
    for (uint32_t i = 0; levels == 0 || i < levels; ++i) {
        m_levels.push_back(new Surface(this, i, w, h, format, pool, usage));
        if (w == 1 && h == 1) break;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
}

Texture::~Texture() {
    if (m_device) m_device->DestroyTextureObject(this);
    for (Surface* level : m_levels) delete level;
}

void Texture::DetachFromDevice() {
    // The backend object goes with the device, so its name is forgotten here.
    backendName = 0;
    Resource::DetachFromDevice();
}

HRESULT Texture::GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) const {
    if (level >= m_levels.size()) return D3DERR_INVALIDCALL;
    return m_levels[level]->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(uint32_t level, Surface** surface) {
    if (!surface || level >= m_levels.size()) return D3DERR_INVALIDCALL;
    // The level's Release gives this same reference back to the texture.
    AddRef();
    *surface = m_levels[level];
    return D3D_OK;
}

HRESULT Texture::LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) {
    if (level >= m_levels.size()) return D3DERR_INVALIDCALL;
    return m_levels[level]->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(uint32_t level) {
    if (level >= m_levels.size()) return D3DERR_INVALIDCALL;
    return m_levels[level]->UnlockRect();
}

void Texture::PreLoad() {
    if (m_device) m_device->GetBackend().PreloadTexture(*this);
}

// The rectangle is ignored; the whole texture counts as changed.
HRESULT Texture::AddDirtyRect(const RECT*) {
    dirty = true;
    return D3D_OK;
}

}  // namespace gfx
