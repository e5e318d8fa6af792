/*
 * Converts DXT blocks to and from 32-bit ARGB pixels and moves alpha between the two 16-byte block
 * layouts. The level functions walk a grid of 4 x 4 tiles and hand each to the block functions,
 * which split it into an optional 8-byte alpha half and an 8-byte colour half. Encoding and
 * decoding build their palettes with the same two helpers, so the encoder picks indices against
 * exactly the colours and alphas the decoder will produce. No state is kept between calls, and
 * buffer sizes are the caller's responsibility.
 */
#include "platform/d3dx/Dxt.h"

#include <algorithm>
#include <cstring>

namespace d3dx {

using namespace gfx;

namespace {

struct Rgb {
    int r, g, b;
};

// Widens each channel by repeating its top bits in the low ones, so the full range is reached: red
// 31 gives 248 | 7 = 255, and green 32 gives 128 | 2 = 130.
Rgb From565(uint32_t c) {
    int r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// Adding 127 before the division rounds to nearest. Red 128 gives (3968 + 127) / 255 = 16.
// Channels must lie in 0 to 255, or they spill into their neighbours' bits.
uint32_t To565(Rgb c) {
    return uint32_t(((c.r * 31 + 127) / 255) << 11 | ((c.g * 63 + 127) / 255) << 5 | ((c.b * 31 + 127) / 255));
}

uint32_t Argb(int a, Rgb c) { return uint32_t(a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b); }

Rgb Mix(Rgb a, Rgb b, int wa, int wb, int total) {
    return {(a.r * wa + b.r * wb) / total, (a.g * wa + b.g * wb) / total, (a.b * wa + b.b * wb) / total};
}

// The four colours of a colour block; fourColour forces the four-colour mode (DXT2-5).
void ColourPalette(uint32_t c0, uint32_t c1, bool fourColour, Rgb palette[4], bool* transparent3) {
    palette[0] = From565(c0);
    palette[1] = From565(c1);
    *transparent3 = false;
    // The order of the endpoints carries the mode: unless four colours are forced, c0 <= c1,
    // equality included, selects three colours plus transparent black. Endpoints 255 and 0 give
    // 170 and 85 here, but a single 127 in the other branch.
    if (fourColour || c0 > c1) {
        palette[2] = Mix(palette[0], palette[1], 2, 1, 3);
        palette[3] = Mix(palette[0], palette[1], 1, 2, 3);
    } else {
        palette[2] = Mix(palette[0], palette[1], 1, 1, 2);
        palette[3] = {0, 0, 0};
        *transparent3 = true;
    }
}

void DecodeColour(const uint8_t* block, bool fourColour, uint32_t pixels[16], bool keepAlpha) {
    uint32_t c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
    Rgb palette[4];
    bool transparent3;
    ColourPalette(c0, c1, fourColour, palette, &transparent3);
    // Pixel 0 sits in the lowest two bits. The last byte is cast before the shift because a value
    // of 128 or more shifted by 24 would not fit a signed int.
    uint32_t bits = block[4] | block[5] << 8 | block[6] << 16 | uint32_t(block[7]) << 24;
    for (int i = 0; i < 16; ++i) {
        uint32_t index = (bits >> (2 * i)) & 3;
        // With keepAlpha the pixels must already hold their alpha in the top byte; without it the
        // array is not read and may be uninitialised.
        uint32_t alpha = keepAlpha ? pixels[i] >> 24 : 0xFF;
        if (transparent3 && index == 3) alpha = 0;
        pixels[i] = Argb(int(alpha), palette[index]);
    }
}

void AlphaPalette(uint32_t a0, uint32_t a1, uint32_t palette[8]) {
    palette[0] = a0;
    palette[1] = a1;
    // As with colours, endpoint order selects the mode. 255 and 0 give six steps between them,
    // starting 218, 182; 0 and 255 give 51, 102, 153, 204 and then the fixed values 0 and 255.
    if (a0 > a1) {
        for (uint32_t i = 1; i < 7; ++i) palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (uint32_t i = 1; i < 5; ++i) palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
}

void DecodeExplicitAlpha(const uint8_t* block, uint32_t alpha[16]) {
    // Two pixels share a byte, the first in the low nibble. Multiplying by 17 spreads 0 to 15
    // evenly over 0 to 255, so 8 becomes 136.
    for (int i = 0; i < 16; ++i) alpha[i] = ((block[i / 2] >> (4 * (i & 1))) & 0xF) * 17;
}

void DecodeInterpolatedAlpha(const uint8_t* block, uint32_t alpha[16]) {
    uint32_t palette[8];
    AlphaPalette(block[0], block[1], palette);
    uint64_t bits = 0;
    // The sixteen 3-bit indices straddle byte borders, so the six bytes are first joined into one
    // 48-bit number, lowest byte first.
    for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) alpha[i] = palette[(bits >> (3 * i)) & 7];
}

void EncodeExplicitAlpha(const uint32_t alpha[16], uint8_t* block) {
    // The nibbles are merged in with |=, so the block has to start at zero.
    std::memset(block, 0, 8);
    // Rounds to the nearest of 16 levels: 128 gives (1920 + 127) / 255 = 8. Values that came from
    // DecodeExplicitAlpha return to their exact nibble.
    for (int i = 0; i < 16; ++i) block[i / 2] |= uint8_t(((alpha[i] * 15 + 127) / 255) << (4 * (i & 1)));
}

void EncodeInterpolatedAlpha(const uint32_t alpha[16], uint8_t* block) {
    // Storing the maximum first selects the eight-step mode whenever the alphas differ.
    uint32_t hi = *std::max_element(alpha, alpha + 16), lo = *std::min_element(alpha, alpha + 16);
    block[0] = uint8_t(hi);
    block[1] = uint8_t(lo);
    uint32_t palette[8];
    AlphaPalette(hi, lo, palette);
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        uint32_t best = 0, bestError = 256;
        // When all alphas are equal the search is skipped and index 0 stands, which is that very
        // value. Otherwise the first of equally near entries wins.
        for (uint32_t j = 0; j < 8 && hi != lo; ++j) {
            uint32_t error = alpha[i] > palette[j] ? alpha[i] - palette[j] : palette[j] - alpha[i];
            if (error < bestError) bestError = error, best = j;
        }
        bits |= uint64_t(best) << (3 * i);
    }
    for (int i = 0; i < 6; ++i) block[2 + i] = uint8_t(bits >> (8 * i));
}

int Distance(Rgb a, Rgb b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// Colour block by range fit; with punchThrough (DXT1 only) pixels of alpha below 128
// become the transparent fourth colour.
void EncodeColour(const uint32_t pixels[16], bool punchThrough, uint8_t* block) {
    // The bounds start inverted so that the first counted pixel sets both. If none is counted,
    // lo.r stays above hi.r, which is what the test after the loop detects.
    Rgb lo{255, 255, 255}, hi{0, 0, 0};
    bool anyTransparent = false;
    for (int i = 0; i < 16; ++i) {
        if (punchThrough && (pixels[i] >> 24) < 128) {
            anyTransparent = true;
            continue;
        }
        Rgb c{int(pixels[i] >> 16 & 0xFF), int(pixels[i] >> 8 & 0xFF), int(pixels[i] & 0xFF)};
        lo = {std::min(lo.r, c.r), std::min(lo.g, c.g), std::min(lo.b, c.b)};
        hi = {std::max(hi.r, c.r), std::max(hi.g, c.g), std::max(hi.b, c.b)};
    }
    if (lo.r > hi.r) lo = hi = {0, 0, 0};  // every pixel transparent
    uint32_t c0 = To565(hi), c1 = To565(lo);
    // One transparent pixel puts the whole block in three-colour mode, since only there does index
    // 3 mean transparent. The endpoints are therefore stored in ascending order.
    if (anyTransparent) {
        if (c0 > c1) std::swap(c0, c1);  // three-colour mode
    } else if (c0 < c1) {
        std::swap(c0, c1);
    }
    Rgb palette[4];
    bool transparent3;
    ColourPalette(c0, c1, !punchThrough, palette, &transparent3);
    // In three-colour mode index 3 is kept out of the nearest-colour search; otherwise a dark
    // opaque pixel could match its black and turn transparent.
    uint32_t usable = transparent3 ? 3 : 4;
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        uint32_t index = 0;
        if (transparent3 && (pixels[i] >> 24) < 128) {
            // Equal endpoints leave opaque pixels at index 0, but transparent ones still need
            // index 3, so this test comes first.
            index = 3;
        } else if (c0 != c1) {
            Rgb c{int(pixels[i] >> 16 & 0xFF), int(pixels[i] >> 8 & 0xFF), int(pixels[i] & 0xFF)};
            int best = Distance(c, palette[0]);
            for (uint32_t j = 1; j < usable; ++j) {
                int d = Distance(c, palette[j]);
                if (d < best) best = d, index = j;
            }
        }
        bits |= index << (2 * i);
    }
    block[0] = uint8_t(c0);
    block[1] = uint8_t(c0 >> 8);
    block[2] = uint8_t(c1);
    block[3] = uint8_t(c1 >> 8);
    for (int i = 0; i < 4; ++i) block[4 + i] = uint8_t(bits >> (8 * i));
}

bool HasExplicitAlpha(D3DFORMAT f) { return f == D3DFMT_DXT2 || f == D3DFMT_DXT3; }
bool HasInterpolatedAlpha(D3DFORMAT f) { return f == D3DFMT_DXT4 || f == D3DFMT_DXT5; }

}  // namespace

bool IsDxtFormat(D3DFORMAT format) { return DxtBlockBytes(format) != 0; }

uint32_t DxtBlockBytes(D3DFORMAT format) {
    if (format == D3DFMT_DXT1) return 8;
    if (HasExplicitAlpha(format) || HasInterpolatedAlpha(format)) return 16;
    return 0;
}

size_t DxtLevelBytes(D3DFORMAT format, uint32_t width, uint32_t height) {
    // Partial blocks count as whole ones, and a side of zero still takes one block: 5 x 5 in DXT1
    // is 2 x 2 blocks, or 32 bytes. Other formats give 0.
    size_t bw = std::max<size_t>(1, (size_t(width) + 3) / 4), bh = std::max<size_t>(1, (size_t(height) + 3) / 4);
    return bw * bh * DxtBlockBytes(format);
}

void DecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint32_t pixels[16]) {
    if (format == D3DFMT_DXT1) {
        DecodeColour(block, false, pixels, false);
        return;
    }
    uint32_t alpha[16];
    // Whatever is neither DXT1, DXT2 nor DXT3 takes the interpolated path, so the caller must pass
    // only DXT formats.
    if (HasExplicitAlpha(format))
        DecodeExplicitAlpha(block, alpha);
    else
        DecodeInterpolatedAlpha(block, alpha);
    // Alpha goes in before the colours, because DecodeColour reads it back from the pixels it
    // overwrites.
    for (int i = 0; i < 16; ++i) pixels[i] = alpha[i] << 24;
    DecodeColour(block + 8, true, pixels, true);
}

