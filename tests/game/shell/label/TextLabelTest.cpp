// Text labels: bitmap drawing and clearing, the copy into the texture with the alpha rule,
// source rectangles, display modes, and a label drawn on real OpenGL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/MathTable.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "game/shell/TextLabel.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/platform/d3dx/ImageFiles.h"
#include "tests/support/TempFolder.h"

using namespace gfx;

namespace {

// Takes a CTextLabel through each stage its text passes. Drawing changes only the label's bitmap,
// UpdateTexture copies that bitmap into the label's rectangle of a shared texture, and a sprite
// cell puts the rectangle on screen. LabelFixture supplies the texture and sprite and must be
// started before a label is created. Most tests read the bitmap, texels or cell directly; the last
// one draws the sprite and reads the back buffer. The texture starts out filled with the panel
// colour, so a texel that still has it was not written.
constexpr uint32_t kPanel = 0x204060;

// Each channel within 8 (bilinear sampling at texel centres).
bool Near(uint32_t actual, uint32_t expected) {
    // Shifts 0, 8 and 16 cover the three colour bytes; the top byte, alpha, is not compared.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(actual >> shift & 0xFF) - int(expected >> shift & 0xFF)) > 8) return false;
    return true;
}

class LabelFixture {
public:
    // Only constructs the context fixture; Start does the rest, so a test can look at f.window and
    // skip before anything is initialized.
    explicit LabelFixture(bool recording) : f(recording) {}

    bool Start() {
        platform::SetProgramFolder(folder.Path());
        // The bitmap is 24-bit and has no alpha of its own; its texels read back as 0xFF204060. At
        // 128 x 64 it has room around the label's rectangle for checks outside it.
        folder.Write("screen.bmp", imagefiles::MakeBmp({128, 64, 24, std::vector<uint32_t>(128 * 64, kPanel)}));
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = 0;
        if (!f.Initialize(desc)) return false;
        texture = f.context->GetTextureMgr()->CreateTexture("screen.bmp", false, false);
        sprite = f.context->GetSpriteMgr()->CreateSprite(8, 1);
        sprite->SetTexture(texture);
        return texture != nullptr;
    }
    // The label goes before the sprite that holds its cell, and the sprite before its texture. The
    // body runs before the members are destroyed, so the context still exists. The null checks
    // cover a Start that failed early.
    ~LabelFixture() {
        label.reset();
        if (sprite) sprite->Release();
        if (texture) texture->Release();
        platform::SetProgramFolder({});
    }
    TextLabelDesc Desc(uint32_t colour, bool shadow, int32_t mode = 0) const {
        TextLabelDesc d;
        d.sprite = sprite;
        d.x = 40, d.y = 30, d.layer = 0;
        // Right and bottom are exclusive: 96 - 0 by 52 - 32. The rectangle starts at row 32, so
        // bitmap row 0 lands on texture row 32.
        d.rect = {0, 32, 96, 52};  // 96 x 20
        d.fontHeight = 16;
        d.colour = colour;
        std::string face = platform::Utf8ToCp932("ＭＳ Ｐゴシック");
        std::memcpy(d.faceName, face.data(), face.size());
        d.shadow = shadow;
        d.displayMode = mode;
        return d;
    }
    // Rows are GetPitch() bytes apart, which may exceed width x 4. Coordinates are not checked and
    // must lie inside the texture.
    uint32_t Texel(int32_t x, int32_t y) const {
        const Surface* level = texture->GetD3DTexture()->GetLevel(0);
        uint32_t v;
        std::memcpy(&v, level->GetBits() + size_t(y) * level->GetPitch() + size_t(x) * 4, 4);
        return v;
    }
    // Counts exact matches, alpha included, over the label's 96 x 20 = 1920 texels.
    int CountInLabel(uint32_t texel) const {
        int n = 0;
        for (int32_t y = 32; y < 52; ++y)
            for (int32_t x = 0; x < 96; ++x) n += Texel(x, y) == texel;
        return n;
    }

