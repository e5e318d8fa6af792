/*
 * Runs widget tests against an input context fed by SDL events and a render context with one
 * sprite batch over a 512 by 512 texture, whose lower half the text labels share. SetUp has to
 * succeed before the helpers are used, since they work through the sprite and input it makes.
 * Frame turns cursor, wheel and button changes into events, pumps them and returns the mouse block
 * just read, while the cell getters read the sprite's state back.
 */
#include "tests/game/shell/widgets/WidgetFixture.h"

#include <cstring>

#include "engine/core/MathTable.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/Texture.h"
#include "platform/encoding/Encoding.h"

std::string Sjis(const char* utf8) { return platform::Utf8ToCp932(utf8); }

void WidgetFixture::SetUp() {
    InitMathTables();
    app = std::make_unique<input_test::TestApplication>();
    ASSERT_FALSE(app->Failed());
    ASSERT_TRUE(input.Init(CInputDesc{800, 600, 0, 0}));
    f = std::make_unique<ContextFixture>(true);
    VisualContextDesc desc = ContextFixture::GameDesc();
    desc.fullScreen = 0;
    ASSERT_TRUE(f->Initialize(desc));
    texture = new CTexture(f->context.get());
    ASSERT_TRUE(texture->CreateBlankARGB("Widgets", 512, 512, false));
    texture->Fill(0xFF404040);
    sprite = f->context->GetSpriteMgr()->CreateSprite(128, 1);
    sprite->SetTexture(texture);
    Frame(0, 0);
}

void WidgetFixture::TearDown() {
    // GoogleTest calls this even after a failed assertion in SetUp, hence the null checks. Labels
    // were created over the sprite, so they go before it.
    labels.clear();
    if (sprite) sprite->Release();
    if (texture) texture->Release();
    sprite = nullptr, texture = nullptr;
    f.reset();
    input.Destroy();
    app.reset();
}

CTextLabel* WidgetFixture::MakeLabel(int32_t x, int32_t y, int32_t width, int32_t height, int32_t fontHeight) {
    // Slots are 32 high, eight to a column 256 wide: the tenth label (index 9) starts at left 256,
    // top 288. Sixteen slots fit the texture, and a larger label would overlap its neighbour.
    const int32_t top = 256 + 32 * int32_t(labels.size() % 8);
    const int32_t left = 256 * int32_t(labels.size() / 8);
    TextLabelDesc d;
    d.sprite = sprite;
    d.x = x, d.y = y;
    d.rect = {left, top, left + width, top + height};
    d.fontHeight = fontHeight;
    d.colour = 0xFFFFFF;
    std::string face = Sjis("ＭＳ Ｐゴシック");
    std::memcpy(d.faceName, face.data(), face.size());
    labels.push_back(std::make_unique<CTextLabel>());
    EXPECT_TRUE(labels.back()->Create(d));
    return labels.back().get();
}

const MouseBlock* WidgetFixture::Frame(int32_t x, int32_t y, Button button, int wheel) {
    // The event carries the offset from the last recorded cursor, and goes out before the button
    // so that a press lands at the new position.
    if (x != cursorX || y != cursorY) input_test::PushMotion(x, y, x - cursorX, y - cursorY);
    cursorX = x, cursorY = y;
    if (wheel != 0) input_test::PushWheel(wheel);
    if (button != kKeep) input_test::PushButton(SDL_BUTTON_LEFT, button == kDown, x, y);
    input_test::Pump();
    input.Refresh();
    return input.GetMouseState();
}

const MouseBlock* WidgetFixture::Click(int32_t x, int32_t y) {
    Frame(x, y, kDown);
    return Frame(x, y, kUp);
}

gfx::RECT WidgetFixture::CellRect(int32_t cell) const {
    int32_t r[4] = {};
    sprite->GetRect(cell, r);
    return {r[0], r[1], r[2], r[3]};
}

bool WidgetFixture::CellShown(int32_t cell) const { return cell >= 0 && sprite->IsVisible(cell); }

std::array<int32_t, 2> WidgetFixture::CellPosition(int32_t cell) const {
    std::array<int32_t, 2> p{};
    sprite->GetPosition(cell, &p[0], &p[1]);
    return p;
}

std::array<int32_t, 2> WidgetFixture::CellCenter(int32_t cell) const {
    std::array<int32_t, 2> p{};
    sprite->GetCenter(cell, &p[0], &p[1]);
    return p;
}

int32_t WidgetFixture::LabelPixels(const CTextLabel& label) const {
    const CTextBitmap& bitmap = label.GetBitmap();
    int32_t n = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) n += bitmap.Pixel(x, y) != 0;
    return n;
}
