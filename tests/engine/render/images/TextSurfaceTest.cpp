// GDI text surfaces on the recording device: text pixels copied into the batch texture's
// rectangle with the alpha rule, the shadow, black text, hidden sprites, clipping, and the
// sprite trimmed to what the visible texels reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
        surface.reset();
        sprite->Release();
        texture->Release();
        platform::SetProgramFolder({});
    }
    TextSurfaceDesc Desc(uint32_t colour, bool shadow, gfx::RECT rect = {8, 4, 56, 24}) {
        TextSurfaceDesc d;
        d.sprite = sprite;
        d.x = 10, d.y = 20, d.layer = 2;
        d.rect = rect;
        d.fontHeight = 16;
        d.colour = colour;
        std::string face = platform::Utf8ToCp932("ＭＳ Ｐゴシック");
        std::memcpy(d.faceName, face.data(), face.size());
        d.shadow = shadow;
        return d;
    }
    bool Create(const TextSurfaceDesc& d) { return surface->Create(&d); }
    uint32_t Texel(int32_t x, int32_t y) const {
        const Surface* level = texture->GetD3DTexture()->GetLevel(0);
        uint32_t v;
        std::memcpy(&v, level->GetBits() + size_t(y) * level->GetPitch() + size_t(x) * 4, 4);
        return v;
    }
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
    int text = Count(0xFFFFC000), empty = Count(0);
    EXPECT_GT(text, 30);
    EXPECT_EQ(text + empty, 48 * 20) << "the rectangle holds text or transparent texels only";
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
    EXPECT_EQ(Count(0), 48 * 20);
}

TEST_F(TextSurfaceTest, SetTextReplacesAndDrawTextOverlays) {
    ASSERT_TRUE(Create(Desc(0xFFFFFFFF, false)));
    surface->SetText(0, 0, "W");
    surface->Update();
    int w = Count(0xFFFFFFFF);
    surface->SetText(20, 0, "W");
    surface->Update();
    EXPECT_EQ(Count(0xFFFFFFFF), w) << "only the second text";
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
    surface.reset();
    EXPECT_EQ(sprite->GetInUseCount(), 0u) << "the destructor removes its sprite";
}

TEST_F(TextSurfaceTest, RectanglesBeyondTheTextureAreClipped) {
    ASSERT_TRUE(Create(Desc(0xFFFFFFFF, false, {40, 20, 120, 60})));
    surface->SetText(0, 0, "WWWWWWWW");
    EXPECT_TRUE(surface->Update());
    EXPECT_EQ(Texel(39, 19), kBackground);
    TextSurfaceDesc empty = Desc(0xFFFFFFFF, false, {10, 10, 10, 20});
    EXPECT_FALSE(CTextSurface().Create(&empty)) << "an empty rectangle";
}

// A text surface on a transparent image: the sprite covers only what its texels reach.
class TextSurfaceReachTest : public TextSurfaceTest {
protected:
    static constexpr int32_t kReach = CTextSurface::kFilterReach;
    static constexpr gfx::RECT kRect = {8, 4, 56, 28};

    void SetUp() override {
        TextSurfaceTest::SetUp();
        std::vector<uint32_t> pixels(64 * 32, 0x00000000);
        pixels[size_t(29) * 64 + 58] = 0xFF00FF00;  // below and right of the rectangle's lower right corner
        folder.Write("clear.tga", imagefiles::MakeTga({2, 64, 32, 32, 0x28, pixels}));
        clear = f.context->GetTextureMgr()->CreateTexture("clear.tga", false, false);
        ASSERT_NE(clear, nullptr);
        ASSERT_EQ(clear->GetFormat(), uint32_t(D3DFMT_A8R8G8B8));
        sprite->SetTexture(clear);
        ASSERT_TRUE(Create(Desc(0xFFFFFFFF, true, kRect)));
    }
    void TearDown() override {
        surface.reset();
        clear->Release();
        TextSurfaceTest::TearDown();
    }
    gfx::RECT Shown() const {
        int32_t r[4] = {};
        sprite->GetRect(surface->GetSpriteIndex(), r);
        return {r[0], r[1], r[2], r[3]};
    }
    // The rectangle's texels (and the neighbour's) within reach, clipped to the rectangle.
    gfx::RECT Reached() const {
        void* bits = nullptr;
        int32_t pitch = 0;
        gfx::RECT ink = {64, 32, 0, 0};
        EXPECT_TRUE(clear->Lock(&bits, &pitch));
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                uint32_t texel = 0;
                std::memcpy(&texel, static_cast<uint8_t*>(bits) + size_t(y) * size_t(pitch) + size_t(x) * 4, 4);
                const bool near = x >= kRect.left - kReach && x < kRect.right + kReach && y >= kRect.top - kReach &&
                                  y < kRect.bottom + kReach;
                if (!(texel >> 24) || !near) continue;
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
            }
        clear->Unlock();
        return {std::max(ink.left - kReach, kRect.left), std::max(ink.top - kReach, kRect.top),
                std::min(ink.right + kReach, kRect.right), std::min(ink.bottom + kReach, kRect.bottom)};
    }
    std::array<int32_t, 2> Position() const {
        std::array<int32_t, 2> at{};
        sprite->GetPosition(surface->GetSpriteIndex(), &at[0], &at[1]);
        return at;
    }
    // Where the rectangle's top left texel lands on the screen.
    std::array<int32_t, 2> RectOrigin() const {
        const gfx::RECT shown = Shown();
        const auto at = Position();
        return {at[0] - (shown.left - kRect.left), at[1] - (shown.top - kRect.top)};
    }

    CTexture* clear = nullptr;
};

bool operator==(const gfx::RECT& a, const gfx::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(TextSurfaceReachTest, TheSpriteCoversTheTextsReachAndKeepsItInPlace) {
    EXPECT_TRUE(Shown() == kRect) << "before the first Update the whole rectangle shows";
    struct Case {
        int32_t x, y;
        const char* text;
        bool trimmed;  // false: the text and the neighbour reach every side
    };
    for (const Case& c : {Case{12, 3, "I", true}, Case{0, 0, "W", false}, Case{2, 4, "WWWWWWWWWW", true},
                          Case{30, 10, "i", true}}) {
        surface->SetText(c.x, c.y, c.text);
        surface->Update();
        const gfx::RECT shown = Shown(), reached = Reached();
        EXPECT_TRUE(shown == reached) << c.text << " shows " << shown.left << "," << shown.top << "-" << shown.right
                                      << "," << shown.bottom << " of " << reached.left << "," << reached.top << "-"
                                      << reached.right << "," << reached.bottom;
        EXPECT_EQ((shown.right - shown.left) * (shown.bottom - shown.top) < 48 * 24, c.trimmed) << c.text;
        EXPECT_EQ(RectOrigin(), (std::array<int32_t, 2>{10, 20})) << c.text;
    }
    surface->SetPosition(30, 40);
    EXPECT_EQ(RectOrigin(), (std::array<int32_t, 2>{30, 40})) << "a move keeps the shown part on its texels";
}

TEST_F(TextSurfaceReachTest, NothingShowsWithoutTextButANeighboursTexelNearTheEdge) {
    surface->Clear();
    surface->Update();
    const gfx::RECT shown = Shown();
    EXPECT_TRUE(shown == Reached());
    EXPECT_TRUE(shown == (gfx::RECT{58 - kReach, 29 - kReach, kRect.right, kRect.bottom}))
        << "only the corner that the neighbour's texel at (58, 29) reaches";
}

}  // namespace
