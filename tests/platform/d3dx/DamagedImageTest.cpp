// Damaged image files fail to decode and never read or write out of bounds (run under
// AddressSanitizer): every truncation of valid files, corrupted headers, and sizes the
// data cannot hold.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/d3dx/Image.h"
#include "tests/platform/d3dx/ImageFiles.h"

using namespace d3dx;
using namespace imagefiles;

namespace {

// Valid files of each format are built once per test and then damaged in three ways: cut at each
// length, overwritten with pseudo-random bytes, or given header fields that their data
// contradicts. Cuts and contradictions must be refused, while random damage may still decode and
// only has to stay within bounds. Decodes is the common path for all three, and it also checks
// that a failed decode leaves no levels behind.
struct Sample {
    const char* name;
    std::string file;
};

// The truncation test needs each file to decode whole and to fail without its last byte, so a
// sample must carry no spare bytes at its end.
std::vector<Sample> ValidSamples() {
    std::vector<Sample> samples;
    samples.push_back({"bmp 24", MakeBmp({5, 3, 24, std::vector<uint32_t>(15, 0x123456)})});
    samples.push_back({"bmp 8", MakeBmp({5, -3, 8, std::vector<uint32_t>(15, 1), {0, 0xFFFFFF}})});
    samples.push_back({"tga raw", MakeTga({2, 4, 3, 32, 0x08, std::vector<uint32_t>(12, 0x80112233)})});
    samples.push_back({"tga rle", MakeTga({10, 4, 3, 24, 0, {1, 1, 1, 1, 2, 3, 4, 5, 5, 5, 6, 6}})});
    samples.push_back({"tga mapped rle", MakeTga({9, 3, 2, 8, 0, {0, 0, 1, 1, 0, 1}, {0xFF, 0xFF00}})});
    DdsSpec dxt;
    dxt.width = 8, dxt.height = 8, dxt.mipCount = 4, dxt.fourCC = FourCC("DXT5");
    // An 8 x 8 picture has four 4 x 4 blocks; its 4 x 4, 2 x 2 and 1 x 1 levels take one block
    // each, 16 bytes a block.
    dxt.data = std::string(16 * (4 + 1 + 1 + 1), '\x33');
    samples.push_back({"dds dxt5", MakeDds(dxt)});
    DdsSpec plain;
    plain.width = 4, plain.height = 2, plain.mipCount = 3;
    // Levels of 4 x 2, 2 x 1 and 1 x 1 hold 8, 2 and 1 pixels of four bytes.
    plain.data = std::string(4 * (8 + 2 + 1), '\x44');
    samples.push_back({"dds argb", MakeDds(plain)});
    PngSpec png{3, 2, 8, 6, {std::string(12, '\x55'), std::string(12, '\x66')}};
    samples.push_back({"png", MakePng(png)});
    std::ifstream in(std::string(GM_TEST_DATA_DIR) + "/colour.jpg", std::ios::binary);
    samples.push_back({"jpeg", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    return samples;
}

bool Decodes(const std::string& file) {
    Image image;
    bool ok = DecodeImage(file.data(), file.size(), &image);
    if (!ok) {
        EXPECT_TRUE(image.levels.empty());
    }
    return ok;
}

}  // namespace

TEST(DamagedImages, EveryTruncationFails) {
    for (const Sample& s : ValidSamples()) {
        SCOPED_TRACE(s.name);
        // Shows that the refusals below come from the cut and not from a sample that was bad
        // already, such as an empty jpeg fixture.
        ASSERT_TRUE(Decodes(s.file));
        for (size_t n = 0; n < s.file.size(); ++n) {
            // Copied so that AddressSanitizer sees the end of the shorter buffer.
            std::string cut(s.file.begin(), s.file.begin() + ptrdiff_t(n));
            EXPECT_FALSE(Decodes(cut)) << "length " << n;
        }
    }
}

TEST(DamagedImages, CorruptedBytesNeverCrash) {
    // Deterministic corruption of single bytes and byte pairs across each file.
    uint32_t seed = 12345;
    // The low bits of such a generator repeat quickly, so the top 24 are used. The seed runs on
    // from sample to sample: a sample added in the middle changes the damage done to those after
    // it.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (const Sample& s : ValidSamples()) {
        SCOPED_TRACE(s.name);
        for (int round = 0; round < 400; ++round) {
            std::string bad = s.file;
            // Most decisions are taken from the first bytes, so one hit per round lands there; odd
            // rounds add a second one anywhere. The sample must not be empty, as this length is a
            // divisor.
            size_t header = std::min<size_t>(bad.size(), 160);
            bad[next() % header] = char(next());
            if (round % 2) bad[next() % bad.size()] = char(next());
            // The result is ignored because a changed pixel byte can leave a valid file.
            Decodes(bad);
            D3DXIMAGE_INFO info;
            ReadImageInfo(bad.data(), bad.size(), &info);
        }
    }
}

TEST(DamagedImages, SizesAndCountsTheDataCannotHold) {
    BmpSpec wide{1, 1, 24, {0}};
    std::string hugeBmp = MakeBmp(wide);
    // The width is little-endian at offset 18: rows of 65535 pixels need 196608 bytes each,
    // against the four of a single pixel's row.
    hugeBmp[18] = char(0xFF), hugeBmp[19] = char(0xFF), hugeBmp[20] = char(0x00);  // width 65535
    BmpSpec badDepth{1, 1, 24, {0}};
    std::string depth7 = MakeBmp(badDepth);
    depth7[28] = 7;
    BmpSpec manyColours{1, 1, 8, {0}, {0}};
    std::string colours = MakeBmp(manyColours);
    colours[46] = char(0x00), colours[47] = char(0x10);  // 4096 palette entries
    std::string rle = MakeBmp(wide);
    // Code 1 at offset 30 names the 8-bit coding, while this bitmap has 24 bits a pixel.
    rle[30] = 1;  // run-length compression is not read

    TgaSpec tga{2, 2, 2, 24, 0, std::vector<uint32_t>(4, 0)};
    std::string tgaHuge = MakeTga(tga);
    tgaHuge[12] = char(0xFF), tgaHuge[13] = char(0xFF);
    std::string tgaDepth = MakeTga(tga);
    tgaDepth[16] = 12;
    std::string tgaType = MakeTga(tga);
    tgaType[2] = 4;
    TgaSpec mappedNoMap{1, 2, 1, 8, 0, {0, 1}};
    TgaSpec rleShort{10, 200, 200, 24, 0, std::vector<uint32_t>(40000, 7)};  // one long run per 128 pixels
    std::string rleTruncated = MakeTga(rleShort);
    // A 24-bit run is a count byte and three colour bytes, so this takes off one run's worth and
    // leaves the header intact.
    rleTruncated.resize(rleTruncated.size() - 4);

    DdsSpec cube;
    cube.width = cube.height = 1, cube.caps2 = 0x200, cube.data = std::string(4, '\0');
    DdsSpec unknownFourCC;
    // Sixteen bytes are one full block for 4 x 4 pixels, so the size gives no ground for refusal,
    // only the format code does.
    unknownFourCC.width = unknownFourCC.height = 4, unknownFourCC.fourCC = FourCC("ATI2");
    unknownFourCC.data = std::string(16, '\0');
    DdsSpec bigMask;
    bigMask.width = bigMask.height = 1, bigMask.bitCount = 16, bigMask.data = std::string(2, '\0');
    DdsSpec huge;
    huge.width = 100000, huge.height = 1, huge.data = std::string(64, '\0');

    PngSpec png{2, 2, 8, 2, {std::string(6, '\x10'), std::string(6, '\x20')}};
    std::string badCrc = MakePng(png);
    // The checksum starts at 29: 8 bytes of signature, 4 of length, 4 of type and 13 of header
    // data.
    badCrc[29] ^= 0x55;  // inside the IHDR checksum
    std::string pngHuge = MakePng({8193, 8192, 8, 0, {}});  // past the pixel limit

    const Sample bad[] = {
        {"bmp width beyond data", hugeBmp}, {"bmp depth 7", depth7},   {"bmp 4096 colours", colours},
        {"bmp run-length", rle},            {"tga huge", tgaHuge},     {"tga depth 12", tgaDepth},
        {"tga type 4", tgaType},            {"tga mapped without map", MakeTga(mappedNoMap)},
        {"tga rle truncated", rleTruncated}, {"dds cube map", MakeDds(cube)},
        {"dds unknown fourcc", MakeDds(unknownFourCC)}, {"dds masks wider than pixels", MakeDds(bigMask)},
        {"dds too wide", MakeDds(huge)},    {"png bad checksum", badCrc}, {"png too large", pngHuge},
        {"empty", ""},                      {"text", "hello, this is no image at all"},
    };
    for (const Sample& s : bad) {
        SCOPED_TRACE(s.name);
        EXPECT_FALSE(Decodes(s.file));
        D3DXIMAGE_INFO info;
        // Reading the info alone must refuse these too, even the cut run-length Targa whose header
        // is still valid, so a good header is not enough for it to succeed.
        EXPECT_FALSE(ReadImageInfo(s.file.data(), s.file.size(), &info));
    }
}
