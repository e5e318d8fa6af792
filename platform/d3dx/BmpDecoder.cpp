// Windows bitmaps: 1, 4 and 8 bits with a palette (8 and 4 bits also run-length encoded),
// 16, 24 and 32 bits, plain or with bit-field masks, rows stored bottom-up (positive height)
// or top-down (negative height). Headers: the Windows forms (40 to 124 bytes) and the OS/2
// 1.x (12 bytes) and 2.x (16 to 64 bytes) forms.
#include <vector>

#include "platform/d3dx/ByteReader.h"
#include "platform/d3dx/ImageDecoders.h"
#include "platform/d3dx/PixelFormat.h"

namespace d3dx {

using namespace gfx;

namespace {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;

struct BmpHeader {
    uint32_t dataOffset = 0;
    uint32_t headerSize = 0;
    int64_t width = 0, height = 0;
    uint32_t bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t colorsUsed = 0;
    PixelMasks masks;
    bool core = false;  // 12-byte header: palette entries of three bytes

    bool RunLength() const { return compression == BI_RLE8 || compression == BI_RLE4; }
};

// OS/2 2.x headers are 16 to 64 bytes long; those of 40 bytes read as the Windows form.
bool Os2Header(uint32_t size) { return size >= 16 && size <= 64 && size != 40 && size != 52 && size != 56; }

void DefaultMasks(BmpHeader& h) {
    h.masks = {};
    h.masks.bitsPerPixel = h.bitCount;
    if (h.bitCount == 16)
        h.masks.r = 0x7C00, h.masks.g = 0x3E0, h.masks.b = 0x1F;
    else if (h.bitCount == 24 || h.bitCount == 32)
        h.masks.r = 0xFF0000, h.masks.g = 0xFF00, h.masks.b = 0xFF;
}

// The fields after the size of the header; an OS/2 2.x header may stop after any of them.
bool ReadInfoFields(ByteReader& in, BmpHeader& h) {
    size_t end = in.Position() + h.headerSize - 4;
    h.width = in.I32();
    h.height = in.I32();
    if (in.U16() != 1) return false;
    h.bitCount = in.U16();
    if (h.headerSize >= 20) h.compression = in.U32();
    if (h.headerSize >= 36) {
        in.Skip(12);  // image size, resolution
        h.colorsUsed = in.U32();
    }
    in.Seek(end);
    // OS/2 codes 3 and 4 are Huffman and 24-bit run-length coding, not read.
    if (Os2Header(h.headerSize) && h.compression > BI_RLE4) return false;
    return in.Ok();
}

bool ReadMasks(ByteReader& in, BmpHeader& h) {
    if (h.bitCount != 16 && h.bitCount != 32) return false;
    // Masks follow a 40-byte header, or are part of a longer one.
    in.Seek(14 + 40);
    h.masks.r = in.U32();
    h.masks.g = in.U32();
    h.masks.b = in.U32();
    if (h.headerSize >= 56) h.masks.a = in.U32();
    uint64_t limit = h.bitCount == 32 ? 0xFFFFFFFFull : 0xFFFFull;
    if (h.masks.r > limit || h.masks.g > limit || h.masks.b > limit || h.masks.a > limit) return false;
    return in.Ok();
}

bool ReadHeader(ByteReader& in, BmpHeader& h) {
    in.Skip(10);
    h.dataOffset = in.U32();
    h.headerSize = in.U32();
    if (h.headerSize == 12) {
        h.core = true;
        h.width = in.U16();
        h.height = in.U16();
        if (in.U16() != 1) return false;
        h.bitCount = in.U16();
    } else if (h.headerSize < 16 || h.headerSize > 124 || !ReadInfoFields(in, h)) {
        return false;
    }
    if (!in.Ok()) return false;
    DefaultMasks(h);
    if (h.compression == BI_BITFIELDS) {
        if (!ReadMasks(in, h)) return false;
    } else if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
        // Run-length rows are always stored bottom-up, at their own depth.
        if (h.bitCount != (h.compression == BI_RLE8 ? 8u : 4u) || h.height < 0) return false;
    } else if (h.compression != BI_RGB) {
        return false;  // embedded JPEG and PNG images are not read
    }
    bool depthOk = h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 16 ||
                   h.bitCount == 24 || h.bitCount == 32;
    int64_t rows = h.height < 0 ? -h.height : h.height;
    return in.Ok() && depthOk && ImageSizeAllowed(uint64_t(h.width > 0 ? h.width : 0), uint64_t(rows));
}

D3DFORMAT ReportedFormat(const BmpHeader& h) {
    if (h.bitCount <= 8) return D3DFMT_P8;
    if (h.bitCount == 24) return D3DFMT_R8G8B8;
    const PixelMasks& m = h.masks;
    if (h.bitCount == 16) {
        if (m.r == 0xF800 && m.g == 0x7E0 && m.b == 0x1F) return D3DFMT_R5G6B5;
        if (m.r == 0xF00 && m.g == 0xF0 && m.b == 0xF) return m.a ? D3DFMT_A4R4G4B4 : D3DFMT_X4R4G4B4;
        return m.a ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    }
    return m.a ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

bool ReadPalette(ByteReader& in, const BmpHeader& h, std::vector<uint32_t>& palette) {
    uint32_t count = h.colorsUsed ? h.colorsUsed : (1u << h.bitCount);
    if (count > 256) return false;
    in.Seek(14 + size_t(h.headerSize) + (h.compression == BI_BITFIELDS && h.headerSize == 40 ? 12 : 0));
    uint32_t entryBytes = h.core ? 3 : 4;
    const uint8_t* p = in.Take(size_t(count) * entryBytes);
    if (!p) return false;
    palette.assign(256, 0xFF000000u);
    for (uint32_t i = 0; i < count; ++i, p += entryBytes)
        palette[i] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    return true;
}

void DecodeRow(const BmpHeader& h, const uint8_t* row, const std::vector<uint32_t>& palette,
               const PixelUnpacker& unpack, uint32_t* out, uint32_t width) {
    if (h.bitCount <= 8) {
        uint32_t perByte = 8 / h.bitCount, mask = (1u << h.bitCount) - 1;
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t shift = 8 - h.bitCount * (x % perByte + 1);
            out[x] = palette[(row[x / perByte] >> shift) & mask];
        }
        return;
    }
    uint32_t bytes = h.bitCount / 8;
    bool plainRgb = h.bitCount >= 24 && h.masks.r == 0xFF0000 && h.masks.g == 0xFF00 && h.masks.b == 0xFF && !h.masks.a;
    if (plainRgb) {  // the common case, without the general unpacking
        for (uint32_t x = 0; x < width; ++x, row += bytes)
            out[x] = 0xFF000000u | uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | row[0];
        return;
    }
    for (uint32_t x = 0; x < width; ++x) out[x] = unpack.ToArgb(LoadPixelValue(row + x * bytes, bytes));
}

// Run-length rows, bottom row first. Pixels the codes skip (deltas, rows ended early)
// stay transparent black; pixels past the right or top edge are dropped. The data must
// end with the end-of-bitmap code.
class RunLengthDecoder {
public:
    RunLengthDecoder(const BmpHeader& h, const std::vector<uint32_t>& palette, ImageLevel& level)
        : m_four(h.compression == BI_RLE4), m_palette(palette), m_level(level) {}

