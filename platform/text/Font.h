#pragma once
// A GDI-like font on FreeType: a face at the requested cell height, rendered without
// anti-aliasing (every glyph pixel is on or off, like GDI's glyphs at proof quality).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/text/FontRequest.h"

namespace text {

struct Glyph {
    int32_t left = 0;     // from the pen position to the first column
    int32_t top = 0;      // from the baseline up to the first row
    int32_t width = 0;
    int32_t rows = 0;
    int32_t advance = 0;  // pen movement in pixels
    std::vector<uint8_t> on;  // width x rows, top row first: 1 where the glyph is drawn
};

class Font {
public:
    // Null when no font file can be found or read.
    static std::unique_ptr<Font> Create(const FontRequest& request);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int32_t Ascent() const { return m_ascent; }
    int32_t Descent() const { return m_descent; }
    int32_t CellHeight() const { return m_ascent + m_descent; }
    const std::string& Family() const { return m_family; }

    // The glyph of a character (the face's missing-glyph shape when it has none).
    const Glyph& GetGlyph(char32_t ch);

private:
    struct Face;
    explicit Font(std::unique_ptr<Face> face);

    std::unique_ptr<Face> m_face;
    int32_t m_ascent = 0, m_descent = 0;
    std::string m_family;
    std::unordered_map<char32_t, Glyph> m_glyphs;
};

}  // namespace text
