/*
 * Converts rows of packed pixels to and from 0xAARRGGBB by treating each format as a set of bit
 * masks. A row call looks the masks up once; each pixel is then loaded as an integer and expanded
 * channel by channel, or packed and stored the other way round. Both directions share the one mask
 * table. They rely on each mask being a single unbroken run of bits and on pixels of whole bytes,
 * four at the most.
 */
#include "platform/d3dx/PixelFormat.h"

#include <bit>

namespace d3dx {

using namespace gfx;

bool GetPixelMasks(D3DFORMAT format, PixelMasks* masks) {
    PixelMasks m;
    switch (format) {
        case D3DFMT_A8R8G8B8: m = {0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0, 32}; break;
        case D3DFMT_X8R8G8B8: m = {0xFF0000, 0xFF00, 0xFF, 0, 0xFF000000, 32}; break;
        case D3DFMT_A8B8G8R8: m = {0xFF, 0xFF00, 0xFF0000, 0xFF000000, 0, 32}; break;
        case D3DFMT_X8B8G8R8: m = {0xFF, 0xFF00, 0xFF0000, 0, 0xFF000000, 32}; break;
        case D3DFMT_A2R10G10B10: m = {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, 0, 32}; break;
        case D3DFMT_A2B10G10R10: m = {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, 0, 32}; break;
        // Blue has no mask here, so it unpacks as 0 and is dropped when packing, whereas the
        // missing alpha unpacks as 0xFF.
        case D3DFMT_G16R16: m = {0xFFFF, 0xFFFF0000, 0, 0, 0, 32}; break;
        case D3DFMT_R8G8B8: m = {0xFF0000, 0xFF00, 0xFF, 0, 0, 24}; break;
        case D3DFMT_R5G6B5: m = {0xF800, 0x7E0, 0x1F, 0, 0, 16}; break;
        case D3DFMT_X1R5G5B5: m = {0x7C00, 0x3E0, 0x1F, 0, 0x8000, 16}; break;
        case D3DFMT_A1R5G5B5: m = {0x7C00, 0x3E0, 0x1F, 0x8000, 0, 16}; break;
        case D3DFMT_A4R4G4B4: m = {0xF00, 0xF0, 0xF, 0xF000, 0, 16}; break;
        case D3DFMT_X4R4G4B4: m = {0xF00, 0xF0, 0xF, 0, 0xF000, 16}; break;
        case D3DFMT_A8R3G3B2: m = {0xE0, 0x1C, 0x3, 0xFF00, 0, 16}; break;
        case D3DFMT_R3G3B2: m = {0xE0, 0x1C, 0x3, 0, 0, 8}; break;
        case D3DFMT_A8: m = {0, 0, 0, 0xFF, 0, 8}; break;
        case D3DFMT_L8: m = {0xFF, 0, 0, 0, 0, 8, true}; break;
        case D3DFMT_A8L8: m = {0xFF, 0, 0, 0xFF00, 0, 16, true}; break;
        case D3DFMT_A4L4: m = {0xF, 0, 0, 0xF0, 0, 8, true}; break;
        case D3DFMT_L16: m = {0xFFFF, 0, 0, 0, 0, 16, true}; break;
        default: return false;
    }
    *masks = m;
    return true;
}

PixelUnpacker::Channel PixelUnpacker::Describe(uint32_t mask) {
    Channel c;
    // A maximum of 0 is how ToArgb recognises an absent channel. Returning early also avoids a
    // shift by 32, which countr_zero would give for a zero mask.
    if (mask == 0) return c;
    // For the mask 0x7E0 the shift is 5 and the maximum 63.
    c.shift = uint32_t(std::countr_zero(mask));
    c.max = mask >> c.shift;
    return c;
}

uint32_t PixelUnpacker::Expand(uint32_t value, Channel c) {
    uint32_t v = (value >> c.shift) & c.max;
    if (c.max == 255) return v;
    // Adding half the divisor rounds to nearest: a 5-bit 16 becomes (16 * 255 + 15) / 31 = 132.
    return uint32_t((uint64_t(v) * 255 + c.max / 2) / c.max);
}

PixelUnpacker::PixelUnpacker(const PixelMasks& masks)
    : m_r(Describe(masks.r)), m_g(Describe(masks.g)), m_b(Describe(masks.b)), m_a(Describe(masks.a)),
      m_luminance(masks.luminance) {}

uint32_t PixelUnpacker::ToArgb(uint32_t value) const {
    uint32_t a = m_a.max ? Expand(value, m_a) : 0xFF;
    uint32_t r = m_r.max ? Expand(value, m_r) : 0;
    uint32_t g = m_g.max ? Expand(value, m_g) : 0;
    uint32_t b = m_b.max ? Expand(value, m_b) : 0;
    if (m_luminance) g = b = r;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

namespace {

uint32_t PackChannel(uint32_t value8, uint32_t mask) {
    if (mask == 0) return 0;
    uint32_t shift = uint32_t(std::countr_zero(mask));
    uint32_t max = mask >> shift;
    // The reverse of Expand, with 127 as the rounding half of 255: 132 packed into 5 bits is (132
    // * 31 + 127) / 255 = 16, the value it was expanded from.
    return uint32_t((uint64_t(value8) * max + 127) / 255) << shift;
}

}  // namespace

uint32_t PackPixel(const PixelMasks& masks, uint32_t argb) {
    uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // The weights add up to 256, so the shift by 8 keeps greys unchanged and white stays 255. The
    // result replaces red because the grey level lives in the red mask.
    if (masks.luminance) r = (r * 77 + g * 150 + b * 29 + 128) >> 8;
    return PackChannel(r, masks.r) | PackChannel(g, masks.g) | PackChannel(b, masks.b) |
           PackChannel(a, masks.a) | masks.x;
}

uint32_t LoadPixelValue(const uint8_t* p, uint32_t bytes) {
    uint32_t v = 0;
    // Assembling byte by byte makes the result independent of the host's byte order and of
    // alignment, and it handles 3-byte pixels too.
    for (uint32_t i = 0; i < bytes; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}

void StorePixelValue(uint8_t* p, uint32_t bytes, uint32_t value) {
    for (uint32_t i = 0; i < bytes; ++i) p[i] = uint8_t(value >> (8 * i));
}

bool ConvertRowFromArgb(D3DFORMAT format, const uint32_t* argb, uint8_t* dest, uint32_t width) {
    PixelMasks masks;
    if (!GetPixelMasks(format, &masks)) return false;
    uint32_t bytes = masks.bitsPerPixel / 8;
    // Pixels are written without gaps, so dest needs width * bytes bytes; padding between rows is
    // left to the caller.
    for (uint32_t x = 0; x < width; ++x) StorePixelValue(dest + x * bytes, bytes, PackPixel(masks, argb[x]));
    return true;
}

bool ConvertRowToArgb(D3DFORMAT format, const uint8_t* source, uint32_t* argb, uint32_t width) {
    PixelMasks masks;
    if (!GetPixelMasks(format, &masks)) return false;
    PixelUnpacker unpack(masks);
    uint32_t bytes = masks.bitsPerPixel / 8;
    for (uint32_t x = 0; x < width; ++x) argb[x] = unpack.ToArgb(LoadPixelValue(source + x * bytes, bytes));
    return true;
}

}  // namespace d3dx
