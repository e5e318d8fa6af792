// The texture manager and textures on the recording device: sharing by name, unique loads,
// pack entries, alpha and compression roles, reciprocal sizes, blanks within video memory,
// Fill in every format, bitmaps written or refused.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/PackFile.h"
#include "engine/core/PackWriter.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/platform/d3dx/ImageFiles.h"
#include "tests/support/TempFolder.h"

using namespace gfx;
using namespace imagefiles;

namespace {

// Reads the texture's first pixel through Lock. Only `bytes` bytes are copied into a zeroed word,
// so on a little-endian machine a 16-bit pixel lands in the low half and compares directly with a
// value such as 0xF888. `bytes` must not exceed 4, the size of the word.
uint32_t Word(CTexture* texture, uint32_t bytes) {
    void* bits = nullptr;
    int32_t pitch = 0;
    EXPECT_TRUE(texture->Lock(&bits, &pitch));
    uint32_t v = 0;
    std::memcpy(&v, bits, bytes);
    texture->Unlock();
    return v;
}

// The program folder is a temporary one for the length of each test, so image names given to the
// manager resolve to files the test wrote itself. Creating the context is left to Start rather
// than SetUp, because a test may first have to change the adapter or choose 16-bit textures.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetProgramFolder(folder.Path()); }
    void TearDown() override { platform::SetProgramFolder({}); }
    // Must run before `manager` is used, which is null until then. A failed Initialize returns
    // from Start only, not from the calling test. Passing 0 asks for 16-bit textures.
    void Start(uint32_t texture32 = 1) {
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = 0;
        desc.texture32 = texture32;
        ASSERT_TRUE(f.Initialize(desc));
        manager = f.context->GetTextureMgr();
    }
    // A 24-bit image with every pixel the same colour; tests that use it look at names, sizes and
    // formats, not at the picture.
    static std::string Bmp(int32_t width, int32_t height, uint32_t rgb = 0x336699) {
        return MakeBmp({width, height, 24, std::vector<uint32_t>(size_t(width) * height, rgb)});
    }

    CTempFolder folder;
    ContextFixture f;
    TextureMgr* manager = nullptr;
};

TEST_F(TextureTest, SharedByExactNameUnlessUnique) {
    Start();
    folder.Write("a.bmp", Bmp(2, 2));
    // On a file system that ignores case this overwrites a.bmp with identical bytes, so both names
    // can be loaded either way.
    folder.Write("A.bmp", Bmp(2, 2));
    CTexture* first = manager->CreateTexture("a.bmp", false, false);
    ASSERT_NE(first, nullptr);
    CTexture* again = manager->CreateTexture("a.bmp", false, false);
    EXPECT_EQ(again, first);
    // One reference for each of the two calls: the manager's list adds none of its own, and each
    // caller owes one Release.
    EXPECT_EQ(first->GetRefCount(), 2);
    CTexture* own = manager->CreateTexture("a.bmp", false, true);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, first);
    CTexture* upper = manager->CreateTexture("A.bmp", false, false);
    EXPECT_NE(upper, first) << "names differing in case are different textures";
    // A later shared request never returns the unique texture, even with the first gone.
    first->Release();
    first->Release();
    CTexture* third = manager->CreateTexture("a.bmp", false, false);
    EXPECT_NE(third, own);
    // The entries are own, upper and third; the first texture left the list when its second
    // reference went.
    EXPECT_EQ(manager->GetTextures().GetCount(), 3);
    for (CTexture* t : {own, upper, third}) t->Release();
    EXPECT_EQ(manager->GetTextures().GetCount(), 0);
}

TEST_F(TextureTest, MissingOrDamagedFilesGiveNull) {
    Start();
    std::string damaged = Bmp(4, 4);
    // A row of four 24-bit pixels takes 12 bytes and needs no padding, so cutting three bytes
    // removes exactly the last pixel while the header still promises it.
    damaged.resize(damaged.size() - 3);
    folder.Write("bad.bmp", damaged);
    folder.Write("junk.tga", "not an image at all");
    for (const char* name : {"missing.bmp", "bad.bmp", "junk.tga", "..\\escape.bmp"})
        EXPECT_EQ(manager->CreateTexture(name, false, false), nullptr) << name;
    // A failed load must not leave a half-made entry that a later request for the same name would
    // be given.
    EXPECT_EQ(manager->GetTextures().GetCount(), 0);
    EXPECT_TRUE(f.Logged("CreateTexture(missing.bmp) エラー"));
}

