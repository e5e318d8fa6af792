// GDI-like text on FreeType: face mapping, cell metrics, glyph pixels in 32-bit bitmaps
// (on or off, in the text colour, clipped), CP932 input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "platform/encoding/Encoding.h"
#include "platform/text/DibSection.h"
#include "platform/text/Font.h"
#include "platform/text/FontFinder.h"
#include "platform/text/MemoryDC.h"

using namespace text;

namespace {

// The face name goes in as CP932, while MapFaceName and FindFontFile take it as UTF-8. A positive
// height is that of the cell, a negative one that of the em. The result can be null, which callers
// check where it matters.
std::unique_ptr<Font> MakeFont(int32_t height, bool fixed, const char* faceUtf8 = "ＭＳ Ｐゴシック") {
    FontRequest request;
    request.height = height;
    request.weight = FW_THIN;
    request.pitchAndFamily = fixed ? (FIXED_PITCH | FF_MODERN) : VARIABLE_PITCH;
    request.faceName = platform::Utf8ToCp932(faceUtf8);
    return Font::Create(request);
}

// Owns the bitmap and the font, of which the dc is given plain pointers, so neither may be
// replaced while it is selected. The tests count on a new bitmap being all zero.
struct Canvas {
    std::unique_ptr<DibSection> dib;
    MemoryDC dc;
    std::unique_ptr<Font> font;

    Canvas(int32_t width, int32_t height, int32_t fontHeight, bool fixed = false)
        : dib(DibSection::Create(width, height)), font(MakeFont(fontHeight, fixed)) {
        dc.SelectBitmap(dib.get());
        dc.SelectFont(font.get());
    }
    void Draw(int32_t x, int32_t y, const char* utf8, COLORREF colour) {
        std::string cp932 = platform::Utf8ToCp932(utf8);
        dc.SetTextColor(colour);
        // The length is in CP932 bytes, not characters: the five katakana of "ミッション" make 10.
        ASSERT_TRUE(dc.TextOut(x, y, cp932.data(), int32_t(cp932.size())));
    }
    int Count(uint32_t pixel) const {
        int n = 0;
        // Compares all 32 bits, so a pixel with anything in its top byte isn't counted as a text
        // colour written 0x00RRGGBB.
        for (int32_t i = 0; i < dib->Width() * dib->Height(); ++i) n += dib->Bits()[i] == pixel;
        return n;
    }
};

}  // namespace

TEST(FontFaces, WindowsJapaneseFacesMapToIpaGothic) {
    EXPECT_EQ(MapFaceName("ＭＳ Ｐゴシック", false), "IPAPGothic");
    EXPECT_EQ(MapFaceName("ＭＳ ゴシック", false), "IPAGothic");
    // The request for fixed pitch wins over a face name that is proportional.
    EXPECT_EQ(MapFaceName("ＭＳ Ｐゴシック", true), "IPAGothic");
    auto proportional = FindFontFile("ＭＳ Ｐゴシック", false);
    ASSERT_TRUE(proportional);
    EXPECT_EQ(proportional->family, "IPAPGothic");
    auto fixed = FindFontFile("ＭＳ Ｐゴシック", true);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->family, "IPAGothic");
    // A face without Japanese characters (or none at all) gives way to the IPA font.
    for (const char* face : {"DejaVu Sans", "No Such Face 123"}) {
        auto found = FindFontFile(face, false);
        ASSERT_TRUE(found) << face;
        EXPECT_EQ(found->family, "IPAPGothic") << face;
    }
}

TEST(FontMetrics, PositiveHeightIsTheCell) {
    for (int32_t height : {12, 16, 24}) {
        auto font = MakeFont(height, false);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->CellHeight(), height);
        EXPECT_GT(font->Ascent(), height / 2);
        EXPECT_LT(font->Ascent(), height);
    }
    // A negative height asks for the em, as in GDI; the cell around it comes out taller than 16.
    auto em = MakeFont(-16, false);
    ASSERT_TRUE(em);
    EXPECT_GT(em->CellHeight(), 16);
}

