// Image decoding per file format: sizes, reported formats, pixels, row orders, mip levels.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/d3dx/Dxt.h"
#include "platform/d3dx/Image.h"
#include "tests/platform/d3dx/ImageFiles.h"

using namespace d3dx;
using namespace gfx;
using namespace imagefiles;

namespace {

// Small files with known contents are decoded, and the reported size, format and pixels are
// compared with values worked out by hand. Most tests fill a table of Expect rows and pass each to
// CheckDecodes, which reads the info and decodes the picture separately, so the two have to agree.
// That helper is for files with one level stored as A8R8G8B8; files with mip levels or kept
// compressed are checked in their own tests. The last two tests skip files and work on single DXT
// blocks.
constexpr uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF, K = 0xFF000000;

// The format is the one reported for the file, not that of the decoded pixels, which are A8R8G8B8
// whatever the source was.
struct Expect {
    const char* name;
    std::string file;
    uint32_t width, height;
    D3DFORMAT format;
    uint32_t fileFormat;
    std::vector<uint32_t> pixels;  // top row first
};

// A failed ASSERT returns from this helper only, so the loops that call it go on to their next
// row.
void CheckDecodes(const Expect& e) {
    SCOPED_TRACE(e.name);
    D3DXIMAGE_INFO info;
    ASSERT_TRUE(ReadImageInfo(e.file.data(), e.file.size(), &info));
    EXPECT_EQ(info.Width, e.width);
    EXPECT_EQ(info.Height, e.height);
    EXPECT_EQ(info.Format, e.format);
    EXPECT_EQ(info.ImageFileFormat, e.fileFormat);
    Image image;
    ASSERT_TRUE(DecodeImage(e.file.data(), e.file.size(), &image));
    ASSERT_EQ(image.levels.size(), 1u);
    // Has to hold before Pixels() is read as one 32-bit value per pixel.
    ASSERT_EQ(image.storage, D3DFMT_A8R8G8B8);
    const ImageLevel& level = image.levels[0];
    ASSERT_EQ(level.width, e.width);
    ASSERT_EQ(level.height, e.height);
    std::vector<uint32_t> got(level.Pixels(), level.Pixels() + size_t(e.width) * e.height);
    EXPECT_EQ(got, e.pixels);
}

// A missing file gives an empty string, so the caller has to check for that.
std::string Fixture(const char* name) {
    std::ifstream in(std::string(GM_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(BmpDecode, EveryDepthAndRowOrder) {
    BmpSpec b24{2, 2, 24, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}};
    // The same picture with a negative height, which stores the top row first. The pixels expected
    // are unchanged, so a decoder that ignored the sign would swap the rows.
    BmpSpec b24Top = b24;
    b24Top.height = -2;
    BmpSpec b24Core = b24;
    b24Core.headerSize = 12;
    // The fourth byte is 0x12 in one pixel and 0 in the other, and both must come out opaque.
    BmpSpec b32{2, 1, 32, {0x00FF0000, 0x120000FF}};
    BmpSpec b8{3, 1, 8, {2, 0, 1}, {0xFF0000, 0x00FF00, 0x0000FF}};
    BmpSpec b4{3, 2, 4, {1, 0, 1, 0, 1, 0}, {0x000000, 0xFFFFFF}};
    // Nine one-bit pixels run into a second byte of the row.
    BmpSpec b1{9, 1, 1, {1, 0, 0, 0, 0, 0, 0, 0, 1}, {0x000000, 0xFFFFFF}};
    // Without masks 16 bits mean five per channel: 0x7C00 is red 31, which widens to 255, and
    // 0x001F is blue 31.
    BmpSpec b16{2, 1, 16, {0x7C00, 0x001F}};
    BmpSpec b565{2, 1, 16, {0xF800, 0x07E0}};
    // The masks give green six bits, so 0x07E0 is full green; read as five bits per channel it
    // would not be.
    b565.bitFields = true;
    b565.masks[0] = 0xF800, b565.masks[1] = 0x07E0, b565.masks[2] = 0x001F;
    BmpSpec bV5{2, 1, 32, {0x80FF0000, 0x000000FF}};
    bV5.headerSize = 124;
    bV5.bitFields = true;
    // The fourth mask makes the top byte count: the second pixel, 0x000000FF, stays blue with
    // alpha 0 instead of becoming opaque.
    bV5.masks[0] = 0xFF0000, bV5.masks[1] = 0xFF00, bV5.masks[2] = 0xFF, bV5.masks[3] = 0xFF000000;

    const Expect table[] = {
        {"24 bottom-up", MakeBmp(b24), 2, 2, D3DFMT_R8G8B8, D3DXIFF_BMP, {R, G, B, W}},
        {"24 top-down", MakeBmp(b24Top), 2, 2, D3DFMT_R8G8B8, D3DXIFF_BMP, {R, G, B, W}},
        {"24 core header", MakeBmp(b24Core), 2, 2, D3DFMT_R8G8B8, D3DXIFF_BMP, {R, G, B, W}},
        {"32 fourth byte ignored", MakeBmp(b32), 2, 1, D3DFMT_X8R8G8B8, D3DXIFF_BMP, {R, B}},
        {"8 palette", MakeBmp(b8), 3, 1, D3DFMT_P8, D3DXIFF_BMP, {B, R, G}},
        {"4 palette", MakeBmp(b4), 3, 2, D3DFMT_P8, D3DXIFF_BMP, {W, K, W, K, W, K}},
        {"1 palette", MakeBmp(b1), 9, 1, D3DFMT_P8, D3DXIFF_BMP, {W, K, K, K, K, K, K, K, W}},
        {"16 555", MakeBmp(b16), 2, 1, D3DFMT_X1R5G5B5, D3DXIFF_BMP, {R, B}},
        {"16 565 bit fields", MakeBmp(b565), 2, 1, D3DFMT_R5G6B5, D3DXIFF_BMP, {R, G}},
        {"32 with alpha mask", MakeBmp(bV5), 2, 1, D3DFMT_A8R8G8B8, D3DXIFF_BMP, {0x80FF0000, 0x000000FF}},
    };
    for (const Expect& e : table) CheckDecodes(e);
}

TEST(TgaDecode, TypesOriginsAndRunLength) {
    TgaSpec raw24{2, 2, 2, 24, 0, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}};
    // In the descriptor 0x20 puts the top row first, 0x10 runs rows from right to left, and the
    // low four bits count the alpha bits, so 0x28 is top first with eight of them.
    TgaSpec top32{2, 2, 1, 32, 0x28, {0x80FF0000, 0x00000000}};
    TgaSpec x32{2, 2, 1, 32, 0x20, {0x00FF0000, 0x000000FF}};
    TgaSpec rtl{2, 3, 1, 24, 0x10, {0xFF0000, 0x00FF00, 0x0000FF}};
    // Runs that cross from one row into the next.
    TgaSpec rle32{10, 3, 2, 32, 0x08, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0xFF00FF00}};
    // 0xFC00 and 0x7C00 are the same full red with the top bit set and clear. With one alpha bit
    // declared, the second becomes 0x00FF0000.
    TgaSpec a16{2, 2, 1, 16, 0x01, {0xFC00, 0x7C00}};
    TgaSpec x16{2, 2, 1, 16, 0x00, {0x7C00, 0x001F}};
    TgaSpec grey{3, 2, 1, 8, 0, {0x00, 0xFF}};
    TgaSpec rleGrey{11, 4, 1, 8, 0x20, {7, 7, 7, 9}};
    // The map's first entry stands for index 5, so indices 5 and 6 pick its entries 0 and 1, red
    // and blue. Ignoring the start would look past the end of the two colours.
    TgaSpec mapped{1, 2, 1, 8, 0, {5, 6}, {0xFF0000, 0x0000FF}, 5};
    TgaSpec rleMapped{9, 3, 1, 8, 0, {0, 0, 1}, {0x00FF00, 0xFFFFFF}};
    // The id text lies between header and pixels, so a decoder that did not skip it would take
    // text for colours.
    TgaSpec withId = raw24;
    withId.id = "made by a test";

    const Expect table[] = {
        {"24 bottom origin", MakeTga(raw24), 2, 2, D3DFMT_R8G8B8, D3DXIFF_TGA, {R, G, B, W}},
        {"24 with image id", MakeTga(withId), 2, 2, D3DFMT_R8G8B8, D3DXIFF_TGA, {R, G, B, W}},
        {"32 top origin alpha", MakeTga(top32), 2, 1, D3DFMT_A8R8G8B8, D3DXIFF_TGA, {0x80FF0000, 0}},
        {"32 no alpha bits", MakeTga(x32), 2, 1, D3DFMT_X8R8G8B8, D3DXIFF_TGA, {R, B}},
        {"right to left", MakeTga(rtl), 3, 1, D3DFMT_R8G8B8, D3DXIFF_TGA, {R, G, B}},
        {"run-length 32", MakeTga(rle32), 3, 2, D3DFMT_A8R8G8B8, D3DXIFF_TGA, {R, R, R, B, G, G}},
        {"16 with alpha bit", MakeTga(a16), 2, 1, D3DFMT_A1R5G5B5, D3DXIFF_TGA, {R, 0x00FF0000}},
        {"16 without alpha", MakeTga(x16), 2, 1, D3DFMT_X1R5G5B5, D3DXIFF_TGA, {R, B}},
        {"grey", MakeTga(grey), 2, 1, D3DFMT_L8, D3DXIFF_TGA, {K, W}},
        {"run-length grey", MakeTga(rleGrey), 4, 1, D3DFMT_L8, D3DXIFF_TGA, {0xFF070707, 0xFF070707, 0xFF070707, 0xFF090909}},
        {"colour map from 5", MakeTga(mapped), 2, 1, D3DFMT_P8, D3DXIFF_TGA, {R, B}},
        {"run-length mapped", MakeTga(rleMapped), 3, 1, D3DFMT_P8, D3DXIFF_TGA, {G, G, W}},
    };
    for (const Expect& e : table) CheckDecodes(e);
}

// A version 2 footer after the pixels, with an extension area of the given attribute type.
std::string WithExtensionArea(std::string file, uint8_t attributeType, uint32_t areaSize = 495) {
    Bytes area;
    // The area is 2 + 492 + 1 = 495 bytes, with the attribute type at offset 494. Only the size it
    // declares varies: with 494 the type is still written but lies outside the declared area, so
    // it must not count.
    area.U16(areaSize).Zeros(492).U8(attributeType);
    Bytes footer;
    // The offset is the length of the file so far, where the area begins. The signature has 17
    // characters, and the length of 18 takes in the closing zero byte that the footer also holds.
    footer.U32(uint32_t(file.size())).U32(0).Raw(std::string("TRUEVISION-XFILE.", 18));
    return file + area.s + footer.s;
}

TEST(TgaDecode, GreyWithAlphaAndTheExtensionAreasAttributeType) {
    // 0x80FF is grey 0xFF with alpha 0x80, giving 0x80FFFFFF; 0x0010 is grey 0x10 with alpha 0,
    // giving 0x00101010.
    TgaSpec greyAlpha{3, 2, 1, 16, 0x28, {0x80FF, 0x0010}};  // grey in the low byte, alpha in the high
    TgaSpec rleGreyAlpha{11, 3, 1, 16, 0x08, {0x4020, 0x4020, 0xFF00}};
    // No alpha bits are declared, so the high byte of 0 must not make the pixel transparent.
    TgaSpec greyNoAlpha{3, 1, 1, 16, 0x00, {0x0033}};
    // One file serves all the attribute rows. Its red has alpha 0 and its blue 0x80, so keeping
    // and dropping alpha give different pixels.
    std::string argb = MakeTga(TgaSpec{2, 2, 1, 32, 0x08, {0x00FF0000, 0x800000FF}});
    constexpr uint32_t Half = 0x80FFFFFF;
    const Expect table[] = {
        {"grey with alpha", MakeTga(greyAlpha), 2, 1, D3DFMT_A8L8, D3DXIFF_TGA, {Half, 0x00101010}},
        {"run-length grey with alpha", MakeTga(rleGreyAlpha), 3, 1, D3DFMT_A8L8, D3DXIFF_TGA,
         {0x40202020, 0x40202020, 0xFF000000}},
        {"grey with unused bits", MakeTga(greyNoAlpha), 1, 1, D3DFMT_L8, D3DXIFF_TGA, {0xFF333333}},
        {"no extension area: alpha", argb, 2, 1, D3DFMT_A8R8G8B8, D3DXIFF_TGA, {0x00FF0000, 0x800000FF}},
        {"attribute type 0: no alpha", WithExtensionArea(argb, 0), 2, 1, D3DFMT_X8R8G8B8, D3DXIFF_TGA, {R, B}},
        {"attribute type 2: alpha ignored", WithExtensionArea(argb, 2), 2, 1, D3DFMT_X8R8G8B8, D3DXIFF_TGA, {R, B}},
        {"attribute type 3: alpha", WithExtensionArea(argb, 3), 2, 1, D3DFMT_A8R8G8B8, D3DXIFF_TGA,
         {0x00FF0000, 0x800000FF}},
        {"area too short: alpha", WithExtensionArea(argb, 0, 494), 2, 1, D3DFMT_A8R8G8B8, D3DXIFF_TGA,
         {0x00FF0000, 0x800000FF}},
    };
    for (const Expect& e : table) CheckDecodes(e);
}

// A 2 x 1 uncompressed true-colour Targa of `depth` bits with the descriptor's alpha bits,
// the pixels given as raw little-endian bytes, and optionally a version 2 extension area
// whose attribute type is `attribute`.
std::string TwoPixelTga(int depth, int alphaBits, const std::string& pixels, int attribute = -1) {
    // Fields left at zero mean no id, no colour map and an origin at 0. Sizes fit in the low
    // bytes, at offsets 12 and 14.
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = 2;
    file[14] = 1;
    file[16] = char(depth);
    // 0x20 sets the top row first; alphaBits must stay below 16 to keep clear of the origin bits.
    file[17] = char(alphaBits | 0x20);
    file += pixels;
    // Type 0 is a real value to test, so a negative number stands for no extension area.
    return attribute >= 0 ? WithExtensionArea(file, uint8_t(attribute)) : file;
}

// The alpha bits the header declares (and the extension area's attribute type) decide whether
// pixels carry alpha, and the reported format agrees with the pixels.
TEST(TgaDecode, DeclaredAlphaDecidesAndTheFormatAgrees) {
    const std::string white16("\xFF\xFF\xFF\x7F", 4);          // top bit set, then clear
    // The length is given because a zero byte in the middle would otherwise end the string after
    // three bytes.
    const std::string white32("\xFF\xFF\xFF\x00\xFF\xFF\xFF\x80", 8);  // alpha bytes 0 and 0x80
    // Both pixels are white and differ in alpha alone. Where alpha is kept the two values differ,
    // and where it is dropped both must be 0xFF, so pixels and format are caught if they disagree.
    const struct Case {
        const char* name;
        std::string file;
        gfx::D3DFORMAT format;
        uint32_t alpha[2];
    } cases[] = {
        {"16 bits, no alpha bits", TwoPixelTga(16, 0, white16), gfx::D3DFMT_X1R5G5B5, {0xFF, 0xFF}},
        {"16 bits, one alpha bit", TwoPixelTga(16, 1, white16), gfx::D3DFMT_A1R5G5B5, {0xFF, 0x00}},
        {"16 bits, alpha to ignore", TwoPixelTga(16, 1, white16, 2), gfx::D3DFMT_X1R5G5B5, {0xFF, 0xFF}},
        {"32 bits, no alpha bits", TwoPixelTga(32, 0, white32), gfx::D3DFMT_X8R8G8B8, {0xFF, 0xFF}},
        {"32 bits, eight alpha bits", TwoPixelTga(32, 8, white32), gfx::D3DFMT_A8R8G8B8, {0x00, 0x80}},
        {"32 bits, alpha to ignore", TwoPixelTga(32, 8, white32, 0), gfx::D3DFMT_X8R8G8B8, {0xFF, 0xFF}},
        {"32 bits, alpha kept", TwoPixelTga(32, 8, white32, 3), gfx::D3DFMT_A8R8G8B8, {0x00, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d3dx::Image image;
        ASSERT_TRUE(d3dx::DecodeImage(c.file.data(), c.file.size(), &image));
        EXPECT_EQ(image.info.Format, c.format);
        ASSERT_EQ(image.levels.size(), 1u);
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(image.levels[0].Pixels()[x] >> 24, c.alpha[x]) << x;
            // Compares the top five bits of each colour channel, all that a 16-bit pixel holds, so
            // the check does not depend on how five bits are widened to eight.
            EXPECT_EQ(image.levels[0].Pixels()[x] & 0xF8F8F8u, 0xF8F8F8u) << x;
        }
    }
}

TEST(PngDecode, ColourTypesAndDepths) {
    // Rows are given as raw samples, without a filter byte. Their lengths are spelled out because
    // zero samples would end a C string early.
    PngSpec rgba{2, 1, 8, 6, {std::string("\xFF\x00\x00\x80\x00\x00\xFF\xFF", 8)}};
    PngSpec rgb{2, 1, 8, 2, {std::string("\x00\xFF\x00\xFF\xFF\xFF", 6)}};
    PngSpec grey{2, 1, 8, 0, {std::string("\x00\xFF", 2)}};
    // Nine pixels of one bit need two bytes: 0x80 is white and seven blacks, and the top bit of
    // the second 0x80 is the ninth pixel, white.
    PngSpec grey1{9, 1, 1, 0, {std::string("\x80\x80", 2)}};
    PngSpec rgb16{1, 1, 16, 2, {std::string("\xFF\xFF\x00\x00\x00\x00", 6)}};
    // The transparency list has one entry, which makes index 0 clear. Index 1 lies beyond the list
    // and so is opaque, and the format reported gains alpha.
    PngSpec palette{3, 1, 8, 3, {std::string("\x00\x01\x01", 3)}, std::string("\xFF\x00\x00\x00\x00\xFF", 6),
                    std::string("\x00", 1)};
    const Expect table[] = {
        {"rgba", MakePng(rgba), 2, 1, D3DFMT_A8R8G8B8, D3DXIFF_PNG, {0x80FF0000, B}},
        {"rgb", MakePng(rgb), 2, 1, D3DFMT_X8R8G8B8, D3DXIFF_PNG, {G, W}},
        {"grey", MakePng(grey), 2, 1, D3DFMT_L8, D3DXIFF_PNG, {K, W}},
        {"grey 1 bit", MakePng(grey1), 9, 1, D3DFMT_L8, D3DXIFF_PNG, {W, K, K, K, K, K, K, K, W}},
        {"rgb 16 bit", MakePng(rgb16), 1, 1, D3DFMT_X8R8G8B8, D3DXIFF_PNG, {R}},
        {"palette with transparency", MakePng(palette), 3, 1, D3DFMT_A8R8G8B8, D3DXIFF_PNG, {0x00FF0000, B, B}},
    };
    for (const Expect& e : table) CheckDecodes(e);
}

TEST(JpegDecode, ColourFixtureDecodesNearItsColours) {
    std::string file = Fixture("colour.jpg");
    // Tells a missing fixture apart from a decoder failure.
    ASSERT_FALSE(file.empty());
    Image image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), &image));
    EXPECT_EQ(image.info.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(image.info.ImageFileFormat, D3DXIFF_JPG);
    ASSERT_EQ(image.levels[0].width, 16u);
    ASSERT_EQ(image.levels[0].height, 8u);
    // JPEG is lossy, so each channel, alpha included, may be off by up to 12.
    auto near = [](uint32_t got, uint32_t want) {
        for (int shift = 0; shift < 32; shift += 8) {
            int a = int(got >> shift & 0xFF), b = int(want >> shift & 0xFF);
            if (std::abs(a - b) > 12) return false;
        }
        return true;
    };
    const uint32_t* p = image.levels[0].Pixels();
    // Row 4 of the 16-pixel rows, one column in from the left edge and then from the right.
    EXPECT_TRUE(near(p[16 * 4 + 1], R)) << std::hex << p[16 * 4 + 1];
    EXPECT_TRUE(near(p[16 * 4 + 14], B)) << std::hex << p[16 * 4 + 14];
}

