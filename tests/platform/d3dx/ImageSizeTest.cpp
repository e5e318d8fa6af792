// Images are bounded by the memory their pixels take, not by the length of a side, and image
// files by what the largest such image can fill.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "platform/d3dx/Dxt.h"
#include "platform/d3dx/TextureFunctions.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/RecordingBackend.h"
#include "platform/gfx/Texture.h"
#include "tests/platform/d3dx/ImageFiles.h"
#include "tests/platform/d3dx/LargeImages.h"
#include "tests/platform/d3dx/RecordingDevice.h"
#include "tests/support/TempFolder.h"

using namespace d3dx;
using namespace gfx;
using namespace imagefiles;

namespace {

// A device on the recording backend whose textures may be 16384 texels a side.
class ImageSize : public ::testing::Test {
protected:
    virtual uint32_t LargestTexture() const { return 16384; }
    void SetUp() override {
        AdapterConfig adapter = StandardAdapterConfig(1024, 768);
        adapter.caps.MaxTextureWidth = adapter.caps.MaxTextureHeight = LargestTexture();
        adapter.textureMemory = 1ull << 30;
        device = CreateRecordingDevice(adapter, &record, &d3d);
        ASSERT_NE(device, nullptr);
        platform::SetProgramFolder(folder.Path());
    }
    void TearDown() override {
        if (device) device->Release();
        if (d3d) d3d->Release();
        SetAdapterOverride(std::nullopt);
        SetBackendOverride(nullptr);
        platform::SetProgramFolder({});
    }
    // The file of the image's first bytes, filled with zero bytes up to `size`.
    void WriteFile(const char* name, const std::string& start, uintmax_t size) {
        std::filesystem::resize_file(folder.Write(name, start), size);
    }
    // Loads a game file as a one-level texture; its size, or 0 x 0 when it is refused. `corner`
    // gets the texture's last texel (of its last block, in a DXT texture).
    std::pair<uint32_t, uint32_t> Load(const char* name, uint32_t* corner = nullptr) {
        Texture* texture = nullptr;
        if (FAILED(D3DXCreateTextureFromFileExA(device, name, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                &texture)))
            return {0, 0};
        const std::pair<uint32_t, uint32_t> size{texture->GetWidth(), texture->GetHeight()};
        D3DLOCKED_RECT locked;
        const D3DFORMAT format = texture->GetFormat();
        if (corner && SUCCEEDED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
            const auto* bits = static_cast<const uint8_t*>(locked.pBits);
            if (IsDxtFormat(format)) {
                uint32_t block[16];
                DecodeDxtBlock(format,
                               bits + size_t((size.second - 1) / 4) * locked.Pitch +
                                   size_t((size.first - 1) / 4) * DxtBlockBytes(format),
                               block);
                *corner = block[15];
            } else {
                *corner = reinterpret_cast<const uint32_t*>(bits + size_t(size.second - 1) * locked.Pitch)[size.first - 1];
            }
            texture->UnlockRect(0);
        }
        texture->Release();
        return size;
    }

