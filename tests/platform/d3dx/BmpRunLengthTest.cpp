// Run-length bitmaps (8 and 4 bits) and the OS/2 header forms. The corpora hold no bitmaps,
// so these files are written here code by code.
#include <gtest/gtest.h>

#include "platform/d3dx/Image.h"
#include "tests/platform/d3dx/ImageFiles.h"

using namespace d3dx;
using namespace imagefiles;

namespace {

// Bitmaps made from hand-written run-length codes or plain rows are decoded and compared pixel by
// pixel with the expected A8R8G8B8 picture. One table of valid cases feeds two tests: whole files
// must decode, and every shorter prefix must be refused. A third test takes codes that run out and
// headers that contradict their coding. Rle fills in a spec, MakeCodedBmp turns it into file
// bytes, and Decodes hands those to the decoder.
constexpr uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF, K = 0xFF000000;
constexpr uint32_t None = 0;  // skipped by the codes: transparent black
const std::vector<uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// Takes ints because a value such as 0xFF would be a narrowing error in a list of signed chars.
// Building from the range keeps zero bytes, at which a C string would end.
std::string Codes(std::initializer_list<int> bytes) { return std::string(bytes.begin(), bytes.end()); }

CodedBmpSpec Rle(int32_t width, int32_t height, uint32_t bits, std::string codes) {
    // Compression follows the depth asked for: 1 for 8 bits, 2 otherwise. Changing bitCount
    // afterwards keeps the old coding, which is how a mismatched header is made below.
    CodedBmpSpec b;
    b.width = width, b.height = height, b.bitCount = bits, b.compression = bits == 8 ? 1 : 2;
    b.palette = kPalette;
    b.data = std::move(codes);
    return b;
}

struct Case {
    const char* name;
    CodedBmpSpec spec;
    std::vector<uint32_t> pixels;  // top row first
};

// A code is a count and an index, or 0 followed by 0 (end of line), 1 (end of bitmap), 2 (delta)
// or a literal length from 3 up. The 8-bit delta case puts white at column 0 of the bottom row,
// then moves from column 1 one right and one up, so red lands in column 2 of the middle row. A new
// case must need its last byte, because the truncation test cuts off that one too.
std::vector<Case> DecodingCases() {
    std::vector<Case> cases = {
        // Rows are coded bottom row first.
        {"8-bit runs and end of line", Rle(3, 2, 8, Codes({3, 1, 0, 0, 2, 2, 1, 3, 0, 0, 0, 1})), {G, G, B, R, R, R}},
        {"8-bit literal run of odd length is padded",
         Rle(3, 1, 8, Codes({0, 3, 1, 2, 3, 0, 0, 1})), {R, G, B}},
        {"8-bit delta skips pixels and rows",
         Rle(3, 3, 8, Codes({1, 4, 0, 2, 1, 1, 1, 1, 0, 0, 0, 1})), {None, None, None, None, None, R, W, None, None}},
        {"8-bit end of bitmap leaves the rest", Rle(2, 2, 8, Codes({2, 3, 0, 1})), {None, None, B, B}},
        {"8-bit run past the right edge is cut", Rle(2, 2, 8, Codes({5, 1, 0, 0, 1, 2, 0, 1})), {G, None, R, R}},
        {"8-bit rows past the top are dropped", Rle(1, 1, 8, Codes({1, 1, 0, 0, 1, 2, 0, 0, 0, 1})), {R}},
        {"4-bit runs alternate the two indices", Rle(5, 1, 4, Codes({5, 0x12, 0, 1})), {R, G, R, G, R}},
        {"4-bit literal run of odd length is padded",
         Rle(3, 2, 4, Codes({0, 3, 0x34, 0x10, 0, 0, 3, 0x40, 0, 1})), {W, K, W, B, W, R}},
        {"4-bit delta", Rle(3, 1, 4, Codes({0, 2, 2, 0, 1, 0x30, 0, 1})), {None, None, B}},
    };
    CodedBmpSpec os2Full = Rle(2, 1, 8, Codes({2, 4, 0, 1}));
    os2Full.headerSize = 64;
    cases.push_back({"OS/2 2.x full header, run-length", os2Full, {W, W}});
    CodedBmpSpec os2Short;
    os2Short.width = 3, os2Short.height = 1, os2Short.bitCount = 24, os2Short.compression = 0;
    os2Short.headerSize = 16;
    // Pixels are stored blue first; three of them take nine bytes, padded to twelve.
    os2Short.data = Codes({0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0});
    cases.push_back({"OS/2 2.x short header", os2Short, {R, G, B}});
    CodedBmpSpec os2Mapped = os2Short;
    os2Mapped.bitCount = 8, os2Mapped.headerSize = 24, os2Mapped.palette = kPalette;
    os2Mapped.palette.resize(256);  // without a count of colours the palette is full
    os2Mapped.data = Codes({4, 0, 2, 0});
    cases.push_back({"OS/2 2.x header cut after the compression", os2Mapped, {W, K, G}});
    CodedBmpSpec os2Core = os2Mapped;
    os2Core.headerSize = 12;
    cases.push_back({"OS/2 1.x header", os2Core, {W, K, G}});
    return cases;
}

bool Decodes(const std::string& file, Image* image) { return DecodeImage(file.data(), file.size(), image); }

}  // namespace