TEST(DdsDecode, CompressedLevelsAreKeptWithTheirMips) {
    struct Case {
        const char* fourCC;
        size_t blockBytes;
    } cases[] = {{"DXT1", 8}, {"DXT3", 16}, {"DXT5", 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fourCC);
        // Four levels take five blocks in all, and each block is filled with its own byte, 0x10 up
        // to 0x50. The last level must therefore hold 0x50, which shows that its offset counted
        // both blocks of the first level.
        DdsSpec d;
        d.width = 8, d.height = 4, d.mipCount = 4, d.fourCC = FourCC(c.fourCC);
        // Levels 8x4 (2 blocks), 4x2, 2x1, 1x1 (one block each).
        for (int i = 0; i < 5; ++i) d.data += std::string(c.blockBytes, char(0x10 * (i + 1)));
        std::string file = MakeDds(d);
        Image image;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), &image));
        EXPECT_EQ(image.info.Format, FourCC(c.fourCC));
        EXPECT_EQ(image.info.MipLevels, 4u);
        // The blocks are kept as they are in the file, which is why CheckDecodes, with its demand
        // for A8R8G8B8, is not used here.
        EXPECT_EQ(image.storage, FourCC(c.fourCC));
        ASSERT_EQ(image.levels.size(), 4u);
        EXPECT_EQ(image.levels[0].bytes.size(), 2 * c.blockBytes);
        EXPECT_EQ(image.levels[3].width, 1u);
        EXPECT_EQ(image.levels[3].bytes, std::vector<uint8_t>(c.blockBytes, 0x50));
    }
}

