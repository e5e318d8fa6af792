#pragma once
// A 2D image of the device: off-screen plain surface, render target, depth-stencil
// surface, one level of a texture, or the back buffer. Every kind keeps its pixels in
// memory, made when they are first asked for (all zero until written); the back buffer is
// read from the backend when it is locked.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/D3D9Types.h"
#include "platform/gfx/Resource.h"

namespace gfx {

class Texture;

class Surface : public Resource {
public:
    enum class Kind { Plain, RenderTarget, DepthStencil, TextureLevel, BackBuffer };

    Surface(Device* device, Kind kind, uint32_t width, uint32_t height, D3DFORMAT format, uint32_t pool,
            uint32_t usage);
    // A level of a texture: references go to the texture.
    Surface(Texture* container, uint32_t level, uint32_t width, uint32_t height, D3DFORMAT format,
            uint32_t pool, uint32_t usage);

    ~Surface() override;

    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags);
    HRESULT UnlockRect();
    HRESULT GetDesc(D3DSURFACE_DESC* desc) const;

    Kind GetKind() const { return m_kind; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    D3DFORMAT GetFormat() const { return m_format; }
    uint32_t GetPool() const { return m_pool; }
    uint32_t GetPitch() const { return m_pitch; }
    Texture* GetContainer() const { return m_container; }
    uint32_t GetLevel() const { return m_level; }
    bool IsLocked() const { return m_locked; }
    // The pixels, made (all zero) by the first call of either.
    uint8_t* GetBits();
    const uint8_t* GetBits() const;
    // The pixels, or null while nothing has asked for them (they are all zero then).
    const uint8_t* PeekBits() const { return m_data.empty() ? nullptr : m_data.data(); }
    size_t GetByteSize() const { return m_byteSize; }
    // Takes these bytes (GetByteSize() of them, laid out as a lock shows them) as the pixels.
    bool AdoptBits(std::vector<uint8_t>&& bytes);

    // Backend object of a render-target or depth-stencil surface (0 when none).
    uint32_t backendName = 0;

private:
    // The device of this surface, or of the texture it belongs to.
    Device* OwningDevice() const;

    Kind m_kind;
    Texture* m_container = nullptr;
    uint32_t m_level = 0;
    uint32_t m_width, m_height;
    D3DFORMAT m_format;
    uint32_t m_pool, m_usage;
    uint32_t m_pitch;
    size_t m_byteSize;
    mutable std::vector<uint8_t> m_data;  // empty until asked for
    bool m_locked = false;
    bool m_lockReadOnly = false;
};

}  // namespace gfx
