#pragma once
// The console's bitmap font: 96 glyphs in two 9-pixel rows of an image, glyphs 0-49 in the
// upper row and 50-95 in the lower, packed left to right. A character byte c of 33-127 is
// glyph c - 33; every other byte shows glyph 95, the blank.
#include <cstdint>
#include <span>
#include <string_view>

#include "game/interface/ConsoleBatch.h"

namespace ConsoleGlyphFont {

constexpr int32_t kGlyphs = 96;
constexpr int32_t kBlank = 95;
constexpr int32_t kRowHeight = 9;
constexpr int32_t kFirstOfLowerRow = 50;

int32_t GlyphOf(uint8_t c);
int32_t Width(int32_t glyph);
// Left edge of the glyph in its row.
int32_t Left(int32_t glyph);
// Top of the glyph's row (0 or 9) in a font block starting at row 0.
inline int32_t RowTop(int32_t glyph) { return glyph < kFirstOfLowerRow ? 0 : kRowHeight; }
// The glyph's rectangle in a font block whose upper row starts at top.
inline SpriteRect GlyphRect(int32_t glyph, int32_t top = 0) {
    const int32_t row = top + RowTop(glyph);
    return {Left(glyph), row, Left(glyph) + Width(glyph), row + kRowHeight};
}
// Digit d (0-9): glyph of '0' + d, columns 61 + 6d to 67 + 6d.
inline int32_t DigitLeft(int32_t d) { return 61 + 6 * d; }

// Copies CP932 text into out, cut to its size without splitting a character. The font has
// glyphs for single bytes only: the second byte of a double-byte character becomes a blank
// (0x80), so that it does not show as the letter it would be alone. Bytes of out past the text
// are left as they are.
void CopyText(std::string_view cp932, std::span<char> out);

}  // namespace ConsoleGlyphFont