TEST(DdsDecode, PlainFormatsByMask) {
    // Masks are in the order red, green, blue, alpha, and the list may hold at most four. Flag
    // 0x40 means colour masks and 0x1 adds alpha, so 0x41 and 0x40 with the same colour masks give
    // A8R8G8B8 and X8R8G8B8.
    auto dds = [](uint32_t bits, uint32_t flags, std::initializer_list<uint32_t> masks, std::string data) {
        DdsSpec d;
        d.width = 2, d.height = 1, d.bitCount = bits, d.pfFlags = flags;
        std::copy(masks.begin(), masks.end(), d.masks);
        d.data = std::move(data);
        return MakeDds(d);
    };
    // Pixel bytes are little-endian. In the A4R4G4B4 row 00 8F is 0x8F00: alpha 8 and red 15, each
    // nibble doubled to give 0x88FF0000. The A8 row has no colour at all and decodes to black with
    // the alpha given.
    const Expect table[] = {
        {"A8R8G8B8", dds(32, 0x41, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, std::string("\x00\x00\xFF\x80\xFF\x00\x00\x00", 8)),
         2, 1, D3DFMT_A8R8G8B8, D3DXIFF_DDS, {0x80FF0000, 0x000000FF}},
        {"X8R8G8B8", dds(32, 0x40, {0xFF0000, 0xFF00, 0xFF, 0}, std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8)),
         2, 1, D3DFMT_X8R8G8B8, D3DXIFF_DDS, {R, B}},
        {"R5G6B5", dds(16, 0x40, {0xF800, 0x7E0, 0x1F, 0}, std::string("\x00\xF8\xE0\x07", 4)), 2, 1, D3DFMT_R5G6B5,
         D3DXIFF_DDS, {R, G}},
        {"A4R4G4B4", dds(16, 0x41, {0xF00, 0xF0, 0xF, 0xF000}, std::string("\x00\x8F\x0F\x00", 4)), 2, 1,
         D3DFMT_A4R4G4B4, D3DXIFF_DDS, {0x88FF0000, 0x000000FF}},
        {"L8", dds(8, 0x20000, {0xFF, 0, 0, 0}, std::string("\x00\x80", 2)), 2, 1, D3DFMT_L8, D3DXIFF_DDS,
         {K, 0xFF808080}},
        {"A8", dds(8, 0x2, {0, 0, 0, 0xFF}, std::string("\x00\x80", 2)), 2, 1, D3DFMT_A8, D3DXIFF_DDS, {0, 0x80000000}},
        {"R8G8B8", dds(24, 0x40, {0xFF0000, 0xFF00, 0xFF, 0}, std::string("\x00\x00\xFF\xFF\x00\x00", 6)), 2, 1,
         D3DFMT_R8G8B8, D3DXIFF_DDS, {R, B}},
    };
    for (const Expect& e : table) CheckDecodes(e);
}

