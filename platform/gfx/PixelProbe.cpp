#include "platform/gfx/PixelProbe.h"

#include <cstring>

#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"

namespace gfx {

uint32_t ReadBackBufferPixel(Device& device, uint32_t x, uint32_t y) {
    Surface* back = nullptr;
    if (FAILED(device.GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return 0;
    uint32_t value = 0;
    D3DLOCKED_RECT locked;
    if (x < back->GetWidth() && y < back->GetHeight() && SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        std::memcpy(&value, static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch + size_t(x) * 4, 4);
        back->UnlockRect();
    }
    back->Release();
    return value & 0xFFFFFF;
}

}  // namespace gfx
