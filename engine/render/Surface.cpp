/*
 * Wraps one device surface and guards its use with a created flag and the pointer itself. Render
 * targets and depth stencils can drop their device surface and make it again at the stored size
 * and format, while other surfaces keep theirs. The three rectangle copies fetch their partner
 * surface, share one clipping helper and give the partner back. Bitmap output reads the pixels
 * under a read-only lock, packs them to three bytes each and passes them to the encoder.
 */
#include "engine/render/Surface.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/DebugLog.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/d3dx/BmpWriter.h"
#include "platform/files/FileIo.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"

using namespace gfx;

namespace {

// Keeps the low 32 bits of the address to fit the %08X fields. With 64-bit pointers two objects
// could show the same value, so it serves only as log text.
uint32_t ObjectId(const void* object) { return uint32_t(reinterpret_cast<uintptr_t>(object)); }

}  // namespace

CSurface::CSurface(CY3DVisualContext* context) : m_context(context) {
    DebugPrint("○ CreateSurface / ID [0x%08X] / ", ObjectId(this));
}

CSurface::~CSurface() {
    DebugPrint("● ReleaseSurface / ID [0x%08X]\n", ObjectId(this));
    // Gives up one reference on whatever surface is held now, including one put in through
    // SetD3DSurface, which adds none of its own.
    if (m_surface) m_surface->Release();
}

void CSurface::ReleaseDeviceSurface() {
    // m_created stays true after the release, so Lock and EncodeBitmap test the pointer as well as
    // the flag.
    if (!(m_renderTarget || m_depthStencil) || !m_surface) return;
    m_surface->Release();
    m_surface = nullptr;
}

void CSurface::RestoreDeviceSurface() {
    Device* device = m_context->GetDevice();
    if (!device || !(m_renderTarget || m_depthStencil)) return;
    // The new pointer overwrites m_surface without releasing it, so ReleaseDeviceSurface must have
    // run first. If both kind flags were set, the render target would win.
    HRESULT hr = m_renderTarget
                     ? device->CreateRenderTarget(m_width, m_height, m_format, 0, 0, 1, &m_surface)
                     : device->CreateDepthStencilSurface(m_width, m_height, m_format, 0, 0, 1, &m_surface);
    if (FAILED(hr)) {
        m_surface = nullptr;
        // With the kind flags cleared too, a later restore returns at the top and does not try
        // again.
        m_renderTarget = m_depthStencil = m_created = false;
        return;
    }
    m_created = true;
}

bool CSurface::SetAsRenderTarget() {
    if (!m_renderTarget || !m_surface) return false;
    HRESULT hr = m_context->GetDevice()->SetRenderTarget(0, m_surface);
    if (FAILED(hr)) {
        DebugPrint("  ERROR Can't set RenderTarget [%s]\n", CY3DVisualContext::GetD3DErrorText(hr));
        return false;
    }
    return true;
}

bool CSurface::SetAsDepthStencil() {
    if (!m_depthStencil || !m_surface) return false;
    if (FAILED(m_context->GetDevice()->SetDepthStencilSurface(m_surface))) return false;
    // The context is told only once the device has accepted the surface, so a refusal leaves the
    // context unchanged.
    m_context->SetRenderTargetSurface(this);
    return true;
}

bool CSurface::Lock(void** bits, int32_t* pitch) {
    if (!m_created || !m_surface) return false;
    D3DLOCKED_RECT locked;
    // The outcome is kept for Unlock to test, and the caller's bits and pitch are written only on
    // success.
    m_locked = SUCCEEDED(m_surface->LockRect(&locked, nullptr, 0));
    if (m_locked) {
        *bits = locked.pBits;
        *pitch = locked.Pitch;
    }
    return m_locked;
}

void CSurface::Unlock() {
    if (m_locked && m_surface) m_surface->UnlockRect();
}

// Clips the destination point and source rectangle against the destination size (right
// and bottom first, from the values as given), then lets the device copy.
void CSurface::Copy(Surface* from, Surface* to, int32_t width, int32_t height, int32_t x, int32_t y, int32_t left,
                    int32_t top, int32_t right, int32_t bottom) {
    // With width 100, x 90, left 0 and right 20 the copy would end at 110, so right becomes 0 +
    // 100 - 90 = 10.
    if (x + right - left > width) right = left + width - x;
    if (y + bottom - top > height) bottom = top + height - y;
    if (x < 0) {
        // x and left move by the same amount, so the end clipped above still holds: x -5 with left
        // 10 becomes x 0 with left 15, skipping the five columns that fall outside.
        left -= x;
        x = 0;
    }
    if (y < 0) {
        top -= y;
        y = 0;
    }
    RECT source{left, top, right, bottom};
    POINT point{x, y};
    m_context->GetDevice()->UpdateSurface(from, &source, to, &point);
}

void CSurface::CopyToRenderTarget(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!m_created) return;
    Surface* target = nullptr;
    if (FAILED(m_context->GetDevice()->GetRenderTarget(0, &target))) return;
    Copy(m_surface, target, int32_t(target->GetWidth()), int32_t(target->GetHeight()), x, y, left, top, right, bottom);
    // GetRenderTarget adds a reference to the surface it returns; without this release each copy
    // would leak one.
    target->Release();
}

void CSurface::CopyFromRenderTarget(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!m_created) return;
    Surface* target = nullptr;
    if (FAILED(m_context->GetDevice()->GetRenderTarget(0, &target))) return;
    Copy(target, m_surface, m_width, m_height, x, y, left, top, right, bottom);
    target->Release();
}

void CSurface::CopyFromBackBuffer(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!m_created) return;
    Surface* back = nullptr;
    if (!m_context->GetBackBuffer(&back)) return;
    Copy(back, m_surface, m_width, m_height, x, y, left, top, right, bottom);
    back->Release();
}

// 24-bit bottom-up bitmap of a created 32-bit surface. The size is the locked surface's own.
bool CSurface::EncodeBitmap(std::string& bytes) {
    if (!m_created || !m_surface) return false;
    D3DFORMAT format = m_surface->GetFormat();
    // The row loop steps four bytes a pixel and expects blue, green, red in the first three, which
    // holds for just these two formats.
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return false;
    uint32_t width = m_surface->GetWidth(), height = m_surface->GetHeight();
    D3DLOCKED_RECT locked;
    if (FAILED(m_surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return false;
    std::vector<uint8_t> bgr(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are found by the pitch, which may be larger than width * 4; the packed output has
        // no such padding.
        const uint8_t* pixel = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
        uint8_t* out = bgr.data() + size_t(y) * width * 3;
        // Pixels lie in memory lowest byte first, so 0x80112233 is stored as 33 22 11 80 and the
        // copy takes 33 22 11, leaving the alpha byte out.
        for (uint32_t x = 0; x < width; ++x) std::memcpy(out + size_t(x) * 3, pixel + size_t(x) * 4, 3);
    }
    m_surface->UnlockRect();
    bytes = d3dx::EncodeBmp24(width, height, bgr.data());
    return true;
}

// The bitmap at a game path like every other file the game writes; false (and the previous
// file kept) when the write fails.
bool CSurface::SaveBitmap(const char* fileName) {
    std::string bytes;
    // The tests run left to right, so a null name or a failed encode never reaches the file write.
    return fileName && EncodeBitmap(bytes) && platform::WriteGameFile(fileName, bytes);
}