    CTempFolder folder;
    ContextFixture f;
    CTexture* texture = nullptr;
    CSprite* sprite = nullptr;
    std::unique_ptr<CTextLabel> label = std::make_unique<CTextLabel>();
};

class TextLabelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(l.Start()); }
    std::string Sjis(const char* utf8) { return platform::Utf8ToCp932(utf8); }
    LabelFixture l{true};
};

TEST_F(TextLabelTest, NonEmptyPixelsBecomeOpaqueTexels) {
    ASSERT_TRUE(l.label->Create(l.Desc(0x00FFCC00, false)));
    l.label->SetText(2, 2, Sjis("ミッションを開始します").c_str());
    EXPECT_EQ(l.CountInLabel(0xFF000000 | kPanel), 96 * 20) << "nothing reaches the texture before UpdateTexture";
    ASSERT_TRUE(l.label->UpdateTexture());
    // The colour was given with alpha 0, yet text texels are fully opaque. The two counts adding
    // up to 1920 rules out any partly transparent texel.
    int text = l.CountInLabel(0xFFFFCC00), empty = l.CountInLabel(0);
    EXPECT_GT(text, 100);
    EXPECT_EQ(text + empty, 96 * 20);
    EXPECT_EQ(l.Texel(96, 40), 0xFF000000 | kPanel) << "outside the label's area";
    EXPECT_EQ(l.Texel(10, 31), 0xFF000000 | kPanel);
}

TEST_F(TextLabelTest, ShadowAndBlackText) {
    ASSERT_TRUE(l.label->Create(l.Desc(0x000000, true)));
    l.label->SetText(0, 0, "Shadow");
    l.label->UpdateTexture();
    // A black text pixel is 0, the same value as an empty one, so it becomes transparent. The
    // shadow's 0x080808 is not zero and is copied as opaque.
    EXPECT_GT(l.CountInLabel(0xFF080808), 20) << "black text leaves only its shadow";
    EXPECT_EQ(l.CountInLabel(0xFF000000), 0);
}

TEST_F(TextLabelTest, SetTextClearsAndDrawTextAddsLines) {
    ASSERT_TRUE(l.label->Create(l.Desc(0xFFFFFF, false)));
    const CTextBitmap& bitmap = l.label->GetBitmap();
    // Counts non-zero bitmap pixels in rows top to bottom - 1; no UpdateTexture is needed, as the
    // texture is not read.
    auto lit = [&](int32_t top, int32_t bottom) {
        int n = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = 0; x < bitmap.Width(); ++x) n += bitmap.Pixel(x, y) != 0;
        return n;
    };
    l.label->DrawText(0, 0, "AB");
    l.label->DrawText(0, 10, "AB");
    EXPECT_GT(lit(0, 9), 0);
    EXPECT_GT(lit(11, 20), 0);
    // The new text starts at row 10, so empty rows 0-8 prove that the earlier first line was
    // wiped.
    l.label->SetText(0, 10, "AB");
    EXPECT_EQ(lit(0, 9), 0);
}

TEST_F(TextLabelTest, ClearRectIsClippedAndRefusesInvertedRectangles) {
    ASSERT_TRUE(l.label->Create(l.Desc(0xFFFFFF, false)));
    l.label->SetText(0, 0, "WWWWWWWWWW");
    const CTextBitmap& bitmap = l.label->GetBitmap();
    RECT inverted{30, 5, 10, 8};
    EXPECT_FALSE(l.label->ClearRect(&inverted));
    // Clipping is written back to the caller's rectangle: {-20, -20, 40, 100} becomes {0, 0, 40,
    // 20}. Columns from 40 on must keep their text.
    RECT wide{-20, -20, 40, 100};
    ASSERT_TRUE(l.label->ClearRect(&wide));
    EXPECT_EQ(wide.left, 0);
    EXPECT_EQ(wide.top, 0);
    EXPECT_EQ(wide.bottom, 20);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(bitmap.Pixel(x, y), 0u);
    int right = 0;
    for (int32_t x = 40; x < 96; ++x)
        for (int32_t y = 0; y < 20; ++y) right += bitmap.Pixel(x, y) != 0;
    EXPECT_GT(right, 0);
}

