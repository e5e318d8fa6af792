#pragma once
// 2D texture with its mip levels; every level keeps its pixels in memory and the backend
// uploads them when the texture is next used after a change.
#include <cstdint>
#include <vector>

#include "platform/gfx/D3D9Types.h"
#include "platform/gfx/Resource.h"

namespace gfx {

class Surface;

class Texture : public Resource {
public:
    // levels 0 makes the whole chain down to 1x1.
    Texture(Device* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
            D3DFORMAT format, uint32_t pool);

    uint32_t GetLevelCount() const { return uint32_t(m_levels.size()); }
    HRESULT GetLevelDesc(uint32_t level, D3DSURFACE_DESC* desc) const;
    // The caller receives a counted reference (held on the texture).
    HRESULT GetSurfaceLevel(uint32_t level, Surface** surface);
    HRESULT LockRect(uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags);
    HRESULT UnlockRect(uint32_t level);
    HRESULT AddDirtyRect(const RECT* rect);
    // Hands the texture's contents to the renderer now rather than at its first use in a draw
    // (a software renderer takes a while over a large one).
    void PreLoad();

    Surface* GetLevel(uint32_t level) const { return level < m_levels.size() ? m_levels[level] : nullptr; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    D3DFORMAT GetFormat() const { return m_format; }
    uint32_t GetUsage() const { return m_usage; }
    uint32_t GetPool() const { return m_pool; }

    void MarkDirty() { dirty = true; }

    // Backend bookkeeping: object name, pending upload, sampler values last applied.
    uint32_t backendName = 0;
    bool dirty = true;
    uint32_t appliedSampler[8] = {};
    bool samplerApplied = false;

    void DetachFromDevice() override;

protected:
    ~Texture() override;

private:
    uint32_t m_width, m_height;
    D3DFORMAT m_format;
    uint32_t m_usage, m_pool;
    std::vector<Surface*> m_levels;
};

}  // namespace gfx