void EncodeDxtBlock(D3DFORMAT format, const uint32_t pixels[16], uint8_t* block) {
    if (format == D3DFMT_DXT1) {
        EncodeColour(pixels, true, block);
        return;
    }
    uint32_t alpha[16];
    for (int i = 0; i < 16; ++i) alpha[i] = pixels[i] >> 24;
    if (HasExplicitAlpha(format))
        EncodeExplicitAlpha(alpha, block);
    else
        EncodeInterpolatedAlpha(alpha, block);
    EncodeColour(pixels, false, block + 8);
}

void DecodeDxtLevel(D3DFORMAT format, const uint8_t* blocks, uint32_t width, uint32_t height, uint32_t* pixels) {
    uint32_t blockBytes = DxtBlockBytes(format);
    uint32_t bw = std::max(1u, (width + 3) / 4), bh = std::max(1u, (height + 3) / 4);
    uint32_t tile[16];
    for (uint32_t by = 0; by < bh; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx) {
            DecodeDxtBlock(format, blocks + (size_t(by) * bw + bx) * blockBytes, tile);
            // Tiles on the right and bottom edges are cropped, so pixels needs room for only width
            // x height entries, stored without row padding.
            for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
                for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
                    pixels[size_t(by * 4 + y) * width + bx * 4 + x] = tile[y * 4 + x];
        }
    }
}

