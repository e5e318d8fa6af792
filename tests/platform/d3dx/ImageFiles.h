/*
 * Turns small specs into whole BMP, TGA, DDS and PNG files held in strings, so a decoder can be
 * fed exact bytes without files on disk. A caller fills a spec struct and passes it to the
 * matching Make function, which computes sizes and offsets, writes the header through the chained
 * Bytes appender or string pieces, then adds palette and pixels. Nothing is shared between calls.
 * The specs are not checked, so pixel vectors must hold width times height values, and
 * inconsistent fields give a malformed file.
 */
#pragma once
// Small image files built in memory for the decoder tests.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace imagefiles {

// Multi-byte values go out low byte first, as BMP, TGA and DDS store them: U16(0x1234) appends 34
// 12. The big-endian fields of PNG use BigEndian32 instead.
class Bytes {
public:
    Bytes& U8(uint32_t v) {
        s.push_back(char(v & 0xFF));
        return *this;
    }
    Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Bytes& Raw(const std::string& r) {
        s += r;
        return *this;
    }
    Bytes& Zeros(size_t n) {
        s.append(n, '\0');
        return *this;
    }
    std::string s;
};

// Pixels are given top row first. For 1, 4 and 8 bits they are palette indices, for 16 and
// 32 bits raw pixel values, for 24 bits 0xRRGGBB.
struct BmpSpec {
    BmpSpec(int32_t w, int32_t h, uint32_t bits, std::vector<uint32_t> values, std::vector<uint32_t> colours = {})
        : width(w), height(h), bitCount(bits), pixels(std::move(values)), palette(std::move(colours)) {}

    int32_t width = 0, height = 0;  // negative height: top-down rows
    uint32_t bitCount = 24;
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    uint32_t headerSize = 40;       // 12, 40 or 124
    bool bitFields = false;
    // Written when bitFields is set or headerSize is above 40; the alpha mask needs a header of at
    // least 56 bytes.
    uint32_t masks[4] = {};  // r, g, b, a for bit fields
};

inline std::string MakeBmp(const BmpSpec& b) {
    uint32_t rows = uint32_t(b.height < 0 ? -b.height : b.height);
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32
    // = 3 words, so 12 bytes.
    uint32_t stride = ((uint32_t(b.width) * b.bitCount + 31) / 32) * 4;
    // After a 40-byte header the three masks are extra data that push the pixels back 12 bytes.
    // Longer headers hold the masks inside their own size, so nothing is added.
    uint32_t extraMasks = (b.bitFields && b.headerSize == 40) ? 12 : 0;
    uint32_t paletteBytes = uint32_t(b.palette.size()) * (b.headerSize == 12 ? 3 : 4);
    uint32_t offset = 14 + b.headerSize + extraMasks + paletteBytes;
    Bytes out;
    out.Raw("BM").U32(offset + stride * rows).U32(0).U32(offset).U32(b.headerSize);
    if (b.headerSize == 12) {
        out.U16(uint32_t(b.width)).U16(uint32_t(b.height)).U16(1).U16(b.bitCount);
    } else {
        out.U32(uint32_t(b.width)).U32(uint32_t(b.height)).U16(1).U16(b.bitCount).U32(b.bitFields ? 3 : 0);
        out.U32(0).U32(0).U32(0).U32(uint32_t(b.palette.size())).U32(0);
        if (b.bitFields || b.headerSize > 40) {
            for (int i = 0; i < (b.headerSize >= 56 ? 4 : 3); ++i) out.U32(b.masks[i]);
            // The 40 basic bytes and four masks make 56; a 124-byte header needs 68 more zeros to
            // reach its declared size.
            if (b.headerSize > 56) out.Zeros(b.headerSize - 56);
        }
    }
    for (uint32_t c : b.palette) {
        out.U8(c).U8(c >> 8).U8(c >> 16);
        if (b.headerSize != 12) out.U8(0);
    }
    for (uint32_t r = 0; r < rows; ++r) {
        // With a positive height the bottom row is stored first, so file row 0 takes the last row
        // of pixels.
        uint32_t y = b.height < 0 ? r : rows - 1 - r;
        std::string row(stride, '\0');
        for (int32_t x = 0; x < b.width; ++x) {
            uint32_t v = b.pixels[y * uint32_t(b.width) + uint32_t(x)];
            if (b.bitCount < 8) {
                uint32_t perByte = 8 / b.bitCount;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0. An index too large for bitCount would spill into its left neighbour.
                row[x / perByte] = char(row[x / perByte] | (v << (8 - b.bitCount * (x % perByte + 1))));
            } else {
                for (uint32_t i = 0; i < b.bitCount / 8; ++i) row[x * (b.bitCount / 8) + i] = char(v >> (8 * i));
            }
        }
        out.Raw(row);
    }
    return out.s;
}

