// Textures from image files on the recording device: formats, mip chains from the file or
// box-filtered, DXT blocks kept or re-coded, normal maps, and the bitmap writer.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3dx/BmpWriter.h"
#include "platform/d3dx/Dxt.h"
#include "platform/d3dx/TextureFunctions.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/RecordingBackend.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "tests/platform/d3dx/ImageFiles.h"
#include "tests/platform/d3dx/RecordingDevice.h"
#include "tests/support/TempFolder.h"

using namespace d3dx;
using namespace gfx;
using namespace imagefiles;

namespace {

// Holds the recording device and one texture for each test. Load replaces that texture, the byte
// and pixel helpers read it, and TearDown releases it, so a test that makes a second texture has
// to release that one itself.
class TextureFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        device = CreateRecordingDevice(StandardAdapterConfig(1024, 768), &record, &d3d);
        // A fatal failure here skips the test body, but TearDown still runs, which is why it
        // checks each pointer before releasing.
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override {
        // The texture goes before the device that made it, and the device before its Direct3D
        // object. The overrides and the program folder are set through free functions, outside
        // this fixture, so they are put back here to keep them from reaching the next test.
        if (texture) texture->Release();
        if (device) device->Release();
        if (d3d) d3d->Release();
        SetAdapterOverride(std::nullopt);
        SetBackendOverride(nullptr);
        platform::SetProgramFolder({});
    }
    // Size and, unless given, level count are D3DX_DEFAULT, so they follow from the file. The
    // colour key is 0, which turns keying off; tests that need a key call the D3DX function
    // directly. May be called repeatedly in one test.
    HRESULT Load(const std::string& file, D3DFORMAT format, uint32_t levels = D3DX_DEFAULT,
                 D3DXIMAGE_INFO* info = nullptr) {
        if (texture) texture->Release();
        // Cleared before the call so that a failed load leaves null here and not the texture just
        // released, which TearDown would release again.
        texture = nullptr;
        return D3DXCreateTextureFromFileInMemoryEx(device, file.data(), uint32_t(file.size()), D3DX_DEFAULT,
                                                   D3DX_DEFAULT, levels, 0, format, D3DPOOL_MANAGED, D3DX_FILTER_LINEAR,
                                                   D3DX_DEFAULT, 0, info, nullptr, &texture);
    }
    // Copies a whole level as stored, so DXT levels can be compared block for block. The copy
    // stays valid after the next Load.
    std::vector<uint8_t> LevelBytes(uint32_t level) {
        Surface* s = texture->GetLevel(level);
        return std::vector<uint8_t>(s->GetBits(), s->GetBits() + s->GetByteSize());
    }
    // Steps rows by the surface's pitch, not by width * 4, and copies the bytes out, so the
    // address needs no alignment. The value reads as 0xAARRGGBB.
    uint32_t Pixel32(uint32_t level, uint32_t x, uint32_t y) {
        Surface* s = texture->GetLevel(level);
        uint32_t v;
        std::memcpy(&v, s->GetBits() + size_t(y) * s->GetPitch() + x * 4, 4);
        return v;
    }
    // The 16-bit counterpart: two bytes a pixel, put together low byte first.
    uint16_t Pixel16(uint32_t level, uint32_t x, uint32_t y) {
        Surface* s = texture->GetLevel(level);
        return uint16_t(s->GetBits()[y * s->GetPitch() + x * 2] | s->GetBits()[y * s->GetPitch() + x * 2 + 1] << 8);
    }

    // SetUp passes its address on when creating the device; as a member it is still there when
    // TearDown releases that device.
    RecordingBackend::Record record;
    Direct3D* d3d = nullptr;
    Device* device = nullptr;
    Texture* texture = nullptr;
};

std::string Bmp4x2() {
    // Top row red, green, blue, white; bottom row black.
    return MakeBmp({4, 2, 24, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0, 0, 0, 0}});
}

