#pragma once
// Captions drawn into the sample pictures with the game's Japanese font ("ＭＳ Ｐゴシック",
// through the platform text layer), as the game's own pictures carry their words.
#include <cstdint>
#include <memory>
#include <string_view>

#include "apps/mkdata/Picture.h"

namespace text {
class Font;
}

class CCaptionFont {
public:
    // Character height in pixels; bold for titles.
    explicit CCaptionFont(int32_t height, bool bold = false);
    ~CCaptionFont();
    CCaptionFont(const CCaptionFont&) = delete;
    CCaptionFont& operator=(const CCaptionFont&) = delete;

    // False when the font cannot be found (the setup script installs it).
    bool IsReady() const { return m_font != nullptr; }
    // Width and cell height in pixels of UTF-8 text.
    int32_t Width(std::string_view utf8) const;
    int32_t CellHeight() const;
    // Draws UTF-8 text in the colour (0xAARRGGBB) with the top left of its first character
    // cell at (x, y), clipped to the picture; false when the font is missing.
    bool Draw(Picture& picture, int32_t x, int32_t y, std::string_view utf8, uint32_t colour) const;
    // The same, centred in the rectangle left, top, right, bottom.
    bool DrawCentred(Picture& picture, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     std::string_view utf8, uint32_t colour) const;

private:
    std::unique_ptr<text::Font> m_font;
};
