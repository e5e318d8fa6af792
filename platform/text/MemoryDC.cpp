/*
 * Drawing and measuring decode the bytes to UTF-16 the same way and add up the same glyph
 * advances, so a measured width is the distance the pen moves when that text is drawn. Drawing
 * sets whole pixels in the text colour, without blending.
 */
#include "platform/text/MemoryDC.h"

#include <string_view>

#include "platform/encoding/Encoding.h"
#include "platform/text/DibSection.h"
#include "platform/text/Font.h"

namespace text {

namespace {

std::u16string Decode(const char* text, int32_t length) {
    if (!text || length <= 0) return {};
    return platform::Cp932ToUtf16(std::string_view(text, size_t(length)));
}

// DIB pixel 0x00RRGGBB of a GDI colour 0x00BBGGRR.
uint32_t DibPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// x0 and y0 may be negative: rows and columns outside the bitmap are skipped one by one, so a
// glyph can be cut at an edge.
void Blit(DibSection& bitmap, const Glyph& glyph, int32_t x0, int32_t y0, uint32_t pixel) {
    for (int32_t y = 0; y < glyph.rows; ++y) {
        int32_t by = y0 + y;
        if (by < 0 || by >= bitmap.Height()) continue;
        uint32_t* line = bitmap.Line(by);
        const uint8_t* on = glyph.on.data() + size_t(y) * glyph.width;
        for (int32_t x = 0; x < glyph.width; ++x) {
            int32_t bx = x0 + x;
            if (on[x] && bx >= 0 && bx < bitmap.Width()) line[bx] = pixel;
        }
    }
}

}  // namespace

bool MemoryDC::TextOut(int32_t x, int32_t y, const char* text, int32_t length) {
    if (!m_font || !m_bitmap) return false;
    uint32_t pixel = DibPixel(m_colour);
    int64_t pen = x;
    int32_t baseline = y + m_font->Ascent();
    for (char16_t ch : Decode(text, length)) {
        const Glyph& glyph = m_font->GetGlyph(ch);
        // The glyph's top is measured upwards from the baseline: with y 10, ascent 14 and top 12,
        // its first row lands on 10 + 14 - 12 = 12.
        Blit(*m_bitmap, glyph, int32_t(pen) + glyph.left, baseline - glyph.top, pixel);
        pen += glyph.advance;
    }
    return true;
}

bool MemoryDC::GetTextExtent(const char* text, int32_t length, TextSize* size) {
    if (!m_font || !size) return false;
    int64_t width = 0;
    for (char16_t ch : Decode(text, length)) width += m_font->GetGlyph(ch).advance;
    size->cx = int32_t(width);
    size->cy = m_font->CellHeight();
    return true;
}

}  // namespace text