    CTempFolder folder;
    RecordingBackend::Record record;
    Direct3D* d3d = nullptr;
    Device* device = nullptr;
};

// The 18-byte header of an uncompressed 32-bit top-down TGA.
std::string TgaHeader(uint16_t width, uint16_t height) {
    std::string header(18, '\0');
    header[2] = 2;
    header[12] = char(width & 0xFF), header[13] = char(width >> 8);
    header[14] = char(height & 0xFF), header[15] = char(height >> 8);
    header[16] = 32, header[17] = 0x28;
    return header;
}

// Writes a PNG of `height` rows, each `row` after its filter byte 0, in stored deflate blocks
// of one IDAT chunk each: what an encoder writes for an image that does not compress.
void WriteStoredPng(const std::filesystem::path& path, uint32_t width, uint32_t height, uint8_t depth, uint8_t type,
                    const std::string& row) {
    std::ofstream out(path, std::ios::binary);
    auto chunk = [&out](const std::string& kind, const std::string& body) {
        std::string crcBytes = kind + body;
        out << BigEndian32(uint32_t(body.size())) << crcBytes
            << BigEndian32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(crcBytes.data()), uInt(crcBytes.size()))));
    };
    std::string header = BigEndian32(width) + BigEndian32(height);
    header += char(depth);
    header += char(type);
    header += std::string(3, '\0');
    out << "\x89PNG\r\n\x1a\n";
    chunk("IHDR", header);
    const std::string line = '\0' + row;
    const uint64_t total = uint64_t(height) * line.size();
    uLong adler = adler32(0, nullptr, 0);
    std::string block = "\x78\x01";
    for (uint64_t pos = 0; pos < total;) {
        const size_t n = size_t(std::min<uint64_t>(total - pos, 65535));
        const bool last = pos + n == total;
        block += {char(last ? 1 : 0), char(n & 0xFF), char(n >> 8), char(~n & 0xFF), char((~n >> 8) & 0xFF)};
        for (size_t taken = 0; taken < n;) {
            const size_t at = size_t((pos + taken) % line.size());
            const size_t k = std::min(n - taken, line.size() - at);
            block.append(line, at, k);
            taken += k;
        }
        adler = adler32(adler, reinterpret_cast<const Bytef*>(block.data() + block.size() - n), uInt(n));
        pos += n;
        if (last) block += BigEndian32(uint32_t(adler));
        chunk("IDAT", block);
        block.clear();
    }
    chunk("IEND", "");
}

std::string GreenPng(uint32_t width, uint32_t height) {
    std::vector<std::string> rows(height);
    for (std::string& row : rows)
        for (uint32_t x = 0; x < width; ++x) row += std::string("\x00\xFF\x00\xFF", 4);
    return MakePng({width, height, 8, 6, rows});
}

TEST_F(ImageSize, LongSidesLoadWithinThePixelLimit) {
    folder.Write("wide.png", GreenPng(8193, 4));
    folder.Write("tall.png", GreenPng(4, 8193));
    WriteFile("square.tga", TgaHeader(8192, 8192), 18 + (uintmax_t(8192) * 8192 * 4));
    WriteFile("over.tga", TgaHeader(8193, 8192), 18 + (uintmax_t(8193) * 8192 * 4));
    // The same with the longest image id before the pixels, and a version 2 extension area and
    // footer after them.
    std::string start = TgaHeader(8192, 8192) + std::string(255, 'i');
    start[0] = char(255);
    const uintmax_t pixelsEnd = start.size() + uintmax_t(8192) * 8192 * 4;
    WriteFile("whole.tga", start, pixelsEnd);
    {
        std::string trailer(495, '\0');
        trailer[0] = char(495 & 0xFF), trailer[1] = char(495 >> 8);
        const uint32_t area = uint32_t(pixelsEnd);
        trailer += std::string{char(area & 0xFF), char(area >> 8 & 0xFF), char(area >> 16 & 0xFF), char(area >> 24)};
        trailer += std::string(4, '\0') + "TRUEVISION-XFILE." + std::string(1, '\0');
        std::ofstream(folder.Path() / "whole.tga", std::ios::binary | std::ios::app) << trailer;
    }
    struct Case {
        const char* name;
        std::pair<uint32_t, uint32_t> size;
    } cases[] = {
        {"wide.png", {8193, 4}},
        {"tall.png", {4, 8193}},
        {"square.tga", {8192, 8192}},  // 268,435,474 bytes, the pixel limit exactly
        {"whole.tga", {8192, 8192}},   // 268,436,250 bytes
        {"over.tga", {0, 0}},          // a column past the pixel limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.name), c.size);
        D3DXIMAGE_INFO info;
        EXPECT_EQ(D3DXGetImageInfoFromFileA(c.name, &info) == D3D_OK, c.size.first != 0);
    }
    EXPECT_EQ(std::filesystem::file_size(folder.Path() / "square.tga"), 268435474u);
    EXPECT_EQ(std::filesystem::file_size(folder.Path() / "whole.tga"), 268436250u);
}