TEST_F(TextLabelTest, SourceRectMayNotOutgrowTheLabel) {
    ASSERT_TRUE(l.label->Create(l.Desc(0xFFFFFF, false)));
    // One pixel wider than the label's 96 is refused, and the previous rectangle stays in force.
    EXPECT_FALSE(l.label->SetSourceRect({0, 32, 97, 52}));
    RECT r;
    l.label->GetSourceRect(&r);
    EXPECT_EQ(r.right, 96);
    // A narrower rectangle is accepted and reaches the sprite cell too; cell[2] is its right edge.
    ASSERT_TRUE(l.label->SetSourceRect({0, 32, 40, 52}));
    int32_t cell[4];
    l.sprite->GetRect(l.label->GetCellIndex(), cell);
    EXPECT_EQ(cell[2], 40);
}

TEST_F(TextLabelTest, DisplayModes) {
    // Mode 1 starts with the cell hidden. Show reveals it without changing the mode.
    ASSERT_TRUE(l.label->Create(l.Desc(0xFFFFFF, false, 1)));
    int32_t cell = l.label->GetCellIndex();
    EXPECT_FALSE(l.sprite->IsVisible(cell));
    l.label->Show(true);
    EXPECT_TRUE(l.sprite->IsVisible(cell));
    EXPECT_EQ(l.label->GetDisplayMode(), 1);
    l.label->SetHidden(0);
    EXPECT_TRUE(l.sprite->IsVisible(cell));
    l.label->SetHidden(2);
    EXPECT_FALSE(l.sprite->IsVisible(cell));
    l.label.reset();
    EXPECT_EQ(l.sprite->GetInUseCount(), 1u) << "the cell stays in the batch";
}

TEST(TextLabelPixels, LabelTextShowsOverTheScene) {
    LabelFixture l(false);
    if (!l.f.window->Get()) GTEST_SKIP() << "no OpenGL window";
    InitMathTables();
    ASSERT_TRUE(l.Start());
    ASSERT_TRUE(l.label->Create(l.Desc(0xFFFFFF, true)));
    l.label->SetText(0, 0, platform::Utf8ToCp932("ミッション").c_str());
    ASSERT_TRUE(l.label->UpdateTexture());
    l.f.context->SetClearColor(0xFF0000FF);
    ASSERT_TRUE(l.f.context->BeginRender());
    ASSERT_TRUE(l.f.context->ClearScreen());
    l.sprite->Draw(0, 0);
    Surface* back = nullptr;
    ASSERT_TRUE(l.f.context->GetBackBuffer(&back));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    int white = 0, shadow = 0, other = 0;
    // The label's screen area: 96 x 20 pixels from its position (40, 30).
    for (int32_t y = 30; y < 50; ++y)
        for (int32_t x = 40; x < 136; ++x) {
            uint32_t p;
            std::memcpy(&p, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
            p &= 0xFFFFFF;
            bool isWhite = Near(p, 0xFFFFFF), isShadow = Near(p, 0x080808);
            white += isWhite;
            shadow += isShadow;
            // Transparent texels leave the blue clear colour. A half-blended one would match none
            // of the three colours and be counted here.
            other += !isWhite && !isShadow && !Near(p, 0x0000FF);
        }
    back->UnlockRect();
    back->Release();
    l.f.context->EndRender();
    EXPECT_GT(white, 50);
    EXPECT_GT(shadow, 10);
    EXPECT_EQ(other, 0) << "texels are text, shadow or fully transparent";
}

}  // namespace
