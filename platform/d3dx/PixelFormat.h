#pragma once
// Conversion between 0xAARRGGBB pixels and the plain (not block-compressed) pixel formats.
#include <cstdint>

#include "platform/d3dx/ImageInfo.h"

namespace d3dx {

// Bit masks of a pixel value. A luminance format keeps its grey level in the red mask.
struct PixelMasks {
    uint32_t r = 0, g = 0, b = 0, a = 0;
    uint32_t x = 0;  // unused bits, written as ones
    uint32_t bitsPerPixel = 0;
    bool luminance = false;
};

// Masks of a plain format; false for block-compressed and unknown formats.
bool GetPixelMasks(D3DFORMAT format, PixelMasks* masks);

// Expands pixel values described by masks to 0xAARRGGBB (alpha 0xFF without an alpha
// mask; channels scaled to 8 bits with rounding).
class PixelUnpacker {
public:
    explicit PixelUnpacker(const PixelMasks& masks);
    uint32_t ToArgb(uint32_t value) const;

private:
    struct Channel {
        uint32_t shift = 0, max = 0;
    };
    static Channel Describe(uint32_t mask);
    static uint32_t Expand(uint32_t value, Channel c);

    Channel m_r, m_g, m_b, m_a;
    bool m_luminance;
};

// Packs 0xAARRGGBB into a pixel value of the masks (channels rounded to their widths).
uint32_t PackPixel(const PixelMasks& masks, uint32_t argb);

// Rows of a plain format to and from 0xAARRGGBB pixels; false for other formats.
bool ConvertRowFromArgb(D3DFORMAT format, const uint32_t* argb, uint8_t* dest, uint32_t width);
bool ConvertRowToArgb(D3DFORMAT format, const uint8_t* source, uint32_t* argb, uint32_t width);

// Reads and writes one little-endian pixel value of 1 to 4 bytes.
uint32_t LoadPixelValue(const uint8_t* p, uint32_t bytes);
void StorePixelValue(uint8_t* p, uint32_t bytes, uint32_t value);

}  // namespace d3dx
