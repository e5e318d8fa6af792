// Sprite batches and texture quads on real OpenGL (offscreen): texels land on the pixels
// the pixel bias aims at, no texel outside a sprite's source rectangle shows under any filter,
// layers cover each other in order, alpha multiplies.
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

// 32 x 32, opaque red but for two cells of 8 x 9 like the console's glyphs: a clear one at
// (4, 4) and an opaque white one at (16, 4), each bordered by red on every side.
constexpr uint32_t kCells = 32;
constexpr int32_t kClearCell[4] = {4, 4, 12, 13}, kWhiteCell[4] = {16, 4, 24, 13};

std::vector<uint32_t> Cells() {
    std::vector<uint32_t> pixels(kCells * kCells, 0xFFC00000u);
    for (int32_t y = 4; y < 13; ++y)
        for (int32_t x = 4; x < 24; ++x)
            if (x < 12 || x >= 16) pixels[size_t(y) * kCells + size_t(x)] = x < 12 ? 0u : 0xFFFFFFFFu;
    return pixels;
}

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
        folder.Write("cells.tga", imagefiles::MakeTga({2, kCells, kCells, 32, 0x28, Cells()}));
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

// A sprite shows its source rectangle and nothing of the texels around it: a clear cell leaves
// the screen as it was and a white one ends in white, under point, linear and the battle's
// anisotropic filtering, drawn from the texture or from its filtered copy.
TEST_F(SpritePixelTest, NothingOutsideTheSourceRectangleShows) {
    CSprite* s = Batch("cells.tga");
    s->AddSprite(kClearCell, 40, 60, 1, true);
    s->AddSprite(kWhiteCell, 60, 60, 1, true);
    const uint32_t ground = 0x406080;
    f.context->SetClearColor(0xFF000000u | ground);
    f.context->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    f.context->SetRenderState(D3DRS_ZENABLE, 0);
    f.context->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    f.context->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    f.context->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    f.context->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, f.context->GetCaps()->MaxAnisotropy);
    for (uint32_t filter : {D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC}) {
        for (bool quick : {false, true}) {
            SCOPED_TRACE(testing::Message() << "filter " << filter << (quick ? ", quick drawing" : ""));
            f.context->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
            f.context->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
            f.context->SetQuickDrawing(quick);
            f.context->ClearScreen();
            s->Draw(0, 1);
            for (uint32_t y = 58; y < 71; ++y)
                for (uint32_t x = 38; x < 70; ++x) {
                    const bool white = x >= 60 && x < 68 && y >= 60 && y < 69;
                    ASSERT_PRED2(Near, Pixel(x, y), white ? 0xFFFFFFu : ground) << "at " << x << ", " << y;
                }
        }
    }
    f.context->SetQuickDrawing(false);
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

}  // namespace