// Each mip pixel is the rounded average of the pixels it covers. Level 1 at x = 0 has red (255 + 0
// + 0 + 0) / 4 = 63.75, so 0x40; at x = 1 blue is 510 / 4 = 127.5, so 0x80. Level 1 is one row
// high, so level 2 averages just two pixels: blue is (0 + 0x80) / 2 = 0x40.
TEST_F(TextureFunctions, WholeMipChainIsBoxFiltered) {
    D3DXIMAGE_INFO info;
    ASSERT_EQ(Load(Bmp4x2(), D3DFMT_A8R8G8B8, D3DX_DEFAULT, &info), D3D_OK);
    // The info describes the file, which has 24 bits a pixel, and not the 32-bit texture made from
    // it.
    EXPECT_EQ(info.Format, D3DFMT_R8G8B8);
    ASSERT_EQ(texture->GetLevelCount(), 3u);  // 4x2, 2x1, 1x1
    EXPECT_EQ(Pixel32(0, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel32(0, 3, 1), 0xFF000000u);
    EXPECT_EQ(Pixel32(1, 0, 0), 0xFF404000u);  // red, green and two black
    EXPECT_EQ(Pixel32(1, 1, 0), 0xFF404080u);  // blue, white and two black
    EXPECT_EQ(Pixel32(2, 0, 0), 0xFF404040u);
}

// A file's A8R8G8B8 pixels become a 32-bit texture's levels as they are: alpha kept, or set
// where the format has none, the colour key applied, each mip filtered from the level above.
TEST_F(TextureFunctions, ThirtyTwoBitTargetsKeepTheDecodedPixels) {
    // Top row: red half transparent, green, the key colour, white; bottom row black, clear.
    const uint32_t key = 0xFF00FFFFu;
    const std::string tga = MakeTga(TgaSpec(2, 4, 2, 32, 0x28,
                                            {0x80FF0000, 0xFF00FF00, key, 0xFFFFFFFF, 0xFF000000, 0xFF000000,
                                             0x00000000, 0x00000000}));
    // The last three values are the filtered levels. For the first case, mip0 alpha is (128 + 3 *
    // 255) / 4 = 223.25, so 0xDF, mip1 alpha is 510 / 4, so 0x80, and the last is (223 + 128) / 2,
    // so 0xB0. With the key applied, the keyed pixel is cleared before filtering, so mip1 averages
    // white and three clear pixels to 0x40404040. X8R8G8B8 has 0xFF as alpha throughout.
    struct Case {
        D3DFORMAT format;
        uint32_t colorKey;
        uint32_t red, keyed, clear, mip0, mip1, last;
    } cases[] = {
        {D3DFMT_A8R8G8B8, 0, 0x80FF0000, key, 0x00000000, 0xDF404000, 0x80408080, 0xB0406040},
        {D3DFMT_A8R8G8B8, key, 0x80FF0000, 0x00000000, 0x00000000, 0xDF404000, 0x40404040, 0x90404020},
        {D3DFMT_X8R8G8B8, 0, 0xFFFF0000, 0xFF00FFFF, 0xFF000000, 0xFF404000, 0xFF408080, 0xFF406040},
        {D3DFMT_X8R8G8B8, key, 0xFFFF0000, 0xFF000000, 0xFF000000, 0xFF404000, 0xFF404040, 0xFF404020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " key " << c.colorKey);
        if (texture) texture->Release();
        texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, tga.data(), uint32_t(tga.size()), D3DX_DEFAULT,
                                                      D3DX_DEFAULT, D3DX_DEFAULT, 0, c.format, D3DPOOL_MANAGED,
                                                      D3DX_FILTER_LINEAR, D3DX_DEFAULT, c.colorKey, nullptr, nullptr,
                                                      &texture),
                  D3D_OK);
        ASSERT_EQ(texture->GetLevelCount(), 3u);
        EXPECT_EQ(Pixel32(0, 0, 0), c.red);
        EXPECT_EQ(Pixel32(0, 2, 0), c.keyed);
        EXPECT_EQ(Pixel32(0, 3, 1), c.clear);
        EXPECT_EQ(Pixel32(1, 0, 0), c.mip0);
        EXPECT_EQ(Pixel32(1, 1, 0), c.mip1);
        EXPECT_EQ(Pixel32(2, 0, 0), c.last);
        // Written through a lock afterwards, the level is the texture's to send again.
        texture->dirty = false;
        // The flag was cleared by hand just before, so it can be true below only if locking or
        // unlocking set it.
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        static_cast<uint32_t*>(locked.pBits)[0] = 0xFF123456u;
        texture->UnlockRect(0);
        EXPECT_TRUE(texture->dirty);
        EXPECT_EQ(Pixel32(0, 0, 0), 0xFF123456u);
    }
}