TEST_F(TextureTest, PackEntriesAreNamedAfterThePackAndShared) {
    Start();
    CPackWriter writer;
    ASSERT_TRUE(writer.AddEntry("Title.bmp", Bmp(8, 4)));
    std::filesystem::create_directories(folder.Path() / "Data");
    ASSERT_TRUE(writer.Write(folder.Path() / "Data" / "Sprite.dat"));
    CPackFile pack;
    ASSERT_TRUE(pack.Open(".\\Data\\Sprite.dat"));
    CTexture* texture = manager->CreateTexture(&pack, "Title.bmp", false, false);
    ASSERT_NE(texture, nullptr);
    // The shared name is the pack's path without its extension, then the entry's name, so entries
    // of the same name in different packs stay apart.
    EXPECT_STREQ(texture->GetName(), ".\\Data\\Sprite\\Title.bmp");
    EXPECT_EQ(texture->GetImageWidth(), 8);
    EXPECT_EQ(manager->CreateTexture(&pack, "Title.bmp", false, false), texture);
    EXPECT_EQ(manager->CreateTexture(&pack, "Missing.bmp", false, false), nullptr);
    // Two releases for the two successful requests; the missing entry gave no reference.
    texture->Release();
    texture->Release();
}

TEST_F(TextureTest, FormatRolesFollowTheImage) {
    Start();
    folder.Write("plain.bmp", Bmp(4, 4));
    folder.Write("alpha.tga", MakeTga({2, 4, 4, 32, 0x08, std::vector<uint32_t>(16, 0x80FFFFFF)}));
    DdsSpec dxt1;
    // A 4 x 4 image is a single compressed block: 8 bytes in DXT1, 16 in DXT5.
    dxt1.width = dxt1.height = 4, dxt1.fourCC = FourCC("DXT1"), dxt1.data = std::string(8, '\0');
    DdsSpec dxt5 = dxt1;
    dxt5.fourCC = FourCC("DXT5"), dxt5.data = std::string(16, '\0');
    folder.Write("c1.dds", MakeDds(dxt1));
    folder.Write("c5.dds", MakeDds(dxt5));
    struct Case {
        const char* name;
        bool alpha, compressed;
    } cases[] = {{"plain.bmp", false, false}, {"alpha.tga", true, false}, {"c1.dds", false, true}, {"c5.dds", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTexture* t = manager->CreateTexture(c.name, true, false);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->HasAlpha(), c.alpha);
        EXPECT_EQ(t->IsCompressed(), c.compressed);
        // The expected format is asked of the context, not written out, so the test checks which
        // role was chosen and not which format the device offers for it.
        uint32_t want = c.alpha ? f.context->GetAlphaTextureFormat(c.compressed)
                                : f.context->GetNormalTextureFormat(c.compressed);
        EXPECT_EQ(t->GetFormat(), want);
        EXPECT_EQ(t->GetD3DTexture()->GetFormat(), want);
        t->Release();
    }
}

TEST_F(TextureTest, ReciprocalsComeFromTheImageSize) {
    Start();
    folder.Write("wide.bmp", Bmp(100, 50));
    CTexture* t = manager->CreateTexture("wide.bmp", false, false);
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->GetInvWidth(), 0.01f);
    EXPECT_FLOAT_EQ(t->GetInvHeight(), 0.02f);
    // The levels are 100, 50, 25, 12, 6, 3 and 1 wide, each half rounded down. A texture rounded
    // up to 128 would have 8.
    EXPECT_EQ(t->GetD3DTexture()->GetLevelCount(), 7u);  // 100x50 down to 1x1
    t->Release();
}

// An image wider than the device's largest texture loads stretched to it; callers still
// address it in image pixels.
TEST_F(TextureTest, ImagesWiderThanTheDeviceTakesAreStretched) {
    Start();
    // Taken from the adapter's limits, so the two cases stay exactly at the limit and one pixel
    // past it.
    const uint32_t largest = f.adapter.caps.MaxTextureWidth;
    struct Case {
        const char* name;
        uint32_t width, textureWidth;
    } cases[] = {{"edge.bmp", largest, largest}, {"wide.bmp", largest + 1, largest}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write(c.name, Bmp(int32_t(c.width), 4));
        CTexture* t = manager->CreateTexture(c.name, false, false);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetImageWidth(), int32_t(c.width));
        // With the image's width as divisor, a pixel column from 0 to the width still maps to 0 to
        // 1 across the narrower texture.
        EXPECT_FLOAT_EQ(t->GetInvWidth(), 1.0f / float(c.width));
        EXPECT_EQ(t->GetD3DTexture()->GetWidth(), c.textureWidth);
        t->Release();
    }
}

TEST_F(TextureTest, BlankTexturesHalveUntilTheyFitVideoMemory) {
    // Set before Start, so the context is created on an adapter with 8 MB. At 4 bytes a pixel,
    // 2048 x 2048 needs 16 MB; halving both sides once gives 4 MB, which fits.
    f.adapter.textureMemory = 8ull << 20;
    Start();
    auto* t = new CTexture(f.context.get());
    ASSERT_TRUE(t->CreateBlank("blank", 2048, 2048, true, false, false));
    EXPECT_EQ(t->GetWidth(), 1024);
    EXPECT_EQ(t->GetHeight(), 1024);
    // The requested size is kept beside the reduced one, and the reciprocals follow it.
    EXPECT_EQ(t->GetImageWidth(), 2048);
    EXPECT_FLOAT_EQ(t->GetInvWidth(), 1.0f / 2048);
    EXPECT_NE(t->GetBackup(), nullptr);
    t->Release();
}

