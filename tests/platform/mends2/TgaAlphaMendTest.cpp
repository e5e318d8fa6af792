// Targa alpha: the alpha bits the header declares (and the extension area's attribute type)
// decide whether pixels carry alpha, and the reported format agrees with the pixels.
#include <gtest/gtest.h>

#include <string>

#include "platform/d3dx/Image.h"

namespace {

// A 2 x 1 uncompressed true-colour Targa of `depth` bits with the descriptor's alpha bits,
// the pixels given as raw little-endian bytes, and optionally a version 2 extension area
// whose attribute type is `attribute`.
std::string Tga(int depth, int alphaBits, const std::string& pixels, int attribute = -1) {
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = 2;
    file[14] = 1;
    file[16] = char(depth);
    file[17] = char(alphaBits | 0x20);
    file += pixels;
    if (attribute >= 0) {
        const uint32_t area = uint32_t(file.size());
        std::string fields(495, '\0');
        fields[0] = char(495 & 0xFF), fields[1] = char(495 >> 8);
        fields[494] = char(attribute);
        file += fields;
        std::string footer(8, '\0');
        for (int i = 0; i < 4; ++i) footer[i] = char((area >> (8 * i)) & 0xFF);
        file += footer + "TRUEVISION-XFILE." + std::string(1, '\0');
    }
    return file;
}

}  // namespace

TEST(TgaAlphaMend, DeclaredAlphaDecidesAndTheFormatAgrees) {
    const std::string white16("\xFF\xFF\xFF\x7F", 4);          // top bit set, then clear
    const std::string white32("\xFF\xFF\xFF\x00\xFF\xFF\xFF\x80", 8);  // alpha bytes 0 and 0x80
    const struct Case {
        const char* name;
        std::string file;
        gfx::D3DFORMAT format;
        uint32_t alpha[2];
    } cases[] = {
        {"16 bits, no alpha bits", Tga(16, 0, white16), gfx::D3DFMT_X1R5G5B5, {0xFF, 0xFF}},
        {"16 bits, one alpha bit", Tga(16, 1, white16), gfx::D3DFMT_A1R5G5B5, {0xFF, 0x00}},
        {"16 bits, alpha to ignore", Tga(16, 1, white16, 2), gfx::D3DFMT_X1R5G5B5, {0xFF, 0xFF}},
        {"32 bits, no alpha bits", Tga(32, 0, white32), gfx::D3DFMT_X8R8G8B8, {0xFF, 0xFF}},
        {"32 bits, eight alpha bits", Tga(32, 8, white32), gfx::D3DFMT_A8R8G8B8, {0x00, 0x80}},
        {"32 bits, alpha to ignore", Tga(32, 8, white32, 0), gfx::D3DFMT_X8R8G8B8, {0xFF, 0xFF}},
        {"32 bits, alpha kept", Tga(32, 8, white32, 3), gfx::D3DFMT_A8R8G8B8, {0x00, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d3dx::Image image;
        ASSERT_TRUE(d3dx::DecodeImage(c.file.data(), c.file.size(), &image));
        EXPECT_EQ(image.info.Format, c.format);
        ASSERT_EQ(image.levels.size(), 1u);
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(image.levels[0].Pixels()[x] >> 24, c.alpha[x]) << x;
            EXPECT_EQ(image.levels[0].Pixels()[x] & 0xF8F8F8u, 0xF8F8F8u) << x;
        }
    }
}