// A bitmap whose pixel data is given as it is stored: run-length codes (compression 1 or 2)
// or plain rows. Header forms: 12 (OS/2 1.x), 16 to 64 (OS/2 2.x, 40 the Windows form).
struct CodedBmpSpec {
    int32_t width = 0, height = 0;
    uint32_t bitCount = 8;
    uint32_t compression = 1;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::string data;
    uint32_t headerSize = 40;
};

inline std::string MakeCodedBmp(const CodedBmpSpec& b) {
    uint32_t offset = 14 + b.headerSize + uint32_t(b.palette.size()) * (b.headerSize == 12 ? 3 : 4);
    Bytes header;
    if (b.headerSize == 12) {
        header.U16(uint32_t(b.width)).U16(uint32_t(b.height)).U16(1).U16(b.bitCount);
    } else {
        header.U32(uint32_t(b.width)).U32(uint32_t(b.height)).U16(1).U16(b.bitCount).U32(b.compression);
        header.U32(uint32_t(b.data.size())).U32(0).U32(0).U32(uint32_t(b.palette.size())).U32(0);
        // Sizes above 40 only lengthen the header with zeros; the shorter forms are cut further
        // down.
        header.Zeros(b.headerSize > 40 ? b.headerSize - 40 : 0);
    }
    Bytes out;
    out.Raw("BM").U32(offset + uint32_t(b.data.size())).U32(0).U32(offset).U32(b.headerSize);
    // The size field, already written, counts as four bytes of the header. A 16-byte header
    // therefore keeps 12 bytes here, ending after the bit count, and its compression value never
    // reaches the file.
    out.Raw(header.s.substr(0, b.headerSize - 4));
    for (uint32_t c : b.palette) {
        out.U8(c).U8(c >> 8).U8(c >> 16);
        if (b.headerSize != 12) out.U8(0);
    }
    return out.Raw(b.data).s;
}

// Pixels top row first: 0xAARRGGBB for 32 bits, 0xRRGGBB for 24, raw words for 15/16,
// indices or grey levels for 8.
struct TgaSpec {
    TgaSpec(uint8_t type, uint16_t w, uint16_t h, uint8_t bits, uint8_t desc, std::vector<uint32_t> values,
            std::vector<uint32_t> map = {}, uint16_t first = 0)
        : imageType(type), width(w), height(h), depth(bits), descriptor(desc), pixels(std::move(values)),
          colourMap(std::move(map)), mapFirst(first) {}

    uint8_t imageType = 2;
    uint16_t width = 0, height = 0;
    uint8_t depth = 24;
    uint8_t descriptor = 0;  // 0x20 top origin, 0x10 right to left, low bits alpha bits
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> colourMap;  // 24-bit entries 0xRRGGBB
    // Only written to the header; pixel indices are stored as given, so they must already count
    // from this value.
    uint16_t mapFirst = 0;
    std::string id;
};

inline void PutTgaPixel(Bytes& out, uint32_t v, uint8_t depth) {
    // Rounds up to whole bytes, so 15-bit pixels take two.
    for (uint32_t i = 0; i < uint32_t((depth + 7) / 8); ++i) out.U8(v >> (8 * i));
}

inline std::string MakeTga(const TgaSpec& t) {
    Bytes out;
    bool mapped = !t.colourMap.empty();
    out.U8(uint32_t(t.id.size())).U8(mapped ? 1 : 0).U8(t.imageType);
    out.U16(t.mapFirst).U16(uint32_t(t.colourMap.size())).U8(mapped ? 24 : 0);
    out.U16(0).U16(0).U16(t.width).U16(t.height).U8(t.depth).U8(t.descriptor).Raw(t.id);
    for (uint32_t c : t.colourMap) out.U8(c).U8(c >> 8).U8(c >> 16);
    // File order: rows from the origin's edge, columns from the origin's side.
    std::vector<uint32_t> order;
    bool top = t.descriptor & 0x20, rtl = t.descriptor & 0x10;
    for (uint32_t r = 0; r < t.height; ++r) {
        uint32_t y = top ? r : t.height - 1 - r;
        // The row and column flips are settled here, so both the plain and run-length paths below
        // just write this list in sequence.
        for (uint32_t c = 0; c < t.width; ++c) order.push_back(t.pixels[y * t.width + (rtl ? t.width - 1 - c : c)]);
    }
    if (t.imageType < 9) {
        for (uint32_t v : order) PutTgaPixel(out, v, t.depth);
        return out.s;
    }
    // Run-length: equal neighbours in runs, the rest in raw packets; packets cross rows.
    size_t i = 0;
    while (i < order.size()) {
        size_t run = 1;
        while (i + run < order.size() && run < 128 && order[i + run] == order[i]) ++run;
        if (run > 1) {
            // The high bit marks a run and the low seven bits hold the length less one, hence the
            // limit of 128; a run of 3 gives 0x82.
            out.U8(0x80 | uint32_t(run - 1));
            PutTgaPixel(out, order[i], t.depth);
            i += run;
            continue;
        }
        // A raw packet ends once a pixel equals the one before it, so it may take the first of an
        // equal group. A B B B becomes 0x01 A B, then 0x81 B.
        size_t raw = 1;
        while (i + raw < order.size() && raw < 128 && order[i + raw] != order[i + raw - 1]) ++raw;
        out.U8(uint32_t(raw - 1));
        for (size_t k = 0; k < raw; ++k) PutTgaPixel(out, order[i + k], t.depth);
        i += raw;
    }
    return out.s;
}