// DDS files of the largest images with their whole mip chains are read: 8192 x 8192 in 32-bit
// and in eight-byte A16B16G16R16 pixels. A one-pixel column of eight-byte pixels has a chain as
// long as its top level, the longest file of all: the limit holds it (a gigabyte, not read here).
// A file past the limit is refused before it is read.
TEST_F(ImageSize, FilesUpToTheLargestImageWithItsMipsAreRead) {
    struct Case {
        const char* name;
        uint32_t width, height, pixelBytes, fourCC;
        bool read;
    } cases[] = {
        {"mips.dds", 8192, 8192, 4, 0, true},
        {"wide.dds", 8192, 8192, 8, D3DFMT_A16B16G16R16, true},                          // 715,828,008 bytes
        {"column.dds", 1, uint32_t(kMaxImagePixels), 8, D3DFMT_A16B16G16R16, false},  // 1,073,741,944
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DdsSpec dds;
        dds.width = c.width, dds.height = c.height, dds.fourCC = c.fourCC;
        uintmax_t chain = 0;
        for (uint32_t w = c.width, h = c.height;; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
            chain += uintmax_t(w) * h * c.pixelBytes;
            ++dds.mipCount;
            if (w == 1 && h == 1) break;
        }
        const std::string header = MakeDds(dds);
        EXPECT_GE(kMaxImageFileBytes, header.size() + chain);
        if (!c.read) continue;
        WriteFile(c.name, header, header.size() + chain);
        D3DXIMAGE_INFO info;
        ASSERT_EQ(D3DXGetImageInfoFromFileA(c.name, &info), D3D_OK);
        EXPECT_EQ(std::make_pair(info.Width, info.Height), std::make_pair(c.width, c.height));
        EXPECT_EQ(info.MipLevels, dds.mipCount);
        std::filesystem::remove(folder.Path() / c.name);
    }
    DdsSpec dds;
    dds.width = dds.height = 8192;
    const std::string header = MakeDds(dds);
    WriteFile("long.dds", header, kMaxImageFileBytes + 1);
    D3DXIMAGE_INFO info;
    EXPECT_NE(D3DXGetImageInfoFromFileA("long.dds", &info), D3D_OK);
}