void EncodeDxtLevel(D3DFORMAT format, const uint32_t* pixels, uint32_t width, uint32_t height, uint8_t* blocks) {
    uint32_t blockBytes = DxtBlockBytes(format);
    uint32_t bw = std::max(1u, (width + 3) / 4), bh = std::max(1u, (height + 3) / 4);
    uint32_t tile[16];
    for (uint32_t by = 0; by < bh; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx) {
            // Pixels beyond the edge repeat the last row and column.
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 4; ++x) {
                    // Width and height must be at least 1, since the clamp uses width - 1 and
                    // height - 1. At width 5, the second tile reads column 4 four times.
                    uint32_t sx = std::min(bx * 4 + x, width - 1), sy = std::min(by * 4 + y, height - 1);
                    tile[y * 4 + x] = pixels[size_t(sy) * width + sx];
                }
            EncodeDxtBlock(format, tile, blocks + (size_t(by) * bw + bx) * blockBytes);
        }
    }
}

bool TranscodeDxtAlpha(D3DFORMAT from, D3DFORMAT to, const uint8_t* source, size_t blockCount, uint8_t* dest) {
    bool fromOk = HasExplicitAlpha(from) || HasInterpolatedAlpha(from);
    bool toOk = HasExplicitAlpha(to) || HasInterpolatedAlpha(to);
    if (!fromOk || !toOk) return false;
    uint32_t alpha[16];
    for (size_t i = 0; i < blockCount; ++i) {
        const uint8_t* s = source + i * 16;
        uint8_t* d = dest + i * 16;
        std::memcpy(d + 8, s + 8, 8);
        // Both formats are known to carry alpha here, so agreement on this one test means the same
        // layout, and the alpha bytes are copied without loss. Otherwise they are decoded and
        // quantised again.
        if (HasExplicitAlpha(from) == HasExplicitAlpha(to)) {
            std::memcpy(d, s, 8);
            continue;
        }
        if (HasExplicitAlpha(from))
            DecodeExplicitAlpha(s, alpha);
        else
            DecodeInterpolatedAlpha(s, alpha);
        if (HasExplicitAlpha(to))
            EncodeExplicitAlpha(alpha, d);
        else
            EncodeInterpolatedAlpha(alpha, d);
    }
    return true;
}

}  // namespace d3dx
