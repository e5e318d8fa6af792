// Sprite batches on the recording device: entries and their reuse, layer order in the
// index buffer, vertices with the pixel bias, scale and rotation, alpha truncation, hidden
// entries, blend type 3, capacity and layer range checks, the rectangles drawn fully opaque,
// and the texture a batch holds kept when it is given it again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/MathTable.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/Texture.h"
#include "platform/gfx/IndexBuffer.h"
#include "tests/engine/render/context/ContextFixture.h"

using namespace gfx;

namespace {

// Drives sprite batches on a device that records draw calls, and checks them through the batch's
// index buffer, its entries' vertices and the recorded counts. A test makes a batch, adds entries,
// calls Draw and then looks at the result; the index buffer and the vertices are filled by Draw,
// so reading them earlier would show older contents. The fixture owns the context and keeps the
// batches it makes, and releases them before the context goes away. The last test makes and
// releases its batch itself because it watches the moment the texture dies.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        VisualContextDesc desc = ContextFixture::GameDesc();
        desc.fullScreen = 0;
        ASSERT_TRUE(f.Initialize(desc));
        manager = f.context->GetSpriteMgr();
    }
    // The batch is kept for TearDown, so a test must not release it as well. Tests that expect
    // creation to fail call the manager directly.
    CSprite* Make(uint32_t capacity, uint32_t blend = 1) {
        CSprite* s = manager->CreateSprite(capacity, blend);
        EXPECT_NE(s, nullptr);
        sprites.push_back(s);
        return s;
    }
    void TearDown() override {
        for (CSprite* s : sprites) s->Release();
    }
    // Entry indices in the order their quads stand in the index buffer.
    static std::vector<uint32_t> DrawOrder(CSprite* s) {
        // The visible quad count of the last Draw bounds the walk, so older indices behind it are
        // not read.
        std::vector<uint32_t> order;
        const auto* indices = reinterpret_cast<const uint16_t*>(s->GetIndexBuffer()->GetData());
        for (uint32_t q = 0; q < s->GetVisibleQuadCount(); ++q) {
            // Six indices make two triangles, (0, 1, 3) and (1, 2, 3), over the four corners of an
            // entry.
            const uint16_t* i = indices + q * 6;
            EXPECT_EQ(i[1], i[0] + 1);
            EXPECT_EQ(i[2], i[0] + 3);
            EXPECT_EQ(i[3], i[0] + 1);
            EXPECT_EQ(i[4], i[0] + 2);
            EXPECT_EQ(i[5], i[0] + 3);
            // Each entry owns four vertices in a row, so the first index divided by 4 is the
            // entry: 8, 9, 11, 9, 10, 11 belongs to entry 2.
            order.push_back(i[0] / 4);
        }
        return order;
    }

    static constexpr int32_t kRect[4] = {0, 0, 64, 32};
    ContextFixture f;
    SpriteMgr* manager = nullptr;
    std::vector<CSprite*> sprites;
};

TEST_F(SpriteTest, EntriesAreTakenLowestFirstAndReused) {
    CSprite* s = Make(3);
    EXPECT_EQ(s->AddSprite(kRect, 0, 0, 0, true), 0);
    EXPECT_EQ(s->AddSprite(kRect, 0, 0, 0, true), 1);
    EXPECT_EQ(s->AddSprite(kRect, 0, 0, 0, true), 2);
    // All three entries are taken; a full batch answers -1 and does not grow.
    EXPECT_EQ(s->AddSprite(kRect, 0, 0, 0, true), -1);
    s->RemoveSprite(1);
    EXPECT_EQ(s->GetInUseCount(), 2u);
    // Entry 1 is the one free entry, so it is handed out again and callers see an old index with
    // new contents.
    EXPECT_EQ(s->AddSprite(kRect, 0, 0, 0, true), 1);
    // A refused entry leaves the in-use count at 3.
    EXPECT_EQ(s->AddSprite(kRect, 0, 0, 65536, true), -1);
    EXPECT_EQ(s->GetInUseCount(), 3u);
    EXPECT_EQ(Make(0)->AddSprite(kRect, 0, 0, 0, true), -1);
}