// 16-bit PNGs that do not compress take more bytes than any 32-bit image with its mips; at the
// pixel limit they are read and loaded like any image. One pixel a row adds a filter byte to
// each, and a thin 32-bit DDS with its mips takes twice its top level.
TEST_F(ImageSize, SixteenBitPngsAndThinMipChainsAtThePixelLimitAreRead) {
    const std::string green16 = std::string("\x00\x00\xFF\xFF\x00\x00", 6);
    const std::string greenAlpha16 = green16 + "\xFF\xFF";
    std::string rgbRow, rgbaRow;
    for (int x = 0; x < 8192; ++x) rgbRow += green16, rgbaRow += greenAlpha16;
    WriteStoredPng(folder.Path() / "rgb16.png", 8192, 8192, 16, 2, rgbRow);
    WriteStoredPng(folder.Path() / "rgba16.png", 8192, 8192, 16, 6, rgbaRow);
    WriteStoredPng(folder.Path() / "column16.png", 1, uint32_t(kMaxImagePixels), 16, 6, greenAlpha16);
    DdsSpec dds;
    dds.width = 1;
    dds.height = uint32_t(kMaxImagePixels);
    dds.mipCount = 25;
    const std::string header = MakeDds(dds);
    WriteFile("column.dds", header, header.size() + (2 * kMaxImagePixels - 1) * 4);
    struct Case {
        const char* name;
        uintmax_t bytesAbove;  // the file is longer than this
        bool load;             // loaded whole as well
    } cases[] = {
        {"rgb16.png", 8192 * (1 + 8192 * 6), true},   // 402,661,376 bytes of rows
        {"rgba16.png", 8192 * (1 + 8192 * 8), true},  // 536,879,104
        {"column16.png", 9 * kMaxImagePixels, false}, // 150,994,944
        {"column.dds", 8 * kMaxImagePixels - 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_GT(std::filesystem::file_size(folder.Path() / c.name), c.bytesAbove);
        D3DXIMAGE_INFO info;
        ASSERT_EQ(D3DXGetImageInfoFromFileA(c.name, &info), D3D_OK);
        EXPECT_EQ(uint64_t(info.Width) * info.Height, kMaxImagePixels);
        if (!c.load) continue;
        uint32_t corner = 0;
        EXPECT_EQ(Load(c.name, &corner), std::make_pair(8192u, 8192u));
        EXPECT_EQ(corner, 0xFF00FF00u) << std::hex << corner;
    }
}

// A device whose textures stop at 8192 texels a side.
class ImageSizeOnSmallerDevice : public ImageSize {
protected:
    uint32_t LargestTexture() const override { return 8192; }
};

// An image the device takes is loaded at its own size; one a texel past the device's largest
// texture is stretched down to it, with its pixels.
TEST_F(ImageSizeOnSmallerDevice, ImagesLargerThanTheDeviceTakesAreStretchedToIt) {
    folder.Write("edge.png", GreenPng(8192, 4));
    folder.Write("wide.png", GreenPng(8193, 4));
    folder.Write("tall.png", GreenPng(4, 8193));
    struct Case {
        const char* name;
        std::pair<uint32_t, uint32_t> size;
    } cases[] = {
        {"edge.png", {8192, 4}},
        {"wide.png", {8192, 4}},
        {"tall.png", {4, 8192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t corner = 0;
        EXPECT_EQ(Load(c.name, &corner), c.size);
        EXPECT_EQ(corner, 0xFF00FF00u) << std::hex << corner;
    }
}

// A device whose textures stop at 4096 texels a side, as most do.
class ImageSizeOnOrdinaryDevice : public ImageSize {
protected:
    uint32_t LargestTexture() const override { return 4096; }
};

// Images up to 8192 x 8192 in every format load, stretched to the device with their colour;
// a column more is past the pixel limit.
TEST_F(ImageSizeOnOrdinaryDevice, ImagesUpTo8192SquareLoadStretchedInEveryFormat) {
    using namespace largeimages;
    struct Case {
        const char* name;
        std::string file;
        std::pair<uint32_t, uint32_t> image, texture;  // texture 0 x 0: refused
        uint32_t colour;
    } cases[] = {
        {"2049.png", FlatPng(8192, 2049, 0xFF20A040), {8192, 2049}, {4096, 2049}, 0xFF20A040},
        {"half.png", FlatPng(8192, 4096, 0x8020A040), {8192, 4096}, {4096, 4096}, 0x8020A040},
        {"whole.png", FlatPng(8192, 8192, 0xFF20A040), {8192, 8192}, {4096, 4096}, 0xFF20A040},
        {"half.jpg", FlatJpeg(8192, 4096, 0x808080), {8192, 4096}, {4096, 4096}, 0xFF808080},
        {"whole.jpg", FlatJpeg(8192, 8192, 0x808080), {8192, 8192}, {4096, 4096}, 0xFF808080},
        {"half.tga", FlatTga(8192, 4096, 0xFF3366CC), {8192, 4096}, {4096, 4096}, 0xFF3366CC},
        {"whole.tga", FlatTga(8192, 8192, 0xFF3366CC), {8192, 8192}, {4096, 4096}, 0xFF3366CC},
        {"half.dds", FlatDxt1Dds(8192, 4096, 0xF800), {8192, 4096}, {4096, 4096}, 0xFFFF0000},
        {"whole.dds", FlatDxt1Dds(8192, 8192, 0xF800), {8192, 8192}, {4096, 4096}, 0xFFFF0000},
        {"over.png", FlatPng(8193, 8192, 0xFF20A040), {0, 0}, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write(c.name, c.file);
        D3DXIMAGE_INFO info;
        const bool read = D3DXGetImageInfoFromFileA(c.name, &info) == D3D_OK;
        EXPECT_EQ(read ? std::make_pair(info.Width, info.Height) : std::make_pair(0u, 0u), c.image);
        uint32_t corner = 0;
        EXPECT_EQ(Load(c.name, &corner), c.texture);
        EXPECT_EQ(corner, c.colour) << std::hex << corner;
        std::filesystem::remove(folder.Path() / c.name);
    }
}

}  // namespace
