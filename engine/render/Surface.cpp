#include "engine/render/Surface.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/core/DebugLog.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"

using namespace gfx;

namespace {

uint32_t ObjectId(const void* object) { return uint32_t(reinterpret_cast<uintptr_t>(object)); }

void PutLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

CSurface::CSurface(CY3DVisualContext* context) : m_context(context) {
    DebugPrint("○ CreateSurface / ID [0x%08X] / ", ObjectId(this));
}

CSurface::~CSurface() {
    DebugPrint("● ReleaseSurface / ID [0x%08X]\n", ObjectId(this));
    if (m_surface) m_surface->Release();
}

void CSurface::ReleaseDeviceSurface() {
    if (!(m_renderTarget || m_depthStencil) || !m_surface) return;
    m_surface->Release();
    m_surface = nullptr;
}

void CSurface::RestoreDeviceSurface() {
    Device* device = m_context->GetDevice();
    if (!device || !(m_renderTarget || m_depthStencil)) return;
    HRESULT hr = m_renderTarget
                     ? device->CreateRenderTarget(m_width, m_height, m_format, 0, 0, 1, &m_surface)
                     : device->CreateDepthStencilSurface(m_width, m_height, m_format, 0, 0, 1, &m_surface);
    if (FAILED(hr)) {
        m_surface = nullptr;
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
    m_context->SetRenderTargetSurface(this);
    return true;
}

bool CSurface::Lock(void** bits, int32_t* pitch) {
    if (!m_created || !m_surface) return false;
    D3DLOCKED_RECT locked;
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
    if (x + right - left > width) right = left + width - x;
    if (y + bottom - top > height) bottom = top + height - y;
    if (x < 0) {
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

// 24-bit bottom-up bitmap of a 32-bit surface, at a game path like every other file the game
// writes; false (and the file incomplete) when a write fails.
bool CSurface::SaveBitmap(const char* fileName) {
    if (!m_surface) return false;
    D3DFORMAT format = m_surface->GetFormat();
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return false;
    int32_t width = int32_t(m_surface->GetWidth()), height = int32_t(m_surface->GetHeight());
    D3DLOCKED_RECT locked;
    if (FAILED(m_surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return false;
    std::FILE* file = fileName ? platform::OpenGameFile(fileName, "wb") : nullptr;
    if (!file) {
        m_surface->UnlockRect();
        return false;
    }
    uint32_t rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
    uint32_t dataSize = rowBytes * uint32_t(height);
    uint8_t header[54] = {'B', 'M'};
    PutLe32(header + 2, 54 + dataSize);
    PutLe32(header + 10, 54);
    PutLe32(header + 14, 40);
    PutLe32(header + 18, uint32_t(width));
    PutLe32(header + 22, uint32_t(height));
    PutLe16(header + 26, 1);
    PutLe16(header + 28, 24);
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    std::vector<uint8_t> row(rowBytes, 0);
    for (int32_t y = height - 1; ok && y >= 0; --y) {
        const uint8_t* pixel = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
        for (int32_t x = 0; x < width; ++x) {
            row[size_t(x) * 3 + 0] = pixel[x * 4 + 0];
            row[size_t(x) * 3 + 1] = pixel[x * 4 + 1];
            row[size_t(x) * 3 + 2] = pixel[x * 4 + 2];
        }
        ok = std::fwrite(row.data(), 1, rowBytes, file) == rowBytes;
    }
    ok = (std::fclose(file) == 0) && ok;
    m_surface->UnlockRect();
    return ok;
}