// The first character lands in the low byte, so U32 writes the code in reading order. The string
// must have at least four characters.
constexpr uint32_t FourCC(const char* s) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

struct DdsSpec {
    uint32_t width = 0, height = 0, mipCount = 0;  // 0: no mip count flag
    uint32_t fourCC = 0;                           // 0: plain pixels with the masks
    uint32_t pfFlags = 0x40;                       // RGB
    uint32_t bitCount = 32;
    uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    uint32_t caps2 = 0;
    std::string data;  // every level, largest first
};

inline std::string MakeDds(const DdsSpec& d) {
    Bytes out;
    // Height comes before width in this header. The fields after the magic, up to the last zeros,
    // add up to the declared 124 bytes, 32 of them the pixel format.
    out.Raw("DDS ").U32(124).U32(0x1007 | (d.mipCount ? 0x20000 : 0)).U32(d.height).U32(d.width);
    out.U32(0).U32(0).U32(d.mipCount).Zeros(44);
    out.U32(32).U32(d.fourCC ? 0x4 : d.pfFlags).U32(d.fourCC).U32(d.fourCC ? 0 : d.bitCount);
    for (uint32_t m : d.masks) out.U32(d.fourCC ? 0 : m);
    out.U32(0x1000).U32(d.caps2).Zeros(12);
    return out.s + d.data;
}

// PNG with stored (uncompressed) deflate blocks; rows given already filtered-free (filter
// byte 0 is added).
inline uint32_t Crc32(const std::string& s) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : s) {
        crc ^= c;
        // The subtraction gives all ones when the low bit is set and zero otherwise, applying the
        // polynomial without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline std::string BigEndian32(uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

inline std::string PngChunk(const std::string& type, const std::string& body) {
    // The length counts the body alone, while the checksum also covers the type.
    return BigEndian32(uint32_t(body.size())) + type + body + BigEndian32(Crc32(type + body));
}

inline std::string Zlib(const std::string& raw) {
    std::string out = "\x78\x01";
    size_t pos = 0;
    // Testing at the end lets empty input still produce one final block, which the stream needs.
    do {
        // A stored block has a 16-bit length, so 70000 bytes split into 65535 and 4465.
        size_t n = std::min<size_t>(raw.size() - pos, 65535);
        bool last = pos + n == raw.size();
        out.push_back(char(last ? 1 : 0));
        out.push_back(char(n & 0xFF));
        out.push_back(char(n >> 8));
        // The length is repeated inverted, as the stored block format requires.
        out.push_back(char(~n & 0xFF));
        out.push_back(char((~n >> 8) & 0xFF));
        out += raw.substr(pos, n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 over the uncompressed bytes: for the single byte 0x61 both sums become 98, giving
    // 0x00620062.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return out + BigEndian32((b << 16) | a);
}

struct PngSpec {
    PngSpec(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, std::vector<std::string> data, std::string plte = {},
            std::string trns = {})
        : width(w), height(h), bitDepth(depth), colourType(type), rows(std::move(data)), palette(std::move(plte)),
          transparency(std::move(trns)) {}

    uint32_t width = 0, height = 0;
    uint8_t bitDepth = 8, colourType = 6;
    std::vector<std::string> rows;  // packed sample bytes of each row
    std::string palette;            // PLTE body
    std::string transparency;       // tRNS body
};

inline std::string MakePng(const PngSpec& p) {
    std::string header = BigEndian32(p.width) + BigEndian32(p.height);
    header += char(p.bitDepth);
    header += char(p.colourType);
    // Compression, filter and interlace methods, all zero, so rows are stored in plain order.
    header += std::string(3, '\0');
    std::string raw;
    for (const std::string& row : p.rows) raw += '\0' + row;
    std::string out = "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header);
    // The palette must precede its transparency, and both must come before the image data.
    if (!p.palette.empty()) out += PngChunk("PLTE", p.palette);
    if (!p.transparency.empty()) out += PngChunk("tRNS", p.transparency);
    return out + PngChunk("IDAT", Zlib(raw)) + PngChunk("IEND", "");
}

}  // namespace imagefiles
