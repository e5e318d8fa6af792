// Sprite batches in the quick drawing on real OpenGL (offscreen): every batch samples its own
// texture, and the picture is the plain drawing's to the bit under the battle's anisotropic
// filtering, after the texture's pixels or the filters change, and for sprites drawn texel for
// texel, scaled or turned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/core/MathTable.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/PixelProbe.h"
#include "platform/gfx/Texture.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/platform/d3dx/ImageFiles.h"
#include "tests/support/TempFolder.h"

using namespace gfx;

namespace {

// Draws the same batch once plainly and once quickly on one context and compares the two pictures
// read back from the screen. The plain drawing is the reference, so the tests hold no expected
// colours of their own. The fixture sets up one texture, one batch of four entries and the blend
// and sampler states; a test places sprites or changes the texture or filters, then asks for the
// largest difference. The drawing mode is state of the context and stays as the last drawing set
// it.
constexpr uint32_t kSize = 32;

// Coloured marks with sharp alpha edges on transparent black, like the console's glyphs.
std::vector<uint32_t> Marks() {
    std::vector<uint32_t> pixels(kSize * kSize);
    // Along a row two texels of five are opaque: at y = 0, x = 0 gives 0 and x = 3 gives 21 % 5 =
    // 1, both marks, while x = 1 gives 2 and stays clear. Red and blue grow by 8 per texel and end
    // at 248, within their byte, so neighbouring marks differ and a shifted picture shows.
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            pixels[y * kSize + x] = (x * 7 + y * 3) % 5 < 2 ? 0xFF000000u | (x * 8) << 16 | 0xF000u | (y * 8) : 0u;
    return pixels;
}

class SpriteQuickDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves SetUp here and the test body does not run, but TearDown still does.
        if (!f.window->Get()) GTEST_SKIP() << "no OpenGL window";
        InitMathTables();
        platform::SetProgramFolder(folder.Path());
        folder.Write("marks.tga", imagefiles::MakeTga({2, kSize, kSize, 32, 0x28, Marks()}));
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = 0;
        ASSERT_TRUE(f.Initialize(desc));
        f.context->SetClearColor(0xFF406080);
        ASSERT_TRUE(f.context->BeginRender());
        texture = f.context->GetTextureMgr()->CreateTexture("marks.tga", false, false);
        ASSERT_NE(texture, nullptr);
        sprite = f.context->GetSpriteMgr()->CreateSprite(4, 1);
        sprite->SetTexture(texture);
        // The battle's states for the console.
        f.context->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        f.context->SetRenderState(D3DRS_ZENABLE, 0);
        f.context->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        f.context->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        Filter(D3DTEXF_ANISOTROPIC);
        f.context->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        f.context->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, f.context->GetCaps()->MaxAnisotropy);
    }
    // SetUp may have stopped early, so the batch, the texture and the device are each tested
    // before use.
    void TearDown() override {
        if (sprite) sprite->Release();
        if (texture) texture->Release();
        if (f.context->GetDevice()) f.context->EndRender();
        platform::SetProgramFolder({});
    }
    // Sets the shrinking and the enlarging filter together, so a scaled sprite is sampled by the
    // same filter in both directions.
    void Filter(uint32_t filter) {
        f.context->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        f.context->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    }
    // The batch drawn on a cleared screen; the pixels of the screen's top-left 128 x 96.
    std::vector<uint32_t> Drawn(bool quick) {
        // The clear comes after the mode is set and before the draw, so nothing of the other
        // mode's picture is left to blend with.
        f.context->SetQuickDrawing(quick);
        f.context->ClearScreen();
        sprite->Draw(0, 1);
        return ReadBackBufferRect(*f.context->GetDevice(), 0, 0, 128, 96);
    }
    // The largest channel difference between the plain and the quick drawing of the batch.
    int LargestDifference() {
        // The quick drawing comes last, so the device state checked afterwards is the one it left.
        const std::vector<uint32_t> plain = Drawn(false), quick = Drawn(true);
        // Two empty read-backs would compare as equal and give 0, so an empty picture has to fail
        // by itself.
        EXPECT_FALSE(plain.empty());
        EXPECT_EQ(plain.size(), quick.size());
        int largest = 0;
        // The shorter length bounds the loop when the sizes differ. Shifts 0, 8 and 16 leave out
        // the top byte: 0x102030 against 0x102233 differs by 0, 2 and 3, which gives 3.
        for (size_t i = 0; i < std::min(plain.size(), quick.size()); ++i)
            for (int shift = 0; shift < 24; shift += 8)
                largest = std::max(largest, std::abs(int(plain[i] >> shift & 0xFF) - int(quick[i] >> shift & 0xFF)));
        return largest;
    }
    // Looks at the texture left bound to stage 0 by the last draw; it must be the batch's own
    // texture and not some other one.
    bool SamplesItsTexture() const { return f.context->GetDevice()->GetState().textures[0] == texture->GetD3DTexture(); }

    CTempFolder folder;
    ContextFixture f{false};
    CTexture* texture = nullptr;
    CSprite* sprite = nullptr;
};

// Each case places its sprites in the emptied batch, and the two pictures must agree exactly.
TEST_F(SpriteQuickDrawingTest, QuickDrawingShowsThePlainPicture) {
    struct Case {
        const char* name;
        std::function<void(CSprite*)> place;
    };
    const int32_t all[4] = {0, 0, int32_t(kSize), int32_t(kSize)}, part[4] = {5, 3, 27, 30};
    const Case cases[] = {
        {"whole texture", [&](CSprite* s) { s->AddSprite(all, 10, 20, 1, true); }},
        {"parts, half transparent, overlapping",
         [&](CSprite* s) {
             // This part covers x 40 to 62 and y 7 to 34, the faded one x 50 to 82 and y 15 to 47.
             // Where they overlap the result depends on the order and on the blending.
             s->AddSprite(part, 40, 7, 1, true);
             s->SetAlpha(s->AddSprite(all, 50, 15, 1, true), 0.5f);
         }},
        {"scaled", [&](CSprite* s) { s->SetScale(s->AddSprite(all, 10, 20, 1, true), 1.5f, 0.75f); }},
        {"turned", [&](CSprite* s) { s->SetAngle(s->AddSprite(part, 40, 30, 1, true), 5000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the four entries left by the case before; removing a free entry does nothing.
        for (int32_t i = 0; i < 4; ++i) sprite->RemoveSprite(i);
        c.place(sprite);
        EXPECT_EQ(LargestDifference(), 0);
        EXPECT_TRUE(SamplesItsTexture());
    }
}

// The plain drawing follows each change, so a quick drawing that kept older texels or filters
// would differ from it.
TEST_F(SpriteQuickDrawingTest, PictureFollowsTheTextureAndTheFilters) {
    const int32_t all[4] = {0, 0, int32_t(kSize), int32_t(kSize)};
    sprite->AddSprite(all, 10, 20, 1, true);
    // Both modes draw the untouched texture first, so the fills below change a texture the quick
    // drawing has already used.
    ASSERT_EQ(LargestDifference(), 0);
    for (uint32_t colour : {0xFF00FFu, 0x00FF00u}) {
        texture->Fill(colour);
        EXPECT_EQ(LargestDifference(), 0) << std::hex << colour;
    }
    Filter(D3DTEXF_LINEAR);
    EXPECT_EQ(LargestDifference(), 0);
    Filter(D3DTEXF_POINT);
    EXPECT_EQ(LargestDifference(), 0);
}

}  // namespace
