/*
 * Renders captions into an off-screen bitmap, then copies the inked pixels onto a Picture.
 * Measuring and drawing convert the text to CP932 alike and share the constructor's font, so the
 * measured width fits what TextOut draws. Without a font the sizes are zero and drawing returns
 * false.
 */
#include "apps/mkdata/CaptionFont.h"

#include <string>

#include "platform/encoding/Encoding.h"
#include "platform/text/DibSection.h"
#include "platform/text/Font.h"
#include "platform/text/MemoryDC.h"

namespace {

constexpr const char* kGameFace = "ＭＳ Ｐゴシック";
constexpr uint32_t kInk = 0x00FFFFFF;

}  // namespace

CCaptionFont::CCaptionFont(int32_t height, bool bold) {
    text::FontRequest request;
    // Negative, as in GDI, asks for character height rather than cell height.
    request.height = -height;
    request.weight = bold ? text::FW_BOLD : text::FW_NORMAL;
    request.faceName = platform::Utf8ToCp932(kGameFace);
    m_font = text::Font::Create(request);
}

// Defined here because unique_ptr needs the complete text::Font to delete it, and the header only
// forward-declares it.
CCaptionFont::~CCaptionFont() = default;

int32_t CCaptionFont::Width(std::string_view utf8) const {
    if (!m_font) return 0;
    const std::string cp932 = platform::Utf8ToCp932(utf8);
    text::MemoryDC dc;
    dc.SelectFont(m_font.get());
    text::TextSize size;
    dc.GetTextExtent(cp932.data(), int32_t(cp932.size()), &size);
    return size.cx;
}

int32_t CCaptionFont::CellHeight() const { return m_font ? m_font->CellHeight() : 0; }

bool CCaptionFont::Draw(Picture& picture, int32_t x, int32_t y, std::string_view utf8, uint32_t colour) const {
    if (!m_font) return false;
    const std::string cp932 = platform::Utf8ToCp932(utf8);
    const int32_t width = Width(utf8), height = CellHeight();
    // Empty text counts as drawn, and no zero-sized bitmap is requested.
    if (width <= 0 || height <= 0) return true;
    // The text in white on black, then its white pixels in the colour onto the picture.
    std::unique_ptr<text::DibSection> ink = text::DibSection::Create(width, -height);
    if (!ink) return false;
    text::MemoryDC dc;
    dc.SelectFont(m_font.get());
    dc.SelectBitmap(ink.get());
    dc.SetTextColor(text::MakeColorRef(0xFF, 0xFF, 0xFF));
    dc.TextOut(0, 0, cp932.data(), int32_t(cp932.size()));
    for (int32_t row = 0; row < height; ++row) {
        const uint32_t* line = ink->Line(row);
        for (int32_t column = 0; column < width; ++column) {
            const int32_t px = x + column, py = y + row;
            // Only exact white is ink; any other shade leaves the picture's pixel alone. The
            // colour replaces the pixel, alpha included, without blending.
            if (line[column] == kInk && px >= 0 && py >= 0 && px < picture.width && py < picture.height)
                picture.pixels[size_t(py) * size_t(picture.width) + size_t(px)] = colour;
        }
    }
    return true;
}

bool CCaptionFont::DrawCentred(Picture& picture, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               std::string_view utf8, uint32_t colour) const {
    // A 40-pixel text in a box from 0 to 100 starts at 30; a 120-pixel one starts at -10,
    // overhanging both sides equally.
    return Draw(picture, left + (right - left - Width(utf8)) / 2, top + (bottom - top - CellHeight()) / 2, utf8,
                colour);
}
