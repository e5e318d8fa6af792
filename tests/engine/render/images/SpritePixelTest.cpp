// Sprite batches and texture quads on real OpenGL (offscreen): texels land on the pixels
// the pixel bias aims at, layers cover each other in order, alpha multiplies.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/MathTable.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/PixelProbe.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/platform/d3dx/ImageFiles.h"
#include "tests/support/TempFolder.h"

using namespace gfx;

namespace {

class SpritePixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!f.window->Get()) GTEST_SKIP() << "no OpenGL window";
        InitMathTables();
        platform::SetProgramFolder(folder.Path());
        // 16 x 16: red left half, blue right half; the bottom row green.
        std::vector<uint32_t> pixels(256);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) pixels[y * 16 + x] = y == 15 ? 0x00FF00 : x < 8 ? 0xFF0000 : 0x0000FF;
        folder.Write("quads.bmp", imagefiles::MakeBmp({16, 16, 24, pixels}));
        folder.Write("white.bmp", imagefiles::MakeBmp({4, 4, 24, std::vector<uint32_t>(16, 0xFFFFFF)}));
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = 0;
        ASSERT_TRUE(f.Initialize(desc));
        f.context->SetClearColor(0xFF000000);
        ASSERT_TRUE(f.context->BeginRender());
        ASSERT_TRUE(f.context->ClearScreen());
    }
    void TearDown() override {
        for (CSprite* s : sprites) s->Release();
        for (CTexture* t : textures) t->Release();
        if (f.context->GetDevice()) f.context->EndRender();
        platform::SetProgramFolder({});
    }
    CSprite* Batch(const char* file) {
        CTexture* texture = f.context->GetTextureMgr()->CreateTexture(file, false, false);
        EXPECT_NE(texture, nullptr);
        textures.push_back(texture);
        CSprite* s = f.context->GetSpriteMgr()->CreateSprite(4, 1);
        s->SetTexture(texture);
        sprites.push_back(s);
        return s;
    }
    uint32_t Pixel(uint32_t x, uint32_t y) { return gfx::ReadBackBufferPixel(*f.context->GetDevice(), x, y); }

    // Each channel within 1 of the expected colour (bilinear sampling at texel centres).
    static bool Near(uint32_t actual, uint32_t expected) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int(actual >> shift & 0xFF) - int(expected >> shift & 0xFF)) > 1) return false;
        return true;
    }

    CTempFolder folder;
    ContextFixture f{false};
    std::vector<CSprite*> sprites;
    std::vector<CTexture*> textures;
};

}  // namespace

TEST_F(SpritePixelTest, TexelsLandOnTheirPixels) {
    CSprite* s = Batch("quads.bmp");
    const int32_t all[4] = {0, 0, 16, 16};
    s->AddSprite(all, 20, 30, 0, true);
    s->Draw(0, 0);
    EXPECT_PRED2(Near, Pixel(20, 30), 0xFF0000u);
    EXPECT_PRED2(Near, Pixel(27, 30), 0xFF0000u);
    EXPECT_PRED2(Near, Pixel(28, 30), 0x0000FFu);
    EXPECT_PRED2(Near, Pixel(35, 44), 0x0000FFu);
    EXPECT_PRED2(Near, Pixel(35, 45), 0x00FF00u) << "the texture's last row on the sprite's last row";
    EXPECT_EQ(Pixel(19, 30), 0u);
    EXPECT_EQ(Pixel(36, 30), 0u);
    EXPECT_EQ(Pixel(20, 46), 0u);
}

TEST_F(SpritePixelTest, LowerLayersAndLaterEntriesCoverTheOthers) {
    CSprite* s = Batch("quads.bmp");
    const int32_t red[4] = {0, 0, 8, 8}, blue[4] = {8, 0, 16, 8}, green[4] = {0, 15, 16, 16};
    s->AddSprite(red, 50, 50, 0, true);    // top layer
    s->AddSprite(blue, 54, 50, 1, true);   // under the red one
    s->AddSprite(green, 40, 52, 0, true);  // same layer as red, added later: over it
    s->Draw(0, 1);
    EXPECT_PRED2(Near, Pixel(56, 51), 0xFF0000u);
    EXPECT_PRED2(Near, Pixel(60, 51), 0x0000FFu);
    EXPECT_PRED2(Near, Pixel(52, 52), 0x00FF00u);
}

TEST_F(SpritePixelTest, AlphaMultipliesTheTexture) {
    CSprite* s = Batch("white.bmp");
    const int32_t all[4] = {0, 0, 4, 4};
    int32_t i = s->AddSprite(all, 100, 100, 0, true);
    s->SetAlpha(i, 0.5f);
    s->Draw(0, 0);
    uint32_t p = Pixel(101, 101);
    EXPECT_NEAR(int(p >> 16), 127, 2);
    EXPECT_NEAR(int(p & 0xFF), 127, 2);
}

TEST_F(SpritePixelTest, TextureQuadFillsItsDestination) {
    CTexture* t = f.context->GetTextureMgr()->CreateTexture("quads.bmp", false, false);
    ASSERT_NE(t, nullptr);
    textures.push_back(t);
    f.context->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    RECT dest{200, 100, 216, 116}, source{0, 0, 16, 16};
    t->DrawQuad(&dest, 0.0f, &source, 0xFFFFFFFF, 1);
    EXPECT_PRED2(Near, Pixel(200, 100), 0xFF0000u);
    EXPECT_PRED2(Near, Pixel(215, 100), 0x0000FFu);
    EXPECT_PRED2(Near, Pixel(215, 115), 0x00FF00u);
    EXPECT_EQ(Pixel(199, 100), 0u);
    EXPECT_EQ(Pixel(232, 100), 0u);
}
