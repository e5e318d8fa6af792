// The console font as the sample console pack draws it: every glyph fits its cell and differs
// from every other, letters and digits keep a clear column to their right, and the pack's
// font rows hold exactly those pixels in every colour variant.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>

#include "apps/mkdata/ConsoleGlyphArt.h"
#include "apps/mkdata/ConsoleImages.h"
#include "engine/core/PackFile.h"
#include "game/interface/ConsoleGlyphFont.h"
#include "platform/d3dx/Image.h"
#include "platform/files/GamePath.h"
#include "tests/support/TempFolder.h"

namespace {

namespace font = ConsoleGlyphFont;
namespace art = console_glyph_art;

// The glyph's columns that carry ink, as a mask.
uint32_t InkedColumns(int32_t glyph) {
    uint32_t columns = 0;
    for (uint16_t row : art::Rows(glyph)) columns |= row;
    return columns;
}

TEST(ConsoleGlyphArt, EveryGlyphFitsItsCellAndDiffersFromTheOthers) {
    std::map<std::array<uint16_t, 9>, int32_t> seen;
    for (int32_t g = 0; g < font::kBlank; ++g) {
        const char c = char(g + 33);
        SCOPED_TRACE(testing::Message() << "glyph " << g << " '" << c << "'");
        const uint32_t columns = InkedColumns(g);
        EXPECT_NE(columns, 0u);
        EXPECT_EQ(columns >> font::Width(g), 0u) << "ink beyond the glyph's width";
        if (std::isalnum(static_cast<unsigned char>(c)) && c != 'l') {
            EXPECT_EQ(columns >> (font::Width(g) - 1), 0u) << "no clear column before the next glyph";
        }
        const auto [at, added] = seen.emplace(art::Rows(g), g);
        EXPECT_TRUE(added) << "looks like glyph " << at->second;
    }
    EXPECT_EQ(InkedColumns(font::kBlank), 0u);
    // The words the console shows most, told apart letter by letter.
    EXPECT_NE(art::Rows(font::GlyphOf('O')), art::Rows(font::GlyphOf('0')));
    EXPECT_NE(art::Rows(font::GlyphOf('O')), art::Rows(font::GlyphOf('C')));
    EXPECT_NE(art::Rows(font::GlyphOf('U')), art::Rows(font::GlyphOf('V')));
    EXPECT_EQ(art::TextWidth("NONE"), 6 + 6 + 6 + 5 + 3);  // each glyph and a gap of one
}

class ConsoleGlyphArtPack : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(temp.Path() / "Data");
        ASSERT_TRUE(WriteConsolePack(temp.Path() / "Data" / "Console.dat"));
        platform::SetProgramFolder(temp.Path());
    }
    void TearDown() override { platform::SetProgramFolder({}); }
    d3dx::Image Entry(const char* name) {
        CPackFile pack;
        char* data = nullptr;
        unsigned size = 0;
        d3dx::Image image;
        if (pack.Open("Data\\Console.dat") && pack.Read(name, &data, &size)) d3dx::DecodeImage(data, size, &image);
        delete[] data;
        return image;
    }
    // Whether the font block from row `top` holds each glyph's pixels in one colour on clear.
    static void ExpectFont(const d3dx::Image& image, int32_t top) {
        ASSERT_FALSE(image.levels.empty());
        const d3dx::ImageLevel& level = image.levels[0];
        uint32_t ink = 0;
        for (int32_t g = 0; g <= font::kBlank; ++g) {
            SCOPED_TRACE(testing::Message() << "glyph " << g << " of the block at row " << top);
            const std::array<uint16_t, 9> rows = art::Rows(g);
            for (int32_t y = 0; y < font::kRowHeight; ++y)
                for (int32_t x = 0; x < font::Width(g); ++x) {
                    const uint32_t pixel = level.Pixels()[size_t(top + font::RowTop(g) + y) * level.width + size_t(font::Left(g) + x)];
                    if (!(rows[size_t(y)] >> x & 1)) {
                        ASSERT_EQ(pixel >> 24, 0u) << "at " << x << ", " << y;
                        continue;
                    }
                    if (ink == 0) ink = pixel;
                    ASSERT_EQ(pixel, ink) << "at " << x << ", " << y;
                }
        }
        EXPECT_EQ(ink >> 24, 0xFFu);
    }

    CTempFolder temp;
};

TEST_F(ConsoleGlyphArtPack, TheFontRowsHoldTheGlyphs) {
    const d3dx::Image weapons = Entry("Keiki01.tga"), target = Entry("Keiki02.tga");
    for (int32_t variant = 0; variant < 4; ++variant) ExpectFont(weapons, 18 * variant);
    ExpectFont(target, 0);
}

}  // namespace
