/*
 * Maps character bytes to glyphs and glyphs to their columns in the font image, with the left
 * edges summed from the widths at compile time.
 */
#include "game/interface/ConsoleGlyphFont.h"

#include <array>

#include "platform/encoding/Encoding.h"

namespace ConsoleGlyphFont {
namespace {

constexpr std::array<uint8_t, kGlyphs> kWidths = {
    2, 3, 8, 5, 7, 7, 2, 3, 3, 5, 5, 2, 3, 2, 4, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 2, 2, 4, 4, 4, 6, 8,
    6, 6, 6, 6, 5, 5, 6, 6, 2, 6, 6, 5, 9, 6, 6, 6, 6, 6,  // row 0 ends at x 255
    6, 6, 6, 6, 10, 6, 6, 6, 3, 5, 3, 3, 6, 2, 6, 6, 6, 6, 6, 4, 6, 6, 2, 6, 6, 2, 8, 6, 6, 6, 6, 6,
    6, 4, 6, 6, 8, 6, 6, 6, 3, 3, 6, 6, 4, 6,  // row 1 ends at x 250
};

constexpr std::array<uint8_t, kGlyphs> MakeLefts() {
    std::array<uint8_t, kGlyphs> lefts{};
    int x = 0;
    for (int g = 0; g < kGlyphs; ++g) {
        if (g == kFirstOfLowerRow) x = 0;
        // Fits a byte because the rows end at 255 and 250; a wider glyph in the upper row could
        // break that. Glyph 15, the digit 0, gets 61.
        lefts[size_t(g)] = uint8_t(x);
        x += kWidths[size_t(g)];
    }
    return lefts;
}

constexpr std::array<uint8_t, kGlyphs> kLefts = MakeLefts();

}  // namespace

// 'A' (65) gives glyph 32; a space (32) falls below the range and gives the blank.
int32_t GlyphOf(uint8_t c) { return c >= 33 && c <= 127 ? c - 33 : kBlank; }

int32_t Width(int32_t glyph) { return glyph >= 0 && glyph < kGlyphs ? kWidths[size_t(glyph)] : 0; }

int32_t Left(int32_t glyph) { return glyph >= 0 && glyph < kGlyphs ? kLefts[size_t(glyph)] : 0; }

void CopyText(std::string_view cp932, std::span<char> out) {
    const std::string_view cut = platform::CutAtCharBoundary(cp932, out.size());
    for (size_t i = 0; i < cut.size(); ++i) {
        out[i] = cut[i];
        // The bytes 83 41 become 83 80, two blanks instead of a blank and an 'A', and the text
        // keeps its length.
        if (platform::IsSjisLeadByte(static_cast<unsigned char>(cut[i])) && i + 1 < cut.size()) out[++i] = char(0x80);
    }
}

}  // namespace ConsoleGlyphFont
