// GDI text surfaces on the recording device: text pixels copied into the batch texture's
// rectangle with the alpha rule, the shadow, black text, hidden sprites, clipping, and the
// sprite on the whole rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/TextSurface.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "tests/engine/render/context/ContextFixture.h"
#include "tests/platform/d3dx/ImageFiles.h"
#include "tests/support/TempFolder.h"

using namespace gfx;

namespace {

// Writes text through a surface into a rectangle of a batch's texture and reads the texels back
// from the texture's top level. The panel is filled with this one colour, so a texel that still
// has it was not touched, while 0 marks a transparent one and the text colour a glyph. A test
// fills a description, creates the surface, sets text and calls Update, which carries the pixels
// into the texture; texels read before that are still the panel's. The texture and the batch
// belong to the fixture, and the surface holds one entry of that batch.
constexpr uint32_t kBackground = 0xFF204060;

class TextSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolder(folder.Path());
        folder.Write("panel.bmp", imagefiles::MakeBmp({64, 32, 24, std::vector<uint32_t>(64 * 32, 0x204060)}));
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = 0;
        ASSERT_TRUE(f.Initialize(desc));
        texture = f.context->GetTextureMgr()->CreateTexture("panel.bmp", false, false);
        ASSERT_NE(texture, nullptr);
        sprite = f.context->GetSpriteMgr()->CreateSprite(4, 1);
        sprite->SetTexture(texture);
    }
    void TearDown() override {
        // The surface removes its entry from the batch when it is destroyed, so it has to go
        // before the batch is released.
        surface.reset();
        sprite->Release();
        texture->Release();
        platform::SetProgramFolder({});
    }
    // The default rectangle is 48 x 20 texels, the area the counts in the tests are compared with.
    TextSurfaceDesc Desc(uint32_t colour, bool shadow, gfx::RECT rect = {8, 4, 56, 24}) {
        TextSurfaceDesc d;
        d.sprite = sprite;
        d.x = 10, d.y = 20, d.layer = 2;
        d.rect = rect;
        d.fontHeight = 16;
        d.colour = colour;
        // The source is UTF-8 but the description takes the face name in code page 932, as Sjis
        // does for the text.
        std::string face = platform::Utf8ToCp932("ＭＳ Ｐゴシック");
        std::memcpy(d.faceName, face.data(), face.size());
        d.shadow = shadow;
        return d;
    }
    bool Create(const TextSurfaceDesc& d) { return surface->Create(&d); }
    uint32_t Texel(int32_t x, int32_t y) const {
        const Surface* level = texture->GetD3DTexture()->GetLevel(0);
        uint32_t v;
        // Rows are stepped by the pitch, which may exceed the width x 4. With a pitch of 256,
        // texel (8, 4) starts at byte 4 x 256 + 8 x 4 = 1056.
        std::memcpy(&v, level->GetBits() + size_t(y) * level->GetPitch() + size_t(x) * 4, 4);
        return v;
    }
    // Counts over the whole 64 x 32 texture, so texels written outside the rectangle are found
    // too.
    int Count(uint32_t texel) const {
        int n = 0;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 64; ++x) n += Texel(x, y) == texel;
        return n;
    }
    std::string Sjis(const char* utf8) { return platform::Utf8ToCp932(utf8); }

    CTempFolder folder;
    ContextFixture f;
    CTexture* texture = nullptr;
    CSprite* sprite = nullptr;
    std::unique_ptr<CTextSurface> surface = std::make_unique<CTextSurface>();
};

TEST_F(TextSurfaceTest, TextTexelsAreOpaqueAndTheRestOfTheRectTransparent) {
    ASSERT_TRUE(Create(Desc(0xFFFFC000, false)));
    EXPECT_TRUE(sprite->IsVisible(surface->GetSpriteIndex()));
    EXPECT_EQ(Count(0), 0) << "nothing reaches the texture before Update";
    surface->SetText(0, 0, Sjis("弾薬 120").c_str());
    ASSERT_TRUE(surface->Update());
    // Exact matches are counted, so a half-blended glyph edge would belong to neither group and
    // the sum would fall short of 960.
    int text = Count(0xFFFFC000), empty = Count(0);
    EXPECT_GT(text, 30);
    EXPECT_EQ(text + empty, 48 * 20) << "the rectangle holds text or transparent texels only";
    // The nearest texels to the left, right and below: the right and bottom edges, 56 and 24, lie
    // outside the rectangle.
    EXPECT_EQ(Texel(7, 4), kBackground);
    EXPECT_EQ(Texel(56, 23), kBackground);
    EXPECT_EQ(Texel(8, 24), kBackground);
}

TEST_F(TextSurfaceTest, ShadowLiesOneRightAndDownAndStaysOpaque) {
    ASSERT_TRUE(Create(Desc(0xFFFFFFFF, true)));
    surface->SetText(2, 2, "I");
    surface->Update();
    int shadow = Count(0xFF080808);
    EXPECT_GT(shadow, 0);
    // For each text texel, the one diagonally below it is either text as well, which covers the
    // shadow, or must be shadow.
    for (int32_t y = 4; y < 24; ++y)
        for (int32_t x = 8; x < 56; ++x)
            if (Texel(x, y) == 0xFFFFFFFF && Texel(x + 1, y + 1) != 0xFFFFFFFF) {
                EXPECT_EQ(Texel(x + 1, y + 1), 0xFF080808u);
            }
}