TEST(TextureFill, WritesTheColourInEveryFormat) {
    // Grey copies its level into alpha only in the 32-bit formats; in 16 bits any colour but black
    // is opaque. For 0x808080 in A1R5G5B5, each channel is 0x80 >> 3 = 16, and 1 10000 10000 10000
    // in binary is 0xC210.
    struct Case {
        uint32_t texture32;
        bool alpha;
        uint32_t colour, expected, bytes;
    } cases[] = {
        {1, true, 0x00000000, 0x00000000, 4},  // black clears to transparent
        {1, true, 0x00FF0000, 0xFFFF0000, 4},
        {1, true, 0x00808080, 0x80808080, 4},  // grey: every byte the level
        {1, false, 0x00404040, 0x40404040, 4},
        {1, true, 0x00808081, 0xFF808081, 4},  // nearly grey: opaque
        {1, true, 0x00FFFFFF, 0xFFFFFFFF, 4},
        {0, true, 0x00808080, 0xF888, 2},      // A4R4G4B4
        {0, true, 0x0000FF00, 0xF0F0, 2},
        {0, false, 0x00808080, 0xC210, 2},     // A1R5G5B5
        {0, false, 0x00000000, 0x0000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << " in " << c.bytes * 8 << " bits");
        // The texture depth is fixed when the context is initialized, so each case builds its own;
        // the texture is released before that context goes.
        ContextFixture g;
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = 0;
        desc.texture32 = c.texture32;
        ASSERT_TRUE(g.Initialize(desc));
        auto* t = new CTexture(g.context.get());
        ASSERT_TRUE(t->CreateBlank("fill", 4, 2, c.alpha, false, false));
        t->Fill(c.colour);
        EXPECT_EQ(Word(t, c.bytes), c.expected);
        // The device texture got the backup's pixels.
        uint32_t device = 0;
        std::memcpy(&device, t->GetD3DTexture()->GetLevel(0)->GetBits(), c.bytes);
        EXPECT_EQ(device, c.expected);
        t->Release();
    }
}

TEST_F(TextureTest, SaveBitmapWritesBottomRowFirstAndReportsFailure) {
    Start();
    auto* t = new CTexture(f.context.get());
    ASSERT_TRUE(t->CreateBlankARGB("shot", 64, 64, false));
    void* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(t->Lock(&bits, &pitch));
    // The pitch is in bytes and the pointer steps by 4, hence the division. Only row 63 is
    // coloured, which lets the file show the order of its rows.
    for (int x = 0; x < 64; ++x) static_cast<uint32_t*>(bits)[63 * (pitch / 4) + x] = 0xFF112233;  // bottom row
    t->Unlock();
    ASSERT_TRUE(t->SaveBitmap("shot.bmp"));
    std::string file = CTempFolder::Read(folder.Path() / "shot.bmp");
    // 54 bytes of headers, then 64 rows of 192 bytes; 192 is a multiple of 4, so the rows have no
    // padding.
    ASSERT_EQ(file.size(), 54u + 64 * 64 * 3);
    // Pixels are stored blue, green, red, and alpha is dropped: 0xFF112233 becomes 33 22 11.
    EXPECT_EQ(file.substr(54, 3), std::string("\x33\x22\x11", 3));
    EXPECT_EQ(file.substr(54 + 64 * 3, 3), std::string(3, '\0'));
    EXPECT_FALSE(t->SaveBitmap("NoSuchFolder\\shot.bmp"));
    t->Release();
    auto* empty = new CTexture(f.context.get());
    // A texture for which nothing was created has no pixels to write, and the call reports that
    // instead of leaving an empty picture.
    EXPECT_FALSE(empty->SaveBitmap("empty.bmp"));
    empty->Release();
}

TEST_F(TextureTest, LockedTexelsReachTheDeviceTexture) {
    Start();
    folder.Write("lock.bmp", Bmp(2, 2, 0));
    CTexture* t = manager->CreateTexture("lock.bmp", false, false);
    ASSERT_NE(t, nullptr);
    // Cleared by hand, so that a flag left over from loading cannot satisfy the check below; only
    // the Lock and Unlock pair can set it again.
    t->GetD3DTexture()->dirty = false;
    void* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_TRUE(t->Lock(&bits, &pitch));
    static_cast<uint32_t*>(bits)[0] = 0xFFABCDEF;
    t->Unlock();
    EXPECT_TRUE(t->GetD3DTexture()->dirty) << "the next use uploads level 0 again";
    t->Release();
}

}  // namespace
