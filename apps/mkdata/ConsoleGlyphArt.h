#pragma once
// The pixels of the console's bitmap font (game/interface/ConsoleGlyphFont.h), drawn by hand
// for its 9-row cells: capitals and digits 7 rows high from row 1, small letters 5 rows high
// with descenders to row 8. Every glyph keeps the last column of its width clear, so that
// neighbours stand two pixels apart on the screen.
#include <array>
#include <cstdint>
#include <string_view>

#include "apps/mkdata/Picture.h"

namespace console_glyph_art {

// Rows 0-8 of glyph g (0-95): bit x set where column x of the glyph is inked. The blank and
// glyphs out of range have none.
std::array<uint16_t, 9> Rows(int32_t glyph);

// Glyph g in the colour with the top left of its cell at (left, top).
void DrawGlyph(Picture& picture, int32_t left, int32_t top, int32_t glyph, uint32_t colour);

// A line of text in the console font with the top left of its first cell at (x, y), each glyph
// followed by a one-pixel gap as the console lays it; returns the line's width.
int32_t DrawText(Picture& picture, int32_t x, int32_t y, std::string_view text, uint32_t colour);
int32_t TextWidth(std::string_view text);

}  // namespace console_glyph_art