    bool Decode(ByteReader& in) {
        for (;;) {
            uint8_t count = in.U8(), value = in.U8();
            if (!in.Ok()) return false;
            if (count > 0) {
                for (uint32_t i = 0; i < count; ++i) Put(m_four ? (i % 2 ? value & 0xF : value >> 4) : value);
            } else if (value == 0) {  // end of line
                m_x = 0;
                ++m_row;
            } else if (value == 1) {  // end of bitmap
                return true;
            } else if (value == 2) {  // delta: move right and up
                uint8_t dx = in.U8(), dy = in.U8();
                m_x += dx;
                m_row += dy;
            } else if (!Absolute(in, value)) {
                return false;
            }
        }
    }

private:
    // Literal pixels, padded to a whole number of 16-bit words.
    bool Absolute(ByteReader& in, uint32_t count) {
        size_t bytes = m_four ? (count + 1) / 2 : count;
        const uint8_t* p = in.Take((bytes + 1) & ~size_t(1));
        if (!p) return false;
        for (uint32_t i = 0; i < count; ++i) Put(m_four ? (i % 2 ? p[i / 2] & 0xF : p[i / 2] >> 4) : p[i]);
        return true;
    }

    void Put(uint32_t index) {
        if (m_x < m_level.width && m_row < m_level.height)
            m_level.Pixels()[size_t(m_level.height - 1 - m_row) * m_level.width + m_x] = m_palette[index];
        ++m_x;
    }

    bool m_four;
    const std::vector<uint32_t>& m_palette;
    ImageLevel& m_level;
    uint64_t m_x = 0, m_row = 0;
};

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, Image* image, bool headerOnly) {
    ByteReader in(data, size);
    BmpHeader h;
    if (!ReadHeader(in, h)) return false;
    uint32_t width = uint32_t(h.width), height = uint32_t(h.height < 0 ? -h.height : h.height);
    image->info = {width, height, 1, 1, ReportedFormat(h), gfx::D3DRTYPE_TEXTURE, D3DXIFF_BMP};

    std::vector<uint32_t> palette;
    if (h.bitCount <= 8 && !ReadPalette(in, h, palette)) return false;
    if (h.RunLength()) {
        if (h.dataOffset > size) return false;
        if (headerOnly) return true;
        ImageLevel level = Image::MakeLevel(width, height);
        ByteReader codes(data + h.dataOffset, size - h.dataOffset);
        if (!RunLengthDecoder(h, palette, level).Decode(codes)) return false;
        image->levels.push_back(std::move(level));
        return true;
    }
    uint64_t stride = ((uint64_t(width) * h.bitCount + 31) / 32) * 4;
    if (h.dataOffset > size || stride * height > size - h.dataOffset) return false;
    if (headerOnly) return true;

    // Without an alpha mask the fourth byte of a 32-bit pixel is not alpha.
    PixelMasks masks = h.masks;
    PixelUnpacker unpack(masks);
    ImageLevel level = Image::MakeLevel(width, height);
    bool topDown = h.height < 0;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = data + h.dataOffset + stride * (topDown ? y : height - 1 - y);
        DecodeRow(h, row, palette, unpack, level.Pixels() + size_t(y) * width, width);
    }
    image->levels.push_back(std::move(level));
    return true;
}

}  // namespace d3dx
