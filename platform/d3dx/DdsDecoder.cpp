// DirectDraw surfaces: 2D textures in DXT1 to DXT5, in plain formats described by bit masks
// (RGB, luminance, alpha), or in A16B16G16R16, A2W10V10U10 (signed, as a bump map's DUDV
// masks or by its format number) and A8P8 (a palette of 256 entries after the header), with
// their mip levels. Cube maps, volumes and the extended header are refused.
#include <algorithm>
#include <cstring>

#include "platform/d3dx/ByteReader.h"
#include "platform/d3dx/Dxt.h"
#include "platform/d3dx/ImageDecoders.h"
#include "platform/d3dx/PixelFormat.h"

namespace d3dx {

using namespace gfx;

namespace {

constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_ALPHA = 0x2;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_PALETTEINDEXED8 = 0x20;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDPF_BUMPDUDV = 0x80000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;
// The four signature bytes and the 124-byte header; pixel data or the palette starts here.
constexpr size_t kHeaderEnd = 4 + 124;
constexpr size_t kPaletteBytes = 256 * 4;  // PALETTEENTRY: red, green, blue, flags

struct DdsHeader {
    uint32_t flags = 0, width = 0, height = 0, mipCount = 0;
    uint32_t pfFlags = 0, fourCC = 0, bitCount = 0;
    PixelMasks masks;
    uint32_t caps2 = 0;
};

bool ReadHeader(ByteReader& in, DdsHeader& h) {
    in.Skip(4);
    // The header states its own size, as does the pixel format block inside it (32) further on.
    if (in.U32() != 124) return false;
    h.flags = in.U32();
    h.height = in.U32();
    h.width = in.U32();
    in.Skip(8);  // pitch or linear size, depth
    h.mipCount = in.U32();
    // Eleven reserved words; the skips must add up so that the reader ends exactly at kHeaderEnd.
    in.Skip(44);
    if (in.U32() != 32) return false;
    h.pfFlags = in.U32();
    h.fourCC = in.U32();
    h.bitCount = in.U32();
    h.masks.r = in.U32();
    h.masks.g = in.U32();
    h.masks.b = in.U32();
    h.masks.a = in.U32();
    in.Skip(4);
    h.caps2 = in.U32();
    in.Skip(12);
    // One check covers the whole group, since reads past the end yield zeros and set the failure
    // flag.
    if (!in.Ok() || (h.caps2 & (DDSCAPS2_CUBEMAP | DDSCAPS2_VOLUME))) return false;
    return ImageSizeAllowed(h.width, h.height);
}

// Format of a plain pixel layout; it decides what D3DXIMAGE_INFO reports.
D3DFORMAT MaskedFormat(const PixelMasks& m) {
    static const D3DFORMAT candidates[] = {
        D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8B8G8R8, D3DFMT_X8B8G8R8, D3DFMT_A2R10G10B10,
        D3DFMT_A2B10G10R10, D3DFMT_G16R16, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
        D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_A8R3G3B2, D3DFMT_R3G3B2,
        D3DFMT_A8, D3DFMT_L8, D3DFMT_A8L8, D3DFMT_A4L4, D3DFMT_L16};
    for (D3DFORMAT f : candidates) {
        PixelMasks k;
        GetPixelMasks(f, &k);
        if (k.bitsPerPixel == m.bitsPerPixel && k.r == m.r && k.g == m.g && k.b == m.b && k.a == m.a &&
            k.luminance == m.luminance)
            return f;
    }
    // No listed format has these masks. This affects just the reported format, as the pixels are
    // still unpacked with the file's own masks.
    return m.a ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

// Tidies the masks in place, so it has to run before MaskedFormat compares them and before the
// unpacker is built from them.
bool PlainMasks(DdsHeader& h) {
    PixelMasks& m = h.masks;
    if (h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32) return false;
    // A mask left in the alpha field does not count without a flag: 32-bit RGB with alpha mask
    // 0xFF000000 but no alpha flag is reported as X8R8G8B8.
    if (!(h.pfFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA))) m.a = 0;
    m.bitsPerPixel = h.bitCount;
    m.luminance = (h.pfFlags & DDPF_LUMINANCE) != 0;
    if (h.pfFlags & DDPF_ALPHA && !(h.pfFlags & (DDPF_RGB | DDPF_LUMINANCE))) m.r = m.g = m.b = 0;
    // Luminance is described by the red mask alone.
    if (m.luminance) m.g = m.b = 0;
    // The highest value a pixel can hold, 0xFFFF for 16 bits. The shift is done in 64 bits because
    // shifting a 32-bit value by 32 is undefined.
    uint64_t limit = (1ull << h.bitCount) - 1;
    uint32_t all[] = {m.r, m.g, m.b, m.a};
    for (uint32_t mask : all)
        if (mask > limit) return false;
    return (m.r | m.g | m.b | m.a) != 0;
}

// The formats no bit masks describe, by their format number or their own pixel format flags.
D3DFORMAT SpecialFormat(const DdsHeader& h) {
    // With this flag the number alone decides and the masks are not looked at. DXT numbers come
    // back as unknown here and are picked up by DecodeDds.
    if (h.pfFlags & DDPF_FOURCC) {
        const bool special = h.fourCC == D3DFMT_A16B16G16R16 || h.fourCC == D3DFMT_A2W10V10U10 || h.fourCC == D3DFMT_A8P8;
        return special ? h.fourCC : D3DFMT_UNKNOWN;
    }
    const PixelMasks& m = h.masks;
    // Ten bits each for U, V and W from the lowest bit up, and two bits of alpha on top.
    if ((h.pfFlags & DDPF_BUMPDUDV) && h.bitCount == 32 && m.r == 0x3FF && m.g == 0xFFC00 && m.b == 0x3FF00000 &&
        (h.pfFlags & DDPF_ALPHAPIXELS) && m.a == 0xC0000000u)
        return D3DFMT_A2W10V10U10;
    if ((h.pfFlags & DDPF_PALETTEINDEXED8) && (h.pfFlags & DDPF_ALPHAPIXELS) && h.bitCount == 16)
        return D3DFMT_A8P8;
    return D3DFMT_UNKNOWN;
}

uint32_t SpecialPixelBytes(D3DFORMAT format) {
    // The final 2 is for A8P8, the one special format left.
    return format == D3DFMT_A16B16G16R16 ? 8 : format == D3DFMT_A2W10V10U10 ? 4 : 2;
}

// A signed 10-bit component (-511 to 511, -512 taken as -511) as a colour byte, 0 at 128.
uint32_t SignedToByte(uint32_t bits) {
    // Shifting left by 22 drops the bits above the component and puts its sign bit on top;
    // shifting back extends the sign. Callers can therefore pass higher bits along: 0x3FF gives
    // -1, and 0x200 gives -512, raised to -511.
    const int32_t value = std::max(-511, int32_t(bits << 22) >> 22);
    // Adding 511, half the divisor, rounds to the nearest: -511 gives 0, 0 gives 128 and 511 gives
    // 255.
    return uint32_t((value + 511) * 255 + 511) / 1022;
}

// Rounds to the nearest: 0x8000 gives 128 and 0xFFFF gives 255. The largest product still fits in
// 32 bits.
uint32_t Unorm16ToByte(uint32_t value) { return (value * 255 + 32767) / 65535; }

// One pixel of a special format as 0xAARRGGBB. A2W10V10U10 shows U, V and W as red, green and
// blue; A8P8 takes red, green and blue from the palette.
uint32_t SpecialToArgb(D3DFORMAT format, const uint8_t* p, const uint8_t* palette) {
    if (format == D3DFMT_A16B16G16R16) {
        auto channel = [p](int i) { return Unorm16ToByte(uint32_t(p[2 * i] | p[2 * i + 1] << 8)); };
        // The file stores red, green, blue, alpha, so channel 3 goes to the top byte.
        return channel(3) << 24 | channel(0) << 16 | channel(1) << 8 | channel(2);
    }
    if (format == D3DFMT_A2W10V10U10) {
        const uint32_t v = LoadPixelValue(p, 4);
        // Multiplying by 0x55 spreads the two alpha bits over a byte: 0, 0x55, 0xAA, 0xFF.
        return (v >> 30) * 0x55u << 24 | SignedToByte(v) << 16 | SignedToByte(v >> 10) << 8 | SignedToByte(v >> 20);
    }
    // The first byte is the palette index and the second the alpha; the entry's own fourth byte is
    // not used.
    const uint8_t* entry = palette + size_t(p[0]) * 4;
    return uint32_t(p[1]) << 24 | uint32_t(entry[0]) << 16 | uint32_t(entry[1]) << 8 | entry[2];
}

}  // namespace

// Fills in the image information before the level sizes are checked, so after a false result the
// image may hold information and some levels already.
bool DecodeDds(const uint8_t* data, size_t size, Image* image, bool headerOnly) {
    ByteReader in(data, size);
    DdsHeader h;
    if (!ReadHeader(in, h)) return false;
    const bool special = SpecialFormat(h) != D3DFMT_UNKNOWN;
    D3DFORMAT format = SpecialFormat(h);
    if (special) {
        // Replaces the header's bit count, which need not be filled in when a format number is
        // given; the level sizes below depend on it.
        h.bitCount = SpecialPixelBytes(format) * 8;
    } else if (h.pfFlags & DDPF_FOURCC) {
        format = h.fourCC;
        if (!IsDxtFormat(format)) return false;
    } else if (h.pfFlags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA)) {
        if (!PlainMasks(h)) return false;
        format = MaskedFormat(h.masks);
    } else {
        return false;
    }
    // The count holds only with its flag set and when not zero; otherwise there is one level. It
    // is then limited to a full chain, whatever the header claims.
    uint32_t mips = (h.flags & DDSD_MIPMAPCOUNT) && h.mipCount ? h.mipCount : 1;
    mips = std::min(mips, FullMipCount(h.width, h.height));
    image->info = {h.width, h.height, 1, mips, format, gfx::D3DRTYPE_TEXTURE, D3DXIFF_DDS};