// Quads drawn later cover earlier ones, so the highest layer has to come first in the index buffer
// and layer 0 last.
TEST_F(SpriteTest, HigherLayersFirstAndLaterEntriesOnTop) {
    CSprite* s = Make(8);
    int32_t a = s->AddSprite(kRect, 0, 0, 0, true);
    int32_t b = s->AddSprite(kRect, 0, 0, 1, true);
    int32_t c = s->AddSprite(kRect, 0, 0, 0, true);
    int32_t d = s->AddSprite(kRect, 0, 0, 2, true);
    // Both ends of the range belong to it: layers 0 and 1 give b, then a and c in the order they
    // were added, and d on layer 2 stays out.
    s->Draw(0, 1);
    EXPECT_EQ(DrawOrder(s), (std::vector<uint32_t>{uint32_t(b), uint32_t(a), uint32_t(c)}));
    s->Draw(1, 1);
    EXPECT_EQ(DrawOrder(s), (std::vector<uint32_t>{uint32_t(b)}));
    s->Draw(0, 2);
    EXPECT_EQ(DrawOrder(s), (std::vector<uint32_t>{uint32_t(d), uint32_t(b), uint32_t(a), uint32_t(c)}));
    // Ranges reaching outside the layers are cut; an inverted range draws nothing.
    s->Draw(-5, 70000);
    EXPECT_EQ(s->GetVisibleQuadCount(), 4u);
    s->Draw(2, 1);
    EXPECT_EQ(s->GetVisibleQuadCount(), 0u);
}

// Within a layer the order is that of adding, not of the index. The chain goes a b c, then b c,
// then b c a with the reused entry at its end, then b a.
TEST_F(SpriteTest, RemovingTheHeadKeepsTheChainAndReuseJoinsItsEnd) {
    CSprite* s = Make(4);
    int32_t a = s->AddSprite(kRect, 0, 0, 5, true);
    int32_t b = s->AddSprite(kRect, 0, 0, 5, true);
    int32_t c = s->AddSprite(kRect, 0, 0, 5, true);
    s->RemoveSprite(a);
    s->Draw(5, 5);
    EXPECT_EQ(DrawOrder(s), (std::vector<uint32_t>{uint32_t(b), uint32_t(c)}));
    EXPECT_EQ(s->AddSprite(kRect, 0, 0, 5, true), a);
    s->RemoveSprite(c);
    s->RemoveSprite(c);  // a free entry: nothing more happens
    s->Draw(5, 5);
    EXPECT_EQ(DrawOrder(s), (std::vector<uint32_t>{uint32_t(b), uint32_t(a)}));
    EXPECT_EQ(s->GetInUseCount(), 2u);
}

// The in-use count only decides whether a batch draws at all: zeroed by ResetCounts, the batch
// draws nothing until the count changes, and a removal changes it as any other does.
TEST_F(SpriteTest, RemovalCountsDownAlsoAfterTheCountsWereReset) {
    // Both rounds remove one of two entries; the second does so after the count has been zeroed.
    for (bool reset : {false, true}) {
        CSprite* s = Make(4);
        int32_t a = s->AddSprite(kRect, 0, 0, 0, true);
        int32_t b = s->AddSprite(kRect, 0, 0, 0, true);
        if (reset) {
            s->SetIndexRebuild(true);
            // The record keeps the last draw call, so it is zeroed by hand: a Draw that issues no
            // call then leaves 0.
            f.record.lastDraw.primitiveCount = 0;
            s->Draw(0, 0);
            EXPECT_EQ(f.record.lastDraw.primitiveCount, 0u);
        }
        s->RemoveSprite(a);
        // Two entries less one give 1. From a count of 0 the unsigned subtraction wraps to
        // 0xFFFFFFFF.
        EXPECT_EQ(s->GetInUseCount(), reset ? 0xFFFFFFFFu : 1u);
        f.record.lastDraw.primitiveCount = 0;
        s->Draw(0, 0);
        // The wrapped count is not 0, so the batch draws again, with one quad of two triangles for
        // b.
        EXPECT_EQ(f.record.lastDraw.primitiveCount, 2u) << reset;
        EXPECT_EQ(DrawOrder(s), (std::vector<uint32_t>{uint32_t(b)})) << reset;
    }
}

