#pragma once
// A memory device context: draws text in the selected font into the selected bitmap.
// Text is CP932 and is converted here; the background is always left as it is (the
// transparent background mode). Glyphs are clipped to the bitmap.
#include <cstdint>

#include "platform/text/FontRequest.h"

namespace text {

class DibSection;
class Font;

struct TextSize {
    int32_t cx = 0, cy = 0;
};

class MemoryDC {
public:
    // Neither is owned; both must outlive their selection.
    void SelectFont(Font* font) { m_font = font; }
    void SelectBitmap(DibSection* bitmap) { m_bitmap = bitmap; }
    Font* GetFont() const { return m_font; }
    DibSection* GetBitmap() const { return m_bitmap; }

    void SetTextColor(COLORREF colour) { m_colour = colour; }
    COLORREF GetTextColor() const { return m_colour; }

    // Draws length bytes of CP932 text with the top left of the first character cell at
    // (x, y); false without a font or bitmap.
    bool TextOut(int32_t x, int32_t y, const char* text, int32_t length);
    // Width of the text and height of the font's cell; false without a font.
    bool GetTextExtent(const char* text, int32_t length, TextSize* size);

private:
    Font* m_font = nullptr;
    DibSection* m_bitmap = nullptr;
    COLORREF m_colour = 0;
};

}  // namespace text