TEST_F(TextSurfaceTest, BlackTextIsInvisible) {
    ASSERT_TRUE(Create(Desc(0xFF000000, false)));
    surface->SetText(0, 0, "ABC");
    surface->Update();
    // Texels of pure black come out as 0 and not as 0xFF000000, so a black text leaves the 960
    // texels of the rectangle transparent.
    EXPECT_EQ(Count(0), 48 * 20);
}

TEST_F(TextSurfaceTest, SetTextReplacesAndDrawTextOverlays) {
    ASSERT_TRUE(Create(Desc(0xFFFFFFFF, false)));
    surface->SetText(0, 0, "W");
    surface->Update();
    // The number of texels in one W is the measure for the rest of the test, so no glyph size of
    // the font is assumed.
    int w = Count(0xFFFFFFFF);
    surface->SetText(20, 0, "W");
    surface->Update();
    EXPECT_EQ(Count(0xFFFFFFFF), w) << "only the second text";
    // The W at 20 stays and a second one joins it at 0. They do not touch, so the count is exactly
    // twice w.
    surface->DrawText(0, 0, "W");
    surface->Update();
    EXPECT_EQ(Count(0xFFFFFFFF), 2 * w);
}

TEST_F(TextSurfaceTest, HiddenStartAndVisibility) {
    TextSurfaceDesc d = Desc(0xFFFFFFFF, false);
    d.hidden = 1;
    ASSERT_TRUE(surface->Create(&d));
    int32_t index = surface->GetSpriteIndex();
    EXPECT_FALSE(sprite->IsVisible(index));
    surface->SetVisible(true);
    EXPECT_TRUE(sprite->IsVisible(index));
    surface->SetPosition(30, 40);
    int32_t x = 0, y = 0;
    sprite->GetPosition(index, &x, &y);
    EXPECT_EQ(x, 30);
    // Destroys the surface while the batch lives on, so the batch's count can be read.
    surface.reset();
    EXPECT_EQ(sprite->GetInUseCount(), 0u) << "the destructor removes its sprite";
}

TEST_F(TextSurfaceTest, RectanglesBeyondTheTextureAreClipped) {
    // Of the 80 x 40 rectangle only the 24 x 12 texels from (40, 20) to the texture's corner
    // exist. Update still succeeds.
    ASSERT_TRUE(Create(Desc(0xFFFFFFFF, false, {40, 20, 120, 60})));
    surface->SetText(0, 0, "WWWWWWWW");
    EXPECT_TRUE(surface->Update());
    EXPECT_EQ(Texel(39, 19), kBackground);
    // Left equals right, so there is no width to draw into, and Create refuses it.
    TextSurfaceDesc empty = Desc(0xFFFFFFFF, false, {10, 10, 10, 20});
    EXPECT_FALSE(CTextSurface().Create(&empty)) << "an empty rectangle";
}

// The sprite shows the whole rectangle at the surface's position, whatever text the
// rectangle holds, and a move keeps its rectangle.
TEST_F(TextSurfaceTest, TheSpriteStaysOnItsWholeRectangle) {
    const gfx::RECT rect = {8, 4, 56, 28};  // 48 x 24
    ASSERT_TRUE(Create(Desc(0xFFFFFFFF, true, rect)));
    const int32_t index = surface->GetSpriteIndex();
    auto expectWhole = [&](const char* what, int32_t x, int32_t y) {
        // Both arrays start at zero, so a getter that wrote nothing would not match the expected
        // rectangle.
        int32_t r[4] = {}, at[2] = {};
        sprite->GetRect(index, r);
        sprite->GetPosition(index, &at[0], &at[1]);
        EXPECT_EQ(std::vector<int32_t>(r, r + 4), (std::vector<int32_t>{8, 4, 56, 28})) << what;
        EXPECT_EQ(r[2] - r[0], 48) << what;
        EXPECT_EQ(r[3] - r[1], 24) << what;
        EXPECT_EQ(at[0], x) << what;
        EXPECT_EQ(at[1], y) << what;
    };
    expectWhole("before the first Update", 10, 20);
    struct Case {
        int32_t x, y;
        // The texts are shifted, empty, short, wider than the rectangle and near its corner;
        // fitting the sprite to the text would change the rectangle in some of them.
        const char* text;
    } cases[] = {{12, 3, "I"}, {0, 0, ""}, {0, 0, "W"}, {2, 4, "WWWWWWWWWW"}, {30, 10, "i"}};
    for (const Case& c : cases) {
        surface->SetText(c.x, c.y, c.text);
        EXPECT_TRUE(surface->Update());
        expectWhole(c.text, 10, 20);
    }
    // An empty surface must keep the full 48 x 24 as well.
    surface->Clear();
    surface->Update();
    expectWhole("cleared", 10, 20);
    // The move changes where the sprite stands on the screen, not which texels it shows, and needs
    // no Update.
    EXPECT_TRUE(surface->SetPosition(30, 40));
    expectWhole("moved", 30, 40);
}

}  // namespace