TEST_F(SpriteTest, HiddenEntriesAreNotDrawn) {
    CSprite* s = Make(2);
    int32_t a = s->AddSprite(kRect, 0, 0, 0, false);
    int32_t b = s->AddSprite(kRect, 0, 0, 0, true);
    // The counters run on from earlier work, so the checks compare against the values taken here.
    uint32_t draws = f.record.draws, triangles = f.context->GetTriangleCount();
    s->Draw(0, 0);
    // The hidden entry a is in use but gets no indices, so b stands first in the buffer.
    EXPECT_EQ(DrawOrder(s), (std::vector<uint32_t>{uint32_t(b)}));
    EXPECT_EQ(f.record.draws, draws + 1);
    EXPECT_EQ(f.record.lastDraw.primitiveCount, 2u);
    EXPECT_EQ(f.context->GetTriangleCount(), triangles + 2);
    s->SetVisible(b, false);
    s->Draw(0, 0);
    EXPECT_EQ(f.record.draws, draws + 1) << "all hidden: nothing is drawn";
    s->SetVisible(a, true);
    EXPECT_TRUE(s->IsVisible(a));
    s->RemoveSprite(a);
    // The entry is free now, so the call must not bring it back.
    s->SetVisible(a, true);
    EXPECT_FALSE(s->IsVisible(a)) << "a free entry stays free";
}

// The rectangle is 64 x 32 at (100, 50) and the bias is half a pixel up and left, so x runs from
// 99.5 to 163.5 and y from 49.5 to 81.5. The depth is the layer divided by 65536.
TEST_F(SpriteTest, VerticesCarryThePixelBiasScaleAndRotation) {
    CSprite* s = Make(1);
    int32_t i = s->AddSprite(kRect, 100, 50, 3, true);
    s->Draw(0, 3);
    // The pointer is kept for the whole test; each Draw below rewrites the vertices of the same
    // entry.
    const SpriteVertex* v = s->GetEntry(i)->vertices;
    EXPECT_FLOAT_EQ(v[0].x, 99.5f);
    EXPECT_FLOAT_EQ(v[1].x, 163.5f);
    EXPECT_FLOAT_EQ(v[0].y, 49.5f);
    EXPECT_FLOAT_EQ(v[2].y, 81.5f);
    EXPECT_FLOAT_EQ(v[3].x, 99.5f);
    EXPECT_FLOAT_EQ(v[0].z, 3.0f / 65536.0f);
    EXPECT_FLOAT_EQ(v[0].rhw, 1.0f);
    EXPECT_EQ(v[0].u, 0.0f) << "no texture: texel coordinates 0";
    EXPECT_EQ(v[2].v, 0.0f);
    // Scale 2 about the pivot (132, 66); the bias doubles too.
    s->SetScale(i, 2.0f);
    s->Draw(0, 3);
    // Half the width doubles to 64 and the bias to 1, which gives a left edge at 67 and a bottom
    // edge at 97.
    EXPECT_FLOAT_EQ(v[0].x, 132.0f - 64.0f - 1.0f);
    EXPECT_FLOAT_EQ(v[2].y, 66.0f + 32.0f - 1.0f);
    // A quarter turn clockwise: the top-left corner goes to the top right.
    s->SetScale(i, 1.0f);
    // A full turn is 65536 steps, so 16384 is a quarter.
    s->SetAngle(i, 16384);
    s->Draw(0, 3);
    // The corner lies at (-32, -16) from the pivot and turns to (16, -32). The bias is taken off
    // after the turn, which gives (147.5, 33.5).
    EXPECT_NEAR(v[0].x, 132.0f + 16.0f - 0.5f, 1e-3);
    EXPECT_NEAR(v[0].y, 66.0f - 32.0f - 0.5f, 1e-3);
}