// The values show where the bits land. Opaque red in A1R5G5B5 is 0x8000 for alpha plus 0x7C00 for
// five red bits, 0xFC00. X1R5G5B5 is expected to have its unused top bit set too, so its values
// equal those of A1R5G5B5.
TEST_F(TextureFunctions, SixteenBitTargets) {
    struct Case {
        D3DFORMAT format;
        uint16_t red, white, black;
    } cases[] = {
        {D3DFMT_A4R4G4B4, 0xFF00, 0xFFFF, 0xF000},
        {D3DFMT_A1R5G5B5, 0xFC00, 0xFFFF, 0x8000},
        {D3DFMT_R5G6B5, 0xF800, 0xFFFF, 0x0000},
        {D3DFMT_X1R5G5B5, 0xFC00, 0xFFFF, 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_EQ(Load(Bmp4x2(), c.format, 1), D3D_OK);
        EXPECT_EQ(texture->GetLevelCount(), 1u);
        EXPECT_EQ(Pixel16(0, 0, 0), c.red);
        EXPECT_EQ(Pixel16(0, 3, 0), c.white);
        EXPECT_EQ(Pixel16(0, 0, 1), c.black);
    }
}

TEST_F(TextureFunctions, DxtBlocksAreKeptOrRecoded) {
    DdsSpec dds;
    dds.width = 4, dds.height = 4, dds.mipCount = 3, dds.fourCC = FourCC("DXT5");
    // Alpha ends 255 and 0 with every index 0 (alpha 255); colour red.
    std::string block = std::string("\xFF\x00\x00\x00\x00\x00\x00\x00\x00\xF8\x00\xF8\x00\x00\x00\x00", 16);
    // The levels are 4x4, 2x2 and 1x1, and a DXT level takes at least one whole block, so each
    // needs 16 bytes.
    dds.data = block + block + block;
    std::string file = MakeDds(dds);

    // With the same format in file and texture, the blocks must arrive byte for byte, the file's
    // own mips included.
    ASSERT_EQ(Load(file, D3DFMT_DXT5), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(LevelBytes(i), std::vector<uint8_t>(block.begin(), block.end()));

    // DXT3 stores four bits of alpha a pixel, so 255 becomes 15 and two pixels fill a byte with
    // 0xFF. The colour half has the same layout in both formats and must come out unchanged.
    ASSERT_EQ(Load(file, D3DFMT_DXT3), D3D_OK);
    std::vector<uint8_t> dxt3 = LevelBytes(0);
    EXPECT_EQ(std::vector<uint8_t>(dxt3.begin(), dxt3.begin() + 8), std::vector<uint8_t>(8, 0xFF)) << "alpha 15";
    EXPECT_EQ(std::vector<uint8_t>(dxt3.begin() + 8, dxt3.end()), std::vector<uint8_t>(block.begin() + 8, block.end()));

    ASSERT_EQ(Load(file, D3DFMT_A8R8G8B8), D3D_OK);
    EXPECT_EQ(Pixel32(0, 2, 3), 0xFFFF0000u);
    EXPECT_EQ(Pixel32(2, 0, 0), 0xFFFF0000u);
}

// The file holds just its 8x8 level, four blocks of 8 bytes, while the texture needs 8, 4, 2 and
// 1. The lower three have to be decoded, filtered and encoded again; white must survive all three
// rounds.
TEST_F(TextureFunctions, MissingDxtMipsAreMadeFromTheLevelAbove) {
    DdsSpec dds;
    dds.width = 8, dds.height = 8, dds.fourCC = FourCC("DXT1");
    std::string white = std::string("\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 8);
    dds.data = white + white + white + white;
    ASSERT_EQ(Load(MakeDds(dds), D3DFMT_DXT1), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 4u);
    uint32_t pixels[16];
    std::vector<uint8_t> last = LevelBytes(3);
    DecodeDxtBlock(D3DFMT_DXT1, last.data(), pixels);
    // A 1x1 level uses just the first pixel of its block, so the other fifteen are not checked.
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
}

TEST_F(TextureFunctions, DamagedDataAndWrongSizesFail) {
    std::string bad = Bmp4x2();
    // One byte short of what the header promises must fail the whole load, not give a texture with
    // a partly filled row.
    bad.resize(bad.size() - 1);
    EXPECT_EQ(Load(bad, D3DFMT_A8R8G8B8), D3DXERR_INVALIDDATA);
    EXPECT_EQ(texture, nullptr);
    std::string good = Bmp4x2();
    // Asks for 8x8 from a 4x2 file with no filter given; the size is refused and the image is not
    // stretched.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, good.data(), uint32_t(good.size()), 8, 8, 1, 0,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, 0, 0, nullptr, nullptr, &texture),
              D3DERR_INVALIDCALL);
    D3DXIMAGE_INFO info;
    EXPECT_NE(D3DXGetImageInfoFromFileInMemory("BM", 2, &info), D3D_OK);
}

// Game paths use backslashes and may differ in case from the file on disk: here `tex\wall.bmp`
// finds `Tex/Wall.BMP`. A missing file and a path starting with `..` both fail.
TEST_F(TextureFunctions, FilesAreOpenedByGamePath) {
    CTempFolder folder;
    folder.Write("Data/Tex/Wall.BMP", Bmp4x2());
    platform::SetProgramFolder(folder.Path());
    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3DXGetImageInfoFromFileA("Data\\tex\\wall.bmp", &info), D3D_OK);
    EXPECT_EQ(info.Width, 4u);
    EXPECT_EQ(D3DXCreateTextureFromFileExA(device, "Data\\Tex\\Wall.BMP", 0, 0, 1, 0, D3DFMT_A8R8G8B8,
                                           D3DPOOL_MANAGED, 0, 0, 0, nullptr, nullptr, &texture),
              D3D_OK);
    EXPECT_NE(D3DXGetImageInfoFromFileA("Data\\Tex\\Missing.bmp", &info), D3D_OK);
    EXPECT_NE(D3DXGetImageInfoFromFileA("..\\Wall.BMP", &info), D3D_OK);
}

TEST_F(TextureFunctions, NormalMapOfFlatAndSlopedHeights) {
    ASSERT_EQ(D3DXCreateTexture(device, 4, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture), D3D_OK);
    // Not the fixture's texture, so the test releases it, after copying the pixels out for the
    // checks.
    Texture* normals = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 4, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &normals), D3D_OK);
    // Red heights 0, 0, 255, 255: the slope rises to the right around x = 1 and 2.
    const uint32_t heights[4] = {0xFF000000, 0xFF000000, 0xFFFF0000, 0xFFFF0000};
    std::memcpy(texture->GetLevel(0)->GetBits(), heights, sizeof(heights));
    // A component n is stored as (n * 0.5 + 0.5) * 255: -0.707 gives 37, 0x25; 0 gives 0x80; 0.707
    // gives 218, 0xDA. The map is one row high, so there is no slope in y and green stays 0x80.
    ASSERT_EQ(D3DXComputeNormalMap(normals, texture, nullptr, 0, D3DX_CHANNEL_RED, 1.0f), D3D_OK);
    uint32_t out[4];
    std::memcpy(out, normals->GetLevel(0)->GetBits(), sizeof(out));
    normals->Release();
    // x = 1: h(0) - h(2) = -1 -> n = (-0.707, 0, 0.707).
    EXPECT_EQ(out[1], 0xFF2580DAu);
    // x = 0 wraps: h(3) - h(1) = +1 -> normal leans the other way.
    EXPECT_EQ(out[0], 0xFFDA80DAu);
}

