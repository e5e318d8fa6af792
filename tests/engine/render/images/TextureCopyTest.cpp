// Texture copies and maps on the recording device: rectangles from off-screen surfaces
// clipped to the texture, surfaces scaled into the backup, blanks restored from their
// backup, bump maps from height images, copies from the back buffer seen by Lock, SaveBitmap
// and Restore.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/MathTable.h"
#include "engine/render/Surface.h"
#include "engine/render/SurfaceMgr.h"
#include "engine/render/Texture.h"
#include "platform/gfx/FormatInfo.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/platform/d3dx/ImageFiles.h"
#include "tests/support/TempFolder.h"

using namespace gfx;

namespace {

class TextureCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.adapter.textureFormats.insert(D3DFMT_V8U8);
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = 0;
        ASSERT_TRUE(f.Initialize(desc));
        texture = new CTexture(f.context.get());
        ASSERT_TRUE(texture->CreateBlankARGB("target", 8, 8, false));
        texture->Fill(0);
    }
    void TearDown() override { texture->Release(); }
    uint32_t Backup(int32_t x, int32_t y) const {
        const Surface* level = texture->GetBackup()->GetLevel(0);
        uint32_t v;
        std::memcpy(&v, level->GetBits() + size_t(y) * level->GetPitch() + size_t(x) * 4, 4);
        return v;
    }
    // A 4 x 4 A8R8G8B8 surface whose pixel (x, y) is 0xFF0000yx.
    Surface* NumberedSurface() {
        Surface* s = nullptr;
        EXPECT_EQ(f.context->GetDevice()->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &s), D3D_OK);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                uint32_t v = 0xFF000000 | y << 4 | x;
                std::memcpy(s->GetBits() + y * s->GetPitch() + x * 4, &v, 4);
            }
        return s;
    }

    ContextFixture f;
    CTexture* texture = nullptr;
};

TEST_F(TextureCopyTest, OffscreenRectanglesAreClippedToTheTexture) {
    CSurface* surface = f.context->GetSurfaceMgr()->CreateSurface(4, 4, D3DPOOL_SYSTEMMEM, 0, false);
    ASSERT_TRUE(surface->IsCreated());
    Surface* numbered = NumberedSurface();
    f.context->GetDevice()->UpdateSurface(numbered, nullptr, surface->GetD3DSurface(), nullptr);
    numbered->Release();
    // Hanging over the right edge by two: only columns 0 and 1 arrive.
    texture->CopyFromOffscreenSurface(6, 1, 0, 0, 4, 2, surface);
    EXPECT_EQ(Backup(6, 1), 0xFF000000u);
    EXPECT_EQ(Backup(7, 2), 0xFF000011u);
    // Above the top: the rectangle's top moves down.
    texture->CopyFromOffscreenSurface(0, -2, 0, 0, 2, 4, surface);
    EXPECT_EQ(Backup(0, 0), 0xFF000020u);
    EXPECT_EQ(Backup(1, 1), 0xFF000031u);
    EXPECT_EQ(Backup(0, 2), 0u);
    // Wholly outside: nothing happens.
    texture->CopyFromOffscreenSurface(20, 20, 0, 0, 4, 4, surface);
    surface->Release();
}

TEST_F(TextureCopyTest, SurfacesAreCopiedOrScaledIntoTheBackup) {
    EXPECT_STREQ(texture->CopyFromSurface(nullptr), "サーフェイスが不正です");
    Surface* numbered = NumberedSurface();
    auto* small = new CTexture(f.context.get());
    ASSERT_TRUE(small->CreateBlankARGB("small", 4, 4, false));
    EXPECT_EQ(small->CopyFromSurface(numbered), nullptr);
    uint32_t v;
    std::memcpy(&v, small->GetD3DTexture()->GetLevel(0)->GetBits() + 2 * 16 + 3 * 4, 4);
    EXPECT_EQ(v, 0xFF000023u) << "copied and sent to the device texture";
    small->Release();
    numbered->Release();
    auto* loaded = new CTexture(f.context.get());
    EXPECT_STREQ(loaded->CopyFromSurface(nullptr), "テクスチャが不正です");
    loaded->Release();
}