TEST_F(SpriteTest, AlphaIsTruncatedIntoTheColour) {
    CSprite* s = Make(1);
    int32_t i = s->AddSprite(kRect, 0, 0, 0, true);
    s->SetAlpha(i, 0.5f);
    s->Draw(0, 0);
    // 0.5 x 255 is 127.5, truncated to 127 or 0x7F.
    EXPECT_EQ(s->GetEntry(i)->vertices[0].diffuse, 0x7FFFFFFFu);
    // Each channel keeps its low byte, so 0x112 becomes 0x12, and the alpha set before survives
    // the new colour.
    s->SetColor(i, 0x112, 0x34, 0x56);
    EXPECT_EQ(s->GetEntry(i)->colour, 0x7F123456u);
    // The byte 0x7F alone would read back as about 0.498, so the exact alpha is not taken from the
    // colour.
    EXPECT_FLOAT_EQ(s->GetAlpha(i), 0.5f);
    EXPECT_FLOAT_EQ(s->GetAlpha(7), 0.0f) << "invalid index: default";
    s->SetAlpha(-1, 1.0f);  // ignored
}

// The colour's alpha byte is alpha x 255 truncated, its low byte kept; an alpha that gives no
// whole number of 32 bits (NaN, beyond the range) gives 0.
TEST_F(SpriteTest, AlphaByteOfEveryAlpha) {
    CSprite* s = Make(1);
    int32_t i = s->AddSprite(kRect, 0, 0, 0, true);
    // 1.5 x 255 is 382.5, truncated to 382 = 0x17E, and the byte is 0x7E. -0.5 gives -127, whose
    // low byte is 0x81.
    const std::pair<float, uint32_t> cases[] = {{1.0f, 0xFF}, {0.5f, 0x7F}, {0.0f, 0x00}, {1.5f, 0x7E},
                                                {-0.5f, 0x81}, {std::nanf(""), 0x00}, {1e10f, 0x00},
                                                {-INFINITY, 0x00}};
    for (const auto& [alpha, byte] : cases) {
        s->SetAlpha(i, alpha);
        EXPECT_EQ(s->GetEntry(i)->colour, byte << 24 | 0xFFFFFFu) << alpha;
        // Setting the colour packs the alpha once more, and it has to follow the same rule as
        // SetAlpha.
        s->SetColor(i, 0xFF, 0xFF, 0xFF);
        EXPECT_EQ(s->GetEntry(i)->colour, byte << 24 | 0xFFFFFFu) << alpha;
    }
}

// Two of the three entries are visible, so two quads or four triangles are drawn; the hidden one
// between them adds none.
TEST_F(SpriteTest, BlendTypeThreeDrawsExactlyTheVisibleEntries) {
    CSprite* s = Make(4, 3);
    s->AddSprite(kRect, 0, 0, 0, true);
    s->AddSprite(kRect, 0, 0, 0, false);
    s->AddSprite(kRect, 0, 0, 0, true);
    s->Draw(0, 0);
    EXPECT_EQ(f.record.lastDraw.primitiveCount, 4u);
}

// The indices are 16 bits wide and each entry needs four vertices, so the capacity has to keep the
// last vertex at or below 65535.
TEST_F(SpriteTest, CapacityIsBoundByTheIndexRange) {
    EXPECT_EQ(manager->CreateSprite(CSprite::kMaxCapacity + 1, 1), nullptr);
    CSprite* s = Make(CSprite::kMaxCapacity);
    ASSERT_NE(s, nullptr);
    // The entries are spread over layers 0 to 7, so the largest batch is also sorted across
    // several layers.
    for (uint32_t i = 0; i < CSprite::kMaxCapacity; ++i) s->AddSprite(kRect, 0, 0, i & 7, true);
    s->Draw(0, 7);
    EXPECT_EQ(s->GetVisibleQuadCount(), CSprite::kMaxCapacity);
    std::vector<uint32_t> order = DrawOrder(s);
    // An index beyond 16 bits would wrap: entry 16384 would start at vertex 65536, stored as 0,
    // and read back as entry 0.
    EXPECT_EQ(*std::max_element(order.begin(), order.end()), CSprite::kMaxCapacity - 1);
}