// Formats no bit masks describe: 16 bits a channel, signed 10-bit vectors with 2-bit alpha
// (by format number or as bump-map masks), and palette indices with alpha after a palette of
// 256 entries (by format number or as palette flags). Files cut short of their palette or
// pixels are refused.
TEST(DdsDecode, WideSignedAndPalettedFormats) {
    // With a nonzero format number the masks may be left empty, because the number decides. With 0
    // the flags and masks have to describe the pixels.
    auto dds = [](uint32_t fourCC, uint32_t flags, uint32_t bits, std::initializer_list<uint32_t> masks,
                  std::string data) {
        DdsSpec d;
        d.width = 2, d.height = 1, d.fourCC = fourCC, d.pfFlags = flags, d.bitCount = bits;
        std::copy(masks.begin(), masks.end(), d.masks);
        d.data = std::move(data);
        return MakeDds(d);
    };
    // Channels are 16-bit little-endian, red first: FFFF, 0, 0, 8000 keep their high bytes and
    // give 0x80FF0000.
    const std::string wide("\xFF\xFF\x00\x00\x00\x00\x00\x80" "\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 16);
    // U 511, V -511, W 0, alpha 3; then all zero.
    const std::string vectors("\xFF\x05\x08\xC0\x00\x00\x00\x00", 8);
    // 256 entries of four bytes, stored red, green, blue. The fourth byte is left at 0, yet the
    // pixels expected are not transparent: alpha comes from each pixel and not from the palette.
    std::string palette(1024, '\0');
    palette.replace(0, 3, "\x10\x20\x30");
    palette.replace(5 * 4, 3, std::string("\xFF\x00\x00", 3));
    // Each pixel is an index byte and then an alpha byte: 05 80 is entry 5, red, at alpha 0x80,
    // and 00 FF is entry 0, opaque.
    const std::string indices("\x05\x80\x00\xFF", 4);
    // Ten bits each for U, V and W, then two for alpha. Signed values are moved to the middle of a
    // byte: U 511 becomes red 0xFF, V -511 green 0, W 0 blue 0x80, and alpha 3 becomes 0xFF,
    // together 0xFFFF0080.
    const uint32_t bump[] = {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000};
    const Expect table[] = {
        {"A16B16G16R16", dds(D3DFMT_A16B16G16R16, 0, 0, {}, wide), 2, 1, D3DFMT_A16B16G16R16, D3DXIFF_DDS,
         {0x80FF0000, 0xFF0000FF}},
        {"A2W10V10U10", dds(D3DFMT_A2W10V10U10, 0, 0, {}, vectors), 2, 1, D3DFMT_A2W10V10U10, D3DXIFF_DDS,
         {0xFFFF0080, 0x00808080}},
        {"A2W10V10U10 masks", dds(0, 0x80001, 32, {bump[0], bump[1], bump[2], bump[3]}, vectors), 2, 1,
         D3DFMT_A2W10V10U10, D3DXIFF_DDS, {0xFFFF0080, 0x00808080}},
        {"A8P8", dds(D3DFMT_A8P8, 0, 0, {}, palette + indices), 2, 1, D3DFMT_A8P8, D3DXIFF_DDS,
         {0x80FF0000, 0xFF102030}},
        {"A8P8 flags", dds(0, 0x21, 16, {0, 0, 0, 0xFF00}, palette + indices), 2, 1, D3DFMT_A8P8, D3DXIFF_DDS,
         {0x80FF0000, 0xFF102030}},
    };
    for (const Expect& e : table) CheckDecodes(e);
    // The palette is cut to 1000 of its 1024 bytes; the other three files lack just the last byte
    // of their second pixel.
    const std::pair<const char*, std::string> damaged[] = {
        {"A8P8 palette cut", dds(D3DFMT_A8P8, 0, 0, {}, palette.substr(0, 1000))},
        {"A8P8 pixels cut", dds(D3DFMT_A8P8, 0, 0, {}, palette + indices.substr(0, 3))},
        {"A16B16G16R16 pixels cut", dds(D3DFMT_A16B16G16R16, 0, 0, {}, wide.substr(0, 15))},
        {"A2W10V10U10 pixels cut", dds(D3DFMT_A2W10V10U10, 0, 0, {}, vectors.substr(0, 7))},
    };
    for (const auto& [name, file] : damaged) {
        SCOPED_TRACE(name);
        Image image;
        EXPECT_FALSE(DecodeImage(file.data(), file.size(), &image));
    }
}

TEST(DdsDecode, MipCountBeyondTheChainIsCut) {
    DdsSpec d;
    // A 2 x 2 picture has only the levels 2 x 2 and 1 x 1, and the data holds those 20 bytes. The
    // count of 9 is lowered to 2 rather than refused.
    d.width = 2, d.height = 2, d.mipCount = 9;
    d.data = std::string(4 * 4 + 4, '\x7F');
    std::string file = MakeDds(d);
    Image image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), &image));
    EXPECT_EQ(image.info.MipLevels, 2u);
    EXPECT_EQ(image.levels.size(), 2u);
}