// The surface is taken to be in the texture's layout: one of another format whose pixels are
// as wide is copied word for word (only where it lies inside the texture) and the copy reports
// no error; one with narrower pixels is not read past its rows, and the copy reports the
// device's refusal.
TEST_F(TextureCopyTest, SurfacesOfAnotherFormatAreCopiedWhenTheirPixelsAreAsWide) {
    constexpr uint32_t kUntouched = 0xFF123456u;
    struct Case {
        const char* name;
        D3DFORMAT format;  // of the 4 x 4 surface whose pixel (x, y) is yx
        int32_t side;      // of the A8R8G8B8 texture
        uint32_t at11, at33;
        bool reported;
    } cases[] = {
        {"A8R8G8B8 surface, larger texture", D3DFMT_A8R8G8B8, 8, 0x11u, 0x33u, false},
        {"X8R8G8B8 surface", D3DFMT_X8R8G8B8, 4, 0x11u, 0x33u, false},
        {"X8R8G8B8 surface, larger texture", D3DFMT_X8R8G8B8, 8, 0x11u, 0x33u, false},
        {"X8R8G8B8 surface, smaller texture", D3DFMT_X8R8G8B8, 2, 0x11u, 0, false},
        {"R5G6B5 surface", D3DFMT_R5G6B5, 4, kUntouched, kUntouched, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface* surface = nullptr;
        ASSERT_EQ(f.context->GetDevice()->CreateOffscreenPlainSurface(4, 4, c.format, D3DPOOL_SYSTEMMEM, &surface),
                  D3D_OK);
        const uint32_t bytes = c.format == D3DFMT_R5G6B5 ? 2 : 4;
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                const uint32_t v = y << 4 | x;
                std::memcpy(surface->GetBits() + y * surface->GetPitch() + x * bytes, &v, bytes);
            }
        auto* target = new CTexture(f.context.get());
        ASSERT_TRUE(target->CreateBlankARGB("target", c.side, c.side, false));
        target->Fill(0x00123456);
        EXPECT_EQ(target->CopyFromSurface(surface) != nullptr, c.reported);
        const Surface* level = target->GetD3DTexture()->GetLevel(0);
        auto texel = [level](int x, int y) {
            uint32_t v = 0;
            std::memcpy(&v, level->GetBits() + y * level->GetPitch() + x * 4, 4);
            return v;
        };
        EXPECT_EQ(texel(1, 1), c.at11) << std::hex << texel(1, 1);
        if (c.side > 3) { EXPECT_EQ(texel(3, 3), c.at33) << std::hex << texel(3, 3); }
        if (c.side > 4) { EXPECT_EQ(texel(5, 5), kUntouched) << std::hex << texel(5, 5); }
        target->Release();
        surface->Release();
    }
}

// A wider surface is read in the texture's layout too: a 16-bit texture takes the halves of a
// 32-bit surface's pixels, and the copy reports no error.
TEST(TextureCopyWiderSurface, IsReadInTheTexturesLayout) {
    ContextFixture f;
    VisualContextDesc desc = ContextFixture::GameDesc();
    desc.fullScreen = 0;
    desc.texture32 = 0;
    ASSERT_TRUE(f.Initialize(desc));
    auto* target = new CTexture(f.context.get());
    ASSERT_TRUE(target->CreateBlank("target", 4, 4, false, false, false));
    ASSERT_EQ(GetFormatInfo(D3DFORMAT(target->GetFormat())).bytesPerPixel, 2u);
    Surface* surface = nullptr;
    ASSERT_EQ(f.context->GetDevice()->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface),
              D3D_OK);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const uint32_t v = 0xABCD0000u | y << 4 | x;
            std::memcpy(surface->GetBits() + y * surface->GetPitch() + x * 4, &v, 4);
        }
    EXPECT_EQ(target->CopyFromSurface(surface), nullptr);
    const Surface* level = target->GetD3DTexture()->GetLevel(0);
    auto texel = [level](int x, int y) {
        uint16_t v = 0;
        std::memcpy(&v, level->GetBits() + y * level->GetPitch() + x * 2, 2);
        return v;
    };
    EXPECT_EQ(texel(2, 1), 0x0011u);  // the low half of pixel (1, 1)
    EXPECT_EQ(texel(3, 1), 0xABCDu);  // its high half
    target->Release();
    surface->Release();
}

