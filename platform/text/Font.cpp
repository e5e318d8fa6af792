/*
 * Turns a font request into a FreeType face at a fixed pixel size and renders its glyphs to on/off
 * pixels on demand. Create finds the file, loads its bytes, opens the face and works out the
 * metrics; GetGlyph renders a character when it is first asked for and keeps the result. The
 * library and the file bytes are shared between fonts, so opening and closing a face takes one
 * mutex. A font's glyph map has no lock of its own.
 */
#include "platform/text/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/encoding/Encoding.h"
#include "platform/text/FontFinder.h"

namespace text {

namespace {

std::mutex& LibraryMutex() {
    static std::mutex mutex;
    return mutex;
}

// The FreeType library, made on first use and kept for the program's life.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

// Font files are read once and kept for every face made from them.
std::shared_ptr<const std::string> FileBytes(const std::string& path) {
    // The map has no lock, so the caller must hold LibraryMutex. A failed read is not stored and
    // is tried again next time.
    static std::map<std::string, std::shared_ptr<const std::string>> files;
    if (auto found = files.find(path); found != files.end()) return found->second;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : 0;
    if (size <= 0) return nullptr;
    auto bytes = std::make_shared<std::string>(size_t(size), '\0');
    if (!in.seekg(0) || !in.read(bytes->data(), size)) return nullptr;
    files[path] = bytes;
    return bytes;
}

}  // namespace

// FreeType reads from bytes for as long as the face lives. The destructor body closes the face
// before the members go, which keeps that order.
struct Font::Face {
    std::shared_ptr<const std::string> bytes;
    FT_Face face = nullptr;

    ~Face() {
        std::lock_guard<std::mutex> lock(LibraryMutex());
        if (face) FT_Done_Face(face);
    }
};

Font::Font(std::unique_ptr<Face> face) : m_face(std::move(face)) {}

Font::~Font() = default;

std::unique_ptr<Font> Font::Create(const FontRequest& request) {
    auto file = FindFontFile(platform::Cp932ToUtf8(request.faceName), request.FixedPitch());
    if (!file) return nullptr;
    auto face = std::make_unique<Face>();
    {
        // face is declared outside this block, so an early return releases the lock before ~Face
        // takes the same mutex.
        std::lock_guard<std::mutex> lock(LibraryMutex());
        face->bytes = FileBytes(file->path);
        if (!face->bytes || !Library()) return nullptr;
        if (FT_New_Memory_Face(Library(), reinterpret_cast<const FT_Byte*>(face->bytes->data()),
                               FT_Long(face->bytes->size()), file->index, &face->face) != 0) {
            face->face = nullptr;
            return nullptr;
        }
    }
    FT_Face ft = face->face;
    if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0) return nullptr;

    // GDI's cell is the OS/2 Windows ascent plus descent; a positive height sizes the cell.
    double winAscent = ft->ascender, winDescent = -ft->descender;
    // Without this table, or with a zero ascent in it, the face's own ascender and descender
    // serve.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2)); os2 && os2->usWinAscent) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    int32_t height = request.height == 0 ? 16 : request.height;
    // A negative height gives the em size directly: -16 is 16 ppem. For height 20, 1000 units per
    // em, ascent 900 and descent 350, it is 20 * 1000 / 1250 = 16 ppem.
    long ppem = height > 0 ? std::lround(height * ft->units_per_EM / (winAscent + winDescent)) : -long(height);
    if (ppem < 1 || ppem > 1024) return nullptr;
    if (FT_Set_Pixel_Sizes(ft, 0, FT_UInt(ppem)) != 0) return nullptr;

    std::unique_ptr<Font> font(new Font(std::move(face)));
    font->m_ascent = int32_t(std::lround(winAscent * double(ppem) / ft->units_per_EM));
    font->m_descent = int32_t(std::lround(winDescent * double(ppem) / ft->units_per_EM));
    // Two separate roundings may miss the requested cell by a pixel; taking the rest as descent
    // makes CellHeight equal height.
    if (height > 0) font->m_descent = height - font->m_ascent;
    font->m_family = file->family;
    return font;
}

const Glyph& Font::GetGlyph(char32_t ch) {
    auto found = m_glyphs.find(ch);
    if (found != m_glyphs.end()) return found->second;
    // Stored before loading, so a glyph that fails to load stays empty and is not tried again.
    // References into an unordered_map survive later insertions.
    Glyph& glyph = m_glyphs[ch];
    FT_Face ft = m_face->face;
    FT_UInt index = FT_Get_Char_Index(ft, FT_ULong(ch));
    if (FT_Load_Glyph(ft, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return glyph;
    FT_GlyphSlot slot = ft->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    // The advance is in 1/64 pixel and is rounded to the nearest: 600 becomes 632 >> 6 = 9.
    glyph.advance = int32_t((slot->advance.x + 32) >> 6);
    glyph.width = int32_t(bitmap.width);
    glyph.rows = int32_t(bitmap.rows);
    glyph.on.assign(size_t(glyph.width) * glyph.rows, 0);
    for (int32_t y = 0; y < glyph.rows; ++y) {
        const uint8_t* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        for (int32_t x = 0; x < glyph.width; ++x) {
            // Mono bitmaps pack eight pixels a byte, leftmost in the highest bit: x = 10 reads
            // byte 1, bit 5.
            bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] >= 128;
            glyph.on[size_t(y) * glyph.width + x] = on ? 1 : 0;
        }
    }
    return glyph;
}

}  // namespace text