    const bool dxt = IsDxtFormat(format);
    const uint32_t pixelBytes = h.bitCount / 8;
    size_t offset = kHeaderEnd;
    const uint8_t* palette = data + offset;
    if (format == D3DFMT_A8P8) {
        // The subtraction cannot wrap, because ReadHeader has already read kHeaderEnd bytes.
        if (size - offset < kPaletteBytes) return false;
        offset += kPaletteBytes;
    }
    uint32_t w = h.width, hgt = h.height;
    for (uint32_t i = 0; i < mips; ++i) {
        size_t bytes = dxt ? DxtLevelBytes(format, w, hgt) : size_t(w) * hgt * pixelBytes;
        // Comparing with what remains, instead of adding to offset, avoids overflow. It runs for
        // headerOnly too, so a file cut short is refused even when just its information is wanted.
        if (bytes > size - offset) return false;
        if (!headerOnly) {
            const uint8_t* source = data + offset;
            ImageLevel level;
            if (dxt) {
                level.width = w;
                level.height = hgt;
                // DXT blocks are kept compressed, as stored; other formats are unpacked to 32-bit
                // pixels.
                level.bytes.assign(source, source + bytes);
            } else {
                level = Image::MakeLevel(w, hgt);
                PixelUnpacker unpack(h.masks);
                for (size_t p = 0; p < size_t(w) * hgt; ++p) {
                    const uint8_t* pixel = source + p * pixelBytes;
                    level.Pixels()[p] = special ? SpecialToArgb(format, pixel, palette)
                                                : unpack.ToArgb(LoadPixelValue(pixel, pixelBytes));
                }
            }
            image->levels.push_back(std::move(level));
        }
        offset += bytes;
        // Each side halves, rounding down, but stays at least 1: 8x2, 4x1, 2x1, 1x1.
        w = std::max(1u, w / 2);
        hgt = std::max(1u, hgt / 2);
    }
    // How the levels are held in memory, which can differ from info's format: an R5G6B5 file is
    // held as A8R8G8B8.
    image->storage = dxt ? format : D3DFMT_A8R8G8B8;
    return true;
}

}  // namespace d3dx
