#pragma once
// Reads single pixels of the back buffer, for tests and tools that check a picture.
#include <cstdint>

namespace gfx {

class Device;

// The back-buffer pixel at (x, y) as 0xRRGGBB; 0 when it cannot be read.
uint32_t ReadBackBufferPixel(Device& device, uint32_t x, uint32_t y);

}  // namespace gfx