TEST_F(TextureCopyTest, RestoreRefillsABlankFromItsBackup) {
    texture->Fill(0x00FF0000);
    texture->Restore();
    ASSERT_TRUE(texture->IsCreated());
    EXPECT_NE(texture->GetD3DTexture(), nullptr);
    uint32_t v;
    std::memcpy(&v, texture->GetD3DTexture()->GetLevel(0)->GetBits(), 4);
    EXPECT_EQ(v, 0xFFFF0000u);
}

TEST_F(TextureCopyTest, BumpMapHoldsHeightDifferences) {
    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    // Blue is the height: 0 everywhere but 40 at (1, 0).
    std::vector<uint32_t> heights(16, 0);
    heights[1] = 40;
    folder.Write("height.bmp", imagefiles::MakeBmp({4, 4, 24, heights}));
    auto* bump = new CTexture(f.context.get());
    ASSERT_TRUE(bump->CreateBumpMap("height.bmp", false));
    ASSERT_EQ(bump->GetFormat(), D3DFMT_V8U8);
    const Surface* level = bump->GetD3DTexture()->GetLevel(0);
    auto du = [&](int x, int y) { return int8_t(level->GetBits()[y * level->GetPitch() + x * 2]); };
    auto dv = [&](int x, int y) { return int8_t(level->GetBits()[y * level->GetPitch() + x * 2 + 1]); };
    EXPECT_EQ(du(0, 0), -40) << "left minus right";
    EXPECT_EQ(du(2, 0), 40);
    EXPECT_EQ(dv(1, 3), -40) << "the row below the last is the first";
    EXPECT_EQ(dv(1, 1), 40);
    bump->Release();
    platform::SetProgramFolder({});
}

// A blank in the back-buffer format, black, beside a back buffer cleared to green.
class DeviceWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = 0;
        ASSERT_TRUE(f.Initialize(desc));
        texture = new CTexture(f.context.get());
        ASSERT_TRUE(texture->CreateBlankScreenFormat("copy", 8, 8, false));
        texture->Fill(0);
        f.context->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    }
    void TearDown() override {
        if (texture) texture->Release();
    }
    uint32_t LockedPixel(int32_t x, int32_t y) {
        void* bits = nullptr;
        int32_t pitch = 0;
        EXPECT_TRUE(texture->Lock(&bits, &pitch));
        uint32_t v = 0;
        if (bits) std::memcpy(&v, static_cast<uint8_t*>(bits) + size_t(y) * pitch + size_t(x) * 4, 4);
        texture->Unlock();
        return v & 0xFFFFFF;
    }

    static constexpr uint32_t kGreen = 0xFF00FF00;
    ContextFixture f;
    CTexture* texture = nullptr;
};

// After a copy from the back buffer, Lock, SaveBitmap and a restore from the backup see the
// copy; a later Fill still wins.
TEST_F(DeviceWriteTest, LockAndRestoreSeeCopiesFromTheBackBuffer) {
    texture->CopyFromBackBuffer(0, 0, 0, 0, 4, 8);
    EXPECT_EQ(LockedPixel(1, 1), 0x00FF00u);
    EXPECT_EQ(LockedPixel(6, 1), 0u) << "outside the copied rectangle";

    texture->CopyFromBackBuffer(4, 0, 0, 0, 4, 8);
    texture->Restore();
    EXPECT_EQ(LockedPixel(6, 1), 0x00FF00u);
    uint32_t shown = 0;
    std::memcpy(&shown, texture->GetD3DTexture()->GetLevel(0)->GetBits() + 4 * 6, 4);
    EXPECT_EQ(shown & 0xFFFFFF, 0x00FF00u) << "the restored texture keeps the copy";

    CTempFolder folder;
    platform::SetProgramFolder(folder.Path());
    texture->CopyFromBackBuffer(0, 0, 0, 0, 8, 8);
    const bool saved = texture->SaveBitmap("shot.bmp");
    platform::SetProgramFolder({});
    ASSERT_TRUE(saved);
    EXPECT_EQ(CTempFolder::Read(folder.Path() / "shot.bmp").substr(54, 3), std::string("\x00\xFF\x00", 3)) << "green";

    texture->Fill(0x00FF0000);
    EXPECT_EQ(LockedPixel(3, 3), 0xFF0000u);
    std::memcpy(&shown, texture->GetD3DTexture()->GetLevel(0)->GetBits(), 4);
    EXPECT_EQ(shown & 0xFFFFFF, 0xFF0000u);
}

}  // namespace
