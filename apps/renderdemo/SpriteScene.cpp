/*
 * Draws two sprite batches: one with six sprites cut from a texture whose texels are computed
 * here, and one for a Japanese text label. The constructor builds both and records the outcome for
 * IsReady; Draw uses the batches without testing them, so it may be called only when IsReady is
 * true. The label works on a batch and texture of its own, and has to go before they are released.
 */
#include "SpriteScene.h"

#include <cstring>

#include "engine/core/MathTable.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/Texture.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/shell/TextLabel.h"
#include "platform/encoding/Encoding.h"

namespace {

constexpr int32_t kTile = 64;

// Four 64 x 64 tiles side by side: a checker, a ring, stripes and a gradient.
uint32_t TileTexel(int32_t x, int32_t y) {
    int32_t tile = x / kTile, u = x % kTile, v = y;
    switch (tile) {
        // Squares are 8 texels wide: at u = 8, v = 0 the sum is 1, so the texel is light; at u =
        // 8, v = 8 it is 2, so blue.
        case 0: return ((u / 8 + v / 8) & 1) ? 0xFFE0E0E0 : 0xFF3060C0;
        case 1: {
            // Compares squared distances from the tile's centre, which avoids a square root: 25
            // texels to its right gives 625, between 324 and 900, so on the ring.
            int32_t dx = u - 32, dy = v - 32, d = dx * dx + dy * dy;
            return d < 30 * 30 && d > 18 * 18 ? 0xFFFFC020 : 0x00000000;  // transparent outside the ring
        }
        case 2: return (v / 6) & 1 ? 0xFF20A040 : 0xFFF0F0F0;
        // u and v stop at 63, so the products reach at most 252 and no channel spills into the
        // next.
        default: return 0xFF000000 | uint32_t(u * 4) << 16 | uint32_t(v * 4) << 8 | 0x80;
    }
}

}  // namespace

SpriteScene::SpriteScene(CY3DVisualContext& context) : m_context(context) {
    InitMathTables();
    m_ready = MakeTiles() && MakeLabel();
}

SpriteScene::~SpriteScene() {
    m_label.reset();
    for (CSprite* s : {m_sprites, m_text})
        if (s) s->Release();
    for (CTexture* t : {m_tiles, m_textArea})
        if (t) t->Release();
}

bool SpriteScene::MakeTiles() {
    m_tiles = new CTexture(&m_context);
    if (!m_tiles->CreateBlankARGB("Tiles", 4 * kTile, kTile, false)) return false;
    void* bits = nullptr;
    int32_t pitch = 0;
    if (!m_tiles->Lock(&bits, &pitch)) return false;
    // The pitch is in bytes and may exceed the row's width, so rows are stepped by pitch / 4
    // texels.
    for (int32_t y = 0; y < kTile; ++y)
        for (int32_t x = 0; x < 4 * kTile; ++x)
            static_cast<uint32_t*>(bits)[y * (pitch / 4) + x] = TileTexel(x, y);
    m_tiles->Unlock();
    m_tiles->UpdateFromBackup();

    m_sprites = m_context.GetSpriteMgr()->CreateSprite(8, 1);
    m_sprites->SetTexture(m_tiles);
    const int32_t checker[4] = {0, 0, 64, 64}, ring[4] = {64, 0, 128, 64}, stripes[4] = {128, 0, 192, 64},
                  gradient[4] = {192, 0, 256, 64};
    m_sprites->AddSprite(checker, 80, 80, 2, true);
    int32_t big = m_sprites->AddSprite(checker, 220, 60, 2, true);
    m_sprites->SetScale(big, 2.0f);
    int32_t turned = m_sprites->AddSprite(stripes, 520, 90, 1, true);
    m_sprites->SetAngle(turned, 8192);  // an eighth of a turn
    m_sprites->SetScale(turned, 1.5f);
    int32_t glass = m_sprites->AddSprite(gradient, 140, 120, 0, true);
    m_sprites->SetAlpha(glass, 0.5f);
    m_sprites->AddSprite(ring, 250, 90, 0, true);
    int32_t wide = m_sprites->AddSprite(gradient, 600, 260, 1, true);
    m_sprites->SetScale(wide, 2.5f, 1.0f);
    return true;
}

bool SpriteScene::MakeLabel() {
    m_textArea = new CTexture(&m_context);
    if (!m_textArea->CreateBlankARGB("LabelArea", 512, 64, false)) return false;
    m_textArea->Fill(0x00000000);
    m_text = m_context.GetSpriteMgr()->CreateSprite(1, 1);
    m_text->SetTexture(m_textArea);

    TextLabelDesc desc;
    desc.sprite = m_text;
    desc.x = 160, desc.y = 420;
    desc.rect = {0, 0, 480, 40};
    desc.fontHeight = 32;
    desc.colour = 0xFFFFFF;
    std::string face = platform::Utf8ToCp932("ＭＳ Ｐゴシック");
    std::memcpy(desc.faceName, face.data(), face.size());
    desc.shadow = 1;
    m_label = std::make_unique<CTextLabel>();
    if (!m_label->Create(desc)) return false;
    m_label->SetText(4, 4, platform::Utf8ToCp932("ミッションを開始します").c_str());
    return m_label->UpdateTexture();
}

void SpriteScene::Draw() {
    m_context.SetClearColor(0xFF283848);
    m_context.ClearScreen();
    // MakeTiles gave its sprites layers 0, 1 and 2, so the range has to reach 2.
    m_sprites->Draw(0, 2);
    m_text->Draw(0, 0);
}