TEST(BmpRunLength, DecodesCodesAndHeaderForms) {
    for (const Case& c : DecodingCases()) {
        SCOPED_TRACE(c.name);
        std::string file = MakeCodedBmp(c.spec);
        D3DXIMAGE_INFO info;
        ASSERT_TRUE(ReadImageInfo(file.data(), file.size(), &info));
        EXPECT_EQ(info.Width, uint32_t(c.spec.width));
        Image image;
        ASSERT_TRUE(Decodes(file, &image));
        const ImageLevel& level = image.levels.at(0);
        std::vector<uint32_t> got(level.Pixels(), level.Pixels() + size_t(level.width) * level.height);
        EXPECT_EQ(got, c.pixels);
    }
}

TEST(BmpRunLength, DamagedFilesAreRefused) {
    CodedBmpSpec depth = Rle(2, 1, 8, Codes({2, 1, 0, 1}));
    depth.bitCount = 4;  // 8-bit coding on a 4-bit bitmap
    CodedBmpSpec topDown = Rle(2, -1, 8, Codes({2, 1, 0, 1}));
    CodedBmpSpec huffman = Rle(2, 1, 8, Codes({2, 1, 0, 1}));
    // Both fields matter: under a Windows header compression 3 would mean bit fields instead.
    huffman.headerSize = 64, huffman.compression = 3;  // OS/2 Huffman coding
    // The first case fills its row and ends the line, yet is refused for want of the closing 0, 1.
    const std::pair<const char*, CodedBmpSpec> cases[] = {
        {"no end of bitmap", Rle(2, 1, 8, Codes({2, 1, 0, 0}))},
        {"literal run past the data", Rle(4, 1, 8, Codes({0, 4, 1, 2}))},
        {"delta past the data", Rle(4, 1, 8, Codes({0, 2, 1}))},
        {"coding of another depth", depth},
        {"top-down rows", topDown},
        {"OS/2 Huffman coding", huffman},
    };
    for (const auto& [name, spec] : cases) {
        SCOPED_TRACE(name);
        Image image;
        EXPECT_FALSE(Decodes(MakeCodedBmp(spec), &image));
        EXPECT_TRUE(image.levels.empty());
    }
}

TEST(BmpRunLength, EveryTruncationIsRefused) {
    for (const Case& c : DecodingCases()) {
        SCOPED_TRACE(c.name);
        std::string file = MakeCodedBmp(c.spec);
        for (size_t n = 0; n < file.size(); ++n) {
            Image image;
            std::string cut(file.begin(), file.begin() + ptrdiff_t(n));  // its own buffer, for the sanitizer
            EXPECT_FALSE(Decodes(cut, &image)) << "length " << n;
        }
    }
}
