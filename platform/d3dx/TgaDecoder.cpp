// Targa images: colour-mapped (1), true-colour (2) and grey (3, 8 bits or 8 bits with 8 of
// alpha), raw or run-length (9, 10, 11); origin at the bottom (default) or top, rows
// left-to-right or right-to-left. A version 2 extension area, when the file has one, says
// whether the alpha bits hold alpha.
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/d3dx/ByteReader.h"
#include "platform/d3dx/ImageDecoders.h"
#include "platform/d3dx/PixelFormat.h"

namespace d3dx {

using namespace gfx;

namespace {

struct TgaHeader {
    uint8_t idLength = 0, mapType = 0, imageType = 0;
    uint16_t mapFirst = 0, mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t width = 0, height = 0;
    uint8_t depth = 0, descriptor = 0;

    bool RunLength() const { return imageType >= 9; }
    uint8_t Kind() const { return imageType & 7; }  // 1 mapped, 2 true colour, 3 grey
    uint32_t AlphaBits() const { return descriptor & 0x0F; }
    bool TopOrigin() const { return descriptor & 0x20; }
    bool RightToLeft() const { return descriptor & 0x10; }
};

bool ReadHeader(ByteReader& in, TgaHeader& h) {
    h.idLength = in.U8();
    h.mapType = in.U8();
    h.imageType = in.U8();
    h.mapFirst = in.U16();
    h.mapLength = in.U16();
    h.mapEntryBits = in.U8();
    in.Skip(4);  // origin
    h.width = in.U16();
    h.height = in.U16();
    h.depth = in.U8();
    h.descriptor = in.U8();
    if (!in.Ok() || h.mapType > 1 || (h.descriptor & 0xC0)) return false;
    if (h.imageType != 1 && h.imageType != 2 && h.imageType != 3 && h.imageType != 9 && h.imageType != 10 &&
        h.imageType != 11)
        return false;
    bool mapBitsOk = h.mapEntryBits == 15 || h.mapEntryBits == 16 || h.mapEntryBits == 24 || h.mapEntryBits == 32;
    switch (h.Kind()) {
        case 1:
            if (h.mapType != 1 || h.depth != 8 || !mapBitsOk || h.mapLength == 0) return false;
            break;
        case 2:
            if (h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32) return false;
            break;
        default:
            if (h.depth != 8 && h.depth != 16) return false;
            break;
    }
    if (h.mapType == 1 && !mapBitsOk) return false;
    return ImageSizeAllowed(h.width, h.height);
}

// A true-colour or map entry of the given bit count as 0xAARRGGBB.
uint32_t ColourValue(const uint8_t* p, uint32_t bits, bool useAlpha) {
    switch (bits) {
        case 15:
        case 16: {
            uint32_t v = p[0] | p[1] << 8;
            uint32_t r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
            uint32_t a = (useAlpha && bits == 16) ? ((v & 0x8000) ? 0xFF : 0) : 0xFF;
            return a << 24 | ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 | ((b << 3) | (b >> 2));
        }
        case 24:
            return 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        default:
            return (useAlpha ? uint32_t(p[3]) << 24 : 0xFF000000u) | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 |
                   p[0];
    }
}

D3DFORMAT ReportedFormat(const TgaHeader& h, bool alpha) {
    if (h.Kind() == 1) return D3DFMT_P8;
    if (h.Kind() == 3) return h.depth == 16 && alpha ? D3DFMT_A8L8 : D3DFMT_L8;
    switch (h.depth) {
        case 15: return D3DFMT_X1R5G5B5;
        case 16: return alpha ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
        case 24: return D3DFMT_R8G8B8;
        default: return alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    }
}

class PixelSource {
public:
    PixelSource(const TgaHeader& h, const std::vector<uint32_t>& map, ByteReader& in, bool alpha)
        : m_h(h), m_map(map), m_in(in), m_bytes((h.depth + 7) / 8), m_alpha(alpha) {}

    // The pixels in file order; false when the data ends early.
    bool Read(uint32_t* out, size_t count) {
        size_t done = 0;
        while (done < count) {
            if (!m_h.RunLength()) {
                if (!Raw(out + done, count - done)) return false;
                return true;
            }
            uint8_t packet = m_in.U8();
            size_t n = std::min<size_t>((packet & 0x7F) + 1, count - done);
            if (packet & 0x80) {
                const uint8_t* p = m_in.Take(m_bytes);
                if (!p) return false;
                uint32_t value = Convert(p);
                for (size_t i = 0; i < n; ++i) out[done + i] = value;
            } else if (!Raw(out + done, n)) {
                return false;
            }
            done += n;
        }
        return true;
    }

private:
    bool Raw(uint32_t* out, size_t count) {
        const uint8_t* p = m_in.Take(count * m_bytes);
        if (!p) return false;
        if (std::endian::native == std::endian::little && m_h.Kind() == 2 && m_h.depth == 32) {
            // B, G, R, A bytes are the pixel word's own.
            std::memcpy(out, p, count * 4);
            if (!m_alpha)
                for (size_t i = 0; i < count; ++i) out[i] |= 0xFF000000u;
            return true;
        }
        for (size_t i = 0; i < count; ++i, p += m_bytes) out[i] = Convert(p);
        return true;
    }

