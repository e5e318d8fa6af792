/*
 * Keeps the pixels of one image in a byte vector and lends them out through LockRect and
 * UnlockRect. A lock first fetches what the backend holds for a back buffer or render target; the
 * unlock sends the pixels back or marks the owning texture dirty. Texture levels have no device or
 * live reference count of their own and go through their texture for both.
 */
#include "platform/gfx/Surface.h"

#include <utility>

#include "platform/gfx/Device.h"
#include "platform/gfx/FormatInfo.h"
#include "platform/gfx/Texture.h"

namespace gfx {

Surface::Surface(Device* device, Kind kind, uint32_t width, uint32_t height, D3DFORMAT format, uint32_t pool,
                 uint32_t usage)
    : Resource(device), m_kind(kind), m_width(width), m_height(height), m_format(format), m_pool(pool),
      m_usage(usage), m_pitch(FormatPitch(format, width)), m_byteSize(FormatImageSize(format, width, height)) {}

// The null device keeps a level out of the device's list; its texture creates and deletes it.
Surface::Surface(Texture* container, uint32_t level, uint32_t width, uint32_t height, D3DFORMAT format,
                 uint32_t pool, uint32_t usage)
    : Resource(nullptr), m_kind(Kind::TextureLevel), m_container(container), m_level(level), m_width(width),
      m_height(height), m_format(format), m_pool(pool), m_usage(usage), m_pitch(FormatPitch(format, width)),
      m_byteSize(FormatImageSize(format, width, height)) {}

Surface::~Surface() {
    if (m_kind == Kind::RenderTarget && m_device) m_device->GetBackend().DestroySurface(*this);
}

Device* Surface::OwningDevice() const { return m_container ? m_container->GetDevice() : GetDevice(); }

const uint8_t* Surface::GetBits() const {
    // resize fills with zeros. The vector is mutable so that a const read can make the pixels too.
    if (m_data.empty()) m_data.resize(m_byteSize);
    return m_data.data();
}

uint8_t* Surface::GetBits() { return const_cast<uint8_t*>(std::as_const(*this).GetBits()); }

bool Surface::AdoptBits(std::vector<uint8_t>&& bytes) {
    // Replacing the vector during a lock would leave the caller's pBits pointing at the old
    // storage.
    if (bytes.size() != m_byteSize || m_locked) return false;
    m_data = std::move(bytes);
    return true;
}

uint32_t Surface::AddRef() { return m_container ? m_container->AddRef() : Resource::AddRef(); }

// The last reference to a level therefore deletes the texture, which then deletes its levels.
uint32_t Surface::Release() { return m_container ? m_container->Release() : Resource::Release(); }

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, uint32_t flags) {
    if (!locked || m_locked || m_byteSize == 0) return D3DERR_INVALIDCALL;
    uint32_t x = 0, y = 0;
    if (rect) {
        // The rectangle must be non-empty and inside the image; right and bottom are exclusive, so
        // they may equal the width and height.
        if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(m_width) ||
            rect->bottom > int32_t(m_height) || rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        x = uint32_t(rect->left);
        y = uint32_t(rect->top);
    }
    // Drawing happens in the backend, so the pixels in memory may be old and are read again before
    // the pointer is given out.
    if (m_kind == Kind::BackBuffer) {
        Device* device = GetDevice();
        if (!device || FAILED(device->ReadBackBuffer(this))) return D3DERR_INVALIDCALL;
    } else if (Device* device = OwningDevice(); device && Device::IsRenderTarget(this)) {
        if (FAILED(device->ReadRenderTarget(this))) return D3DERR_INVALIDCALL;
    }
    size_t offset;
    // Compressed rows hold 4x4 blocks, so the position is rounded down to a block. With 8-byte
    // blocks, x = 10, y = 5 gives one pitch plus 2 * 8 bytes.
    if (IsCompressedFormat(m_format))
        offset = size_t(y / 4) * m_pitch + size_t(x / 4) * GetFormatInfo(m_format).bytesPerBlock;
    else
        offset = size_t(y) * m_pitch + size_t(x) * GetFormatInfo(m_format).bytesPerPixel;
    locked->pBits = GetBits() + offset;
    locked->Pitch = int32_t(m_pitch);
    m_locked = true;
    m_lockReadOnly = (flags & D3DLOCK_READONLY) != 0;
    return D3D_OK;
}

HRESULT Surface::UnlockRect() {
    if (!m_locked) return D3DERR_INVALIDCALL;
    m_locked = false;
    // A read-only lock changed nothing, so there is no upload and the texture stays clean.
    if (m_lockReadOnly) return D3D_OK;
    Device* device = OwningDevice();
    // A render target is written at once, while an ordinary level only flags its texture for a
    // later upload.
    if (device && Device::IsRenderTarget(this)) device->WriteRenderTarget(this);
    else if (m_container) m_container->MarkDirty();
    if (m_kind == Kind::BackBuffer && GetDevice()) GetDevice()->WriteBackBuffer(this);
    return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) const {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = {};
    desc->Format = m_format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Width = m_width;
    desc->Height = m_height;
    return D3D_OK;
}

}  // namespace gfx