// Only what certainly hides the pixels under it counts: any scale, turn, alpha below full, other
// blend, layer outside the range or texture alpha may let them show through.
TEST_F(SpriteTest, OpaqueRectsArePlainFullAlphaEntriesOverATextureWithoutAlpha) {
    // Left equals right, so the rectangle is 0 wide and covers no pixel.
    static constexpr int32_t kEmptyRect[4] = {5, 5, 5, 9};
    // The source is 32 x 16, so the far corner lies at (132, 216).
    const std::vector<ScreenRect> kCovered = {{100, 200, 132, 216}};  // the source rect at (100, 200)
    const struct {
        const char* name;
        bool textureAlpha;
        uint32_t blend;
        std::function<void(CSprite*, int32_t)> change;
        bool counted;
    } cases[] = {
        {"plain", false, 1, [](CSprite*, int32_t) {}, true},
        {"blend type 0", false, 0, [](CSprite*, int32_t) {}, true},
        {"full alpha set again", false, 1, [](CSprite* s, int32_t i) { s->SetAlpha(i, 1.0f); }, true},
        {"texture alpha", true, 1, [](CSprite*, int32_t) {}, false},
        {"added light", false, 2, [](CSprite*, int32_t) {}, false},
        {"hidden", false, 1, [](CSprite* s, int32_t i) { s->SetVisible(i, false); }, false},
        {"removed", false, 1, [](CSprite* s, int32_t i) { s->RemoveSprite(i); }, false},
        {"scaled", false, 1, [](CSprite* s, int32_t i) { s->SetScale(i, 1.0f, 2.0f); }, false},
        {"turned", false, 1, [](CSprite* s, int32_t i) { s->SetAngle(i, 100); }, false},
        {"faded", false, 1, [](CSprite* s, int32_t i) { s->SetAlpha(i, 0.999f); }, false},
        {"empty rect", false, 1, [](CSprite* s, int32_t i) { s->SetRect(i, kEmptyRect); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* texture = new CTexture(f.context.get());
        ASSERT_TRUE(texture->CreateBlank(c.name, 64, 64, c.textureAlpha, false, false));
        CSprite* s = Make(3, c.blend);
        s->SetTexture(texture);
        // The batch took its own reference in SetTexture, so the test can give up the one it got
        // from new.
        texture->Release();
        const int32_t i = s->AddSprite(kRect, 0, 0, 1, true);
        const int32_t source[4] = {8, 4, 40, 20};
        s->SetRect(i, source);
        s->SetPosition(i, 100, 200);
        // Plain and opaque like the first, it would add a second rectangle if the layer range were
        // ignored.
        s->AddSprite(kRect, 0, 0, 2, true);  // outside the layers asked for
        // The change comes last, so it is applied to an entry that would otherwise count.
        c.change(s, i);
        std::vector<ScreenRect> rects;
        s->AddOpaqueRects(0, 1, rects);
        EXPECT_EQ(rects, c.counted ? kCovered : std::vector<ScreenRect>{});
    }
    std::vector<ScreenRect> rects;
    Make(1)->AddOpaqueRects(0, 1, rects);
    EXPECT_TRUE(rects.empty()) << "no texture";
}

// Counts its deletion in an int of the test, which must outlive the texture. The count can still
// be read when the object is gone.
class CountedTexture : public CTexture {
public:
    CountedTexture(CY3DVisualContext* context, int* deleted) : CTexture(context), m_deleted(deleted) {}

protected:
    ~CountedTexture() override { ++*m_deleted; }

private:
    int* m_deleted;
};

// The batch holds the last reference of its texture and is given the same texture again.
TEST_F(SpriteTest, SpriteKeepsTheTextureItIsGivenAgain) {
    int deleted = 0;
    auto* texture = new CountedTexture(f.context.get(), &deleted);
    ASSERT_TRUE(texture->CreateBlankARGB("sprite", 8, 8, true));
    // Not made through the fixture, because the test releases the batch itself and TearDown would
    // do it a second time.
    CSprite* sprite = f.context->GetSpriteMgr()->CreateSprite(1, 1);
    sprite->SetTexture(texture);
    texture->Release();
    // Precondition: the batch's reference is the last one. With another holder the texture would
    // survive a wrong order of release and the test would prove nothing.
    ASSERT_EQ(texture->GetRefCount(), 1);

    // If the old texture were released before the new one is referenced, the count would reach 0
    // here and the object being set would be deleted.
    sprite->SetTexture(texture);
    // Read from the test's own int, before the checks below touch the texture.
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(sprite->GetTexture(), texture);
    EXPECT_EQ(texture->GetRefCount(), 1);
    sprite->Release();
    EXPECT_EQ(deleted, 1);
}

}  // namespace