TEST(TextOut, GlyphPixelsAreTheTextColourInsideTheCell) {
    Canvas c(64, 20, 16);
    ASSERT_TRUE(c.font);
    c.Draw(2, 2, "ミッション", MakeColorRef(0x12, 0x34, 0x56));
    // A COLORREF holds red in its lowest byte, a bitmap pixel holds it in bits 16 to 23. Three
    // different channel values make a swap of red and blue show.
    int on = c.Count(0x00123456);
    EXPECT_GT(on, 40);
    // A blended edge pixel would be in neither count and leave the sum below 1280.
    EXPECT_EQ(on + c.Count(0), 64 * 20) << "every pixel is off or the text colour";
    // Rows above the cell top (y 0, 1) and below its bottom (y 18, 19) stay empty.
    for (int32_t y : {0, 1, 18, 19})
        for (int32_t x = 0; x < 64; ++x) EXPECT_EQ(c.dib->Line(y)[x], 0u) << x << "," << y;
    // Bottom-up memory: the picture's top line is the last row in memory.
    EXPECT_EQ(c.dib->Line(0), c.dib->Bits() + 19 * 64);
}

TEST(TextOut, LaterTextOverlaysEarlierText) {
    Canvas c(40, 20, 16);
    c.Draw(1, 1, "A", MakeColorRef(8, 8, 8));
    int shadow = c.Count(0x00080808);
    // The same glyph one pixel up and to the left covers the first one only in part, so the dark
    // count must fall but not to zero.
    c.Draw(0, 0, "A", MakeColorRef(255, 255, 255));
    EXPECT_GT(c.Count(0x00FFFFFF), 0);
    EXPECT_LT(c.Count(0x00080808), shadow);
    EXPECT_GT(c.Count(0x00080808), 0) << "the shadow shows past the right and bottom edges";
}

TEST(TextOut, ClipsAtEveryEdge) {
    Canvas c(10, 8, 16);
    // In order: over the top left corner, over the right and bottom edges, wholly to the left,
    // wholly below, and in the last column with only the cell's bottom row inside (-15 + 15 = 0).
    const int32_t places[][2] = {{-6, -6}, {5, 4}, {-100, 0}, {0, 100}, {9, -15}};
    for (const auto& p : places) c.Draw(p[0], p[1], "漢字ＡＢ", MakeColorRef(255, 0, 0));
    EXPECT_EQ(c.Count(0x00FF0000) + c.Count(0), 80);
}

TEST(TextExtent, ProportionalAndFixedWidths) {
    // The bitmaps are smaller than the text on purpose: the extent doesn't depend on the bitmap's
    // size.
    Canvas proportional(8, 8, 16), fixed(8, 8, 16, true);
    auto extent = [](Canvas& c, const char* utf8) {
        std::string cp932 = platform::Utf8ToCp932(utf8);
        TextSize size;
        EXPECT_TRUE(c.dc.GetTextExtent(cp932.data(), int32_t(cp932.size()), &size));
        return size;
    };
    EXPECT_EQ(extent(fixed, "ミミ").cx, 2 * extent(fixed, "ミ").cx);
    // The tolerance of 1 allows for rounding to whole pixels.
    EXPECT_NEAR(extent(fixed, "ミ").cx, 2 * extent(fixed, "i").cx, 1) << "full width is twice half width";
    EXPECT_LT(extent(proportional, "i").cx, extent(proportional, "W").cx);
    EXPECT_EQ(extent(proportional, "i").cy, 16);
    // Empty text is no error: the call succeeds with width 0.
    EXPECT_EQ(extent(proportional, "").cx, 0);
}

TEST(DibSections, SizesAreChecked) {
    // Long sides are made within the pixel limit; only the pixel count is bounded.
    const struct {
        // A negative height is valid and means top-down rows, a negative width is not. INT32_MIN
        // is refused even with width 1, as its absolute value doesn't fit in an int32_t.
        int32_t width, height;
        bool made;
    } cases[] = {
        {0, 5, false},          {5, 0, false},        {-5, 5, false},
        {100000, 10, true},     {10, -100000, true},  {16385, 1, true},
        {8193, 8193, false},    {int32_t(DibSection::kMaxPixels) + 1, 1, false},
        {1, INT32_MIN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const auto dib = DibSection::Create(c.width, c.height);
        ASSERT_EQ(dib != nullptr, c.made);
        if (!dib) continue;
        EXPECT_EQ(dib->Width(), c.width);
        // std::abs is never given INT32_MIN, since that case has no bitmap and was skipped above.
        EXPECT_EQ(dib->Height(), std::abs(c.height));
        dib->Line(dib->Height() - 1)[c.width - 1] = 0xFFFFFF;  // the last pixel is inside
    }
    auto topDown = DibSection::Create(3, -2);
    ASSERT_TRUE(topDown);
    EXPECT_FALSE(topDown->BottomUp());
    // With top-down rows the picture's first line is also first in memory, unlike the bottom-up
    // bitmap above.
    EXPECT_EQ(topDown->Line(0), topDown->Bits());
}