TEST(DxtBlocks, DecodeKnownBlocks) {
    // DXT1 four-colour block: c0 red, c1 blue, indices 0,1,2,3 along the first row.
    const uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
    uint32_t p[16];
    DecodeDxtBlock(D3DFMT_DXT1, dxt1, p);
    EXPECT_EQ(p[0], R);
    EXPECT_EQ(p[1], B);
    // Index 2 is two parts c0 to one part c1: red 255 * 2 / 3 = 0xAA and blue 255 / 3 = 0x55.
    // Index 3 is the reverse.
    EXPECT_EQ(p[2], 0xFFAA0055u);
    EXPECT_EQ(p[3], 0xFF5500AAu);
    EXPECT_EQ(p[4], R);
    // Three-colour mode (c0 <= c1): index 3 is transparent black.
    const uint8_t punch[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE0, 0, 0, 0};
    // The index byte 0xE0 reads 0, 0, 2, 3 from its low bits up. In this mode index 2 is the plain
    // average, 255 / 2 cut to 0x7F in red and blue.
    DecodeDxtBlock(D3DFMT_DXT1, punch, p);
    EXPECT_EQ(p[3], 0u);
    EXPECT_EQ(p[2], 0xFF7F007Fu);
    // DXT3 explicit alpha nibbles; DXT5 interpolated alpha with 255 and 0 ends.
    uint8_t dxt3[16] = {0x0F, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    // The low nibble belongs to the first pixel, so 0x0F gives alpha 15, widened to 0xFF, and then
    // 0.
    DecodeDxtBlock(D3DFMT_DXT3, dxt3, p);
    EXPECT_EQ(p[0], 0xFFFF0000u);
    EXPECT_EQ(p[1], 0x00FF0000u);
    uint8_t dxt5[16] = {255, 0, 0x08, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    // Alpha indices take three bits from the low end: 0x08 is index 0 for the first pixel, the 255
    // end, and index 1 for the second, the 0 end.
    DecodeDxtBlock(D3DFMT_DXT5, dxt5, p);
    EXPECT_EQ(p[0] >> 24, 255u);
    EXPECT_EQ(p[1] >> 24, 0u);
}

TEST(DxtBlocks, EncodeThenDecodeStaysClose) {
    uint32_t in[16];
    // Red climbs from 0 to 240 in steps of 16 while blue stays at 0x40. The first eight pixels are
    // opaque and the rest fully transparent, so DXT1 has to use its transparent index.
    for (int i = 0; i < 16; ++i) in[i] = (i < 8 ? 0xFF000000u : 0x00000000u) | uint32_t(i * 16) << 16 | 0x40;
    for (D3DFORMAT f : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
        // Large enough for each format: DXT1 fills 8 of the 16 bytes.
        uint8_t block[16];
        uint32_t out[16];
        EncodeDxtBlock(f, in, block);
        DecodeDxtBlock(f, block, out);
        for (int i = 0; i < 16; ++i) {
            SCOPED_TRACE(testing::Message() << "format " << std::hex << f << " pixel " << std::dec << i);
            if (f == D3DFMT_DXT1) {
                EXPECT_EQ(out[i] >> 24, i < 8 ? 0xFFu : 0u);
                // A transparent DXT1 pixel decodes to black, so its colour is lost and cannot be
                // compared.
                if (i >= 8) continue;
            } else {
                EXPECT_NEAR(double(out[i] >> 24), double(in[i] >> 24), 18.0);
            }
            // Four colours spread evenly over 0 to 240 lie 80 apart, so the nearest is at most 40
            // away; the bound leaves one more for rounding.
            EXPECT_NEAR(double(out[i] >> 16 & 0xFF), double(in[i] >> 16 & 0xFF), 41.0);
        }
    }
}