// A row of two pixels is 6 bytes, padded to 8, so the file has 54 + 16 = 70 bytes. The single
// bytes checked are the low bytes of the file size, the pixel data offset, the info header size
// and the bits per pixel.
TEST(BmpWriter, HeaderRowsAndFailure) {
    const uint8_t bgr[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 2 x 2, top row first
    std::string file = EncodeBmp24(2, 2, bgr);
    ASSERT_EQ(file.size(), 54u + 2 * 8);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(uint8_t(file[2]), 70);
    EXPECT_EQ(uint8_t(file[10]), 54);
    EXPECT_EQ(uint8_t(file[14]), 40);
    EXPECT_EQ(uint8_t(file[28]), 24);
    EXPECT_EQ(file.substr(54, 8), std::string("\x07\x08\x09\x0A\x0B\x0C\x00\x00", 8)) << "bottom row first, padded";
    EXPECT_EQ(file.substr(62, 6), std::string("\x01\x02\x03\x04\x05\x06", 6));

    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    EXPECT_TRUE(SaveBmp24("shot.bmp", 2, 2, bgr));
    EXPECT_EQ(CTempFolder::Read(folder.Path() / "shot.bmp"), file);
    // The writer does not create missing folders, and it refuses a path that climbs with `..`.
    EXPECT_FALSE(SaveBmp24("NoFolder\\shot.bmp", 2, 2, bgr));
    EXPECT_FALSE(SaveBmp24("..\\shot.bmp", 2, 2, bgr));
    // This test does not use the fixture, so it has to reset the program folder itself.
    platform::SetProgramFolder({});
}

}  // namespace