    uint32_t Convert(const uint8_t* p) const {
        switch (m_h.Kind()) {
            case 1: return m_map[p[0]];
            case 3: return Grey(p);
            default: return ColourValue(p, m_h.depth, m_alpha);
        }
    }

    uint32_t Grey(const uint8_t* p) const {
        uint32_t alpha = m_bytes == 2 && m_alpha ? p[1] : 0xFFu;
        return alpha << 24 | uint32_t(p[0]) * 0x010101u;
    }

    const TgaHeader& m_h;
    const std::vector<uint32_t>& m_map;
    ByteReader& m_in;
    uint32_t m_bytes;
    bool m_alpha;
};

// Whether the file's version 2 extension area says its alpha bits hold no alpha: attribute
// types 0 to 2 (none, or data to ignore) against 3 (alpha) and 4 (premultiplied alpha).
// Without the area the alpha bits the header declares are alpha.
bool AlphaIgnored(const uint8_t* data, size_t size) {
    static const char kSignature[] = "TRUEVISION-XFILE.";  // with its terminating zero
    constexpr size_t kFooter = 26, kAreaSize = 495, kAttributeType = 494;
    if (size < kFooter || std::memcmp(data + size - sizeof kSignature, kSignature, sizeof kSignature) != 0)
        return false;
    ByteReader footer(data + size - kFooter, 4);
    uint32_t area = footer.U32();
    if (area == 0 || area > size - kFooter || size - kFooter - area < kAreaSize) return false;
    ByteReader fields(data + area, kAreaSize);
    if (fields.U16() < kAreaSize) return false;
    return data[area + kAttributeType] < 3;
}

}  // namespace

bool DecodeTga(const uint8_t* data, size_t size, Image* image, bool headerOnly) {
    ByteReader in(data, size);
    TgaHeader h;
    if (!ReadHeader(in, h)) return false;
    bool ignoreAlpha = AlphaIgnored(data, size);
    bool alpha = h.AlphaBits() != 0 && !ignoreAlpha;
    image->info = {h.width, h.height, 1, 1, ReportedFormat(h, alpha), gfx::D3DRTYPE_TEXTURE, D3DXIFF_TGA};
    in.Skip(h.idLength);

    // Map entries outside the file's map give opaque black.
    std::vector<uint32_t> map(256, 0xFF000000u);
    uint32_t entryBytes = (h.mapEntryBits + 7) / 8;
    const uint8_t* entries = h.mapType ? in.Take(size_t(h.mapLength) * entryBytes) : nullptr;
    if (!in.Ok()) return false;
    if (h.Kind() == 1) {
        bool mapAlpha = !ignoreAlpha && (h.mapEntryBits == 32 || (h.mapEntryBits == 16 && h.AlphaBits()));
        for (uint32_t i = 0; i < h.mapLength; ++i) {
            uint32_t index = h.mapFirst + i;
            if (index < 256) map[index] = ColourValue(entries + i * entryBytes, h.mapEntryBits, mapAlpha);
        }
    }
    size_t pixels = size_t(h.width) * h.height;
    uint32_t pixelBytes = (h.depth + 7) / 8;
    // Each run-length packet holds at most 128 pixels.
    size_t least = h.RunLength() ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    if (in.Remaining() < least) return false;
    if (headerOnly) return true;

    // Read in file order into the level, then turned into top-down, left-to-right rows there.
    ImageLevel level = Image::MakeLevel(h.width, h.height);
    uint32_t* out = level.Pixels();
    if (!PixelSource(h, map, in, alpha).Read(out, pixels)) return false;
    if (!h.TopOrigin())
        for (uint32_t y = 0; y < h.height / 2; ++y)
            std::swap_ranges(out + size_t(y) * h.width, out + size_t(y + 1) * h.width,
                             out + size_t(h.height - 1 - y) * h.width);
    if (h.RightToLeft())
        for (uint32_t y = 0; y < h.height; ++y) std::reverse(out + size_t(y) * h.width, out + size_t(y + 1) * h.width);
    image->levels.push_back(std::move(level));
    return true;
}

}  // namespace d3dx
