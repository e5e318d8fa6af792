/*
 * Copies back-buffer pixels out under a read-only lock. The single-pixel form reads a 1 by 1
 * rectangle, and its 0 can mean black or failure.
 */
#include "platform/gfx/PixelProbe.h"

#include <cstring>

#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"

namespace gfx {

std::vector<uint32_t> ReadBackBufferRect(Device& device, uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
    std::vector<uint32_t> pixels;
    Surface* back = nullptr;
    if (FAILED(device.GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return pixels;
    D3DLOCKED_RECT locked;
    // The >= tests reject sums that wrap: left 0xFFFFFFFF plus width 2 gives 1, which would pass
    // the size test.
    if (left + width <= back->GetWidth() && top + height <= back->GetHeight() && left + width >= left &&
        top + height >= top && SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        pixels.resize(size_t(width) * height);
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + size_t(top + y) * locked.Pitch;
            std::memcpy(&pixels[size_t(y) * width], row + size_t(left) * 4, size_t(width) * 4);
        }
        back->UnlockRect();
        // Drops the top byte, so 0xFF102030 becomes 0x102030.
        for (uint32_t& p : pixels) p &= 0xFFFFFF;
    }
    back->Release();
    return pixels;
}

uint32_t ReadBackBufferPixel(Device& device, uint32_t x, uint32_t y) {
    const std::vector<uint32_t> pixel = ReadBackBufferRect(device, x, y, 1, 1);
    return pixel.empty() ? 0 : pixel[0];
}

}  // namespace gfx
