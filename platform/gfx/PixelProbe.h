#pragma once
// Reads pixels of the back buffer, for tests and tools that check a picture.
#include <cstdint>
#include <vector>

namespace gfx {

class Device;

// The back-buffer pixels of a rectangle, row by row, as 0xRRGGBB; empty when they cannot be
// read or the rectangle leaves the back buffer.
std::vector<uint32_t> ReadBackBufferRect(Device& device, uint32_t left, uint32_t top, uint32_t width, uint32_t height);
// The back-buffer pixel at (x, y) as 0xRRGGBB; 0 when it cannot be read.
uint32_t ReadBackBufferPixel(Device& device, uint32_t x, uint32_t y);

}  // namespace gfx
