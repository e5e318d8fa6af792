/*
 * Builds and animates the sprites that the network screens have in common. CScreenFrame creates
 * the sprite groups and hands the main one out through Main; buttons, scroll bars and CRowList
 * work in a group they are given and don't own it. Fades are driven from outside: the caller
 * counts the steps and passes the step or its FadeLook, and nothing here keeps a counter. Whatever
 * borrows the main group has to be released before the frame.
 */
#include "game/menus/NetScreenParts.h"

#include <cstring>

#include "engine/render/Sprite.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/MenuParts.h"
#include "platform/encoding/Encoding.h"

namespace netmenu {

namespace {

constexpr int32_t kHeaderRect[4] = {1, 1, 801, 71};
constexpr int32_t kStripRect[4] = {1, 656, 801, 709};

}  // namespace

void CreateButton(CSprite* sprite, const ButtonSpec& spec, CSpriteButton& button, CTextLabel& label) {
    if (!sprite) return;
    button.Create(menu::PushButton(sprite, 1, spec.x, spec.y, spec.normal, spec.hover, spec.pressed));
    label.Create(menu::Label(sprite, spec.x, spec.y, 0, spec.labelArea, 15));
    // A null text leaves the caption blank but attached, so SetCaption can fill it in later.
    if (spec.text) label.SetText(spec.textX, spec.textY, spec.text);
    label.UpdateTexture();
    button.AttachLabel(&label);
}

void SetCaption(CTextLabel& label, const char* text, int32_t x, int32_t y, bool usable) {
    const int32_t level = usable ? 255 : 64;
    label.SetColor(level, level, level);
    label.SetText(x, y, text);
    label.UpdateTexture();
}

ScrollBarDesc ScrollBar(CSprite* sprite, const ScrollSpec& spec) {
    ScrollBarDesc desc;
    desc.sprite = desc.up.sprite = desc.down.sprite = sprite;
    desc.x = spec.x, desc.y = spec.y, desc.layer = spec.layer;
    desc.up.x = spec.upX, desc.up.y = spec.upY, desc.up.normal = spec.upNormal;
    desc.up.hasPressed = 1, desc.up.pressed = spec.upPressed;
    desc.down.x = spec.downX, desc.down.y = spec.downY, desc.down.normal = spec.downNormal;
    desc.down.hasPressed = 1, desc.down.pressed = spec.downPressed;
    desc.track = spec.track;
    desc.thumbTop = spec.thumbTop, desc.thumbMiddle = spec.thumbMiddle, desc.thumbBottom = spec.thumbBottom;
    desc.page = spec.page;
    // thumbArea is no picture cell but four limits packed in a RECT: {7, 16, 18, 306} gives thumb
    // x 7, a track from y 16 to 306 and a column ending at x 18.
    desc.thumbX = spec.thumbArea.left, desc.trackTop = spec.thumbArea.top;
    desc.columnRight = spec.thumbArea.right, desc.trackBottom = spec.thumbArea.bottom;
    return desc;
}

void CScreenFrame::Create(CMenuFrontEnd* owner, const char* sheet, uint32_t capacity, const SlideSpec& help,
                          const SlideSpec& title) {
    Release();
    m_main = menu::CreateGroup(owner->GetVisualContext(), owner->GetSpritePack(), sheet, capacity);
    m_strip = menu::CreateGroup(owner->GetVisualContext(), owner->GetSpritePack(), "top_kyoutuu01.bmp", 1);
    if (m_strip) m_bottom = m_strip->AddSprite(kStripRect, 0, 547, 1, true);
    // The strip is made before this check, so a missing sheet still leaves the bottom strip to
    // draw and fade.
    if (!m_main) return;
    m_header = m_main->AddSprite(kHeaderRect, 0, 0, 1, true);
    m_helpX = help.x, m_helpY = help.y, m_titleX = title.x, m_titleY = title.y;
    m_help.Create(menu::Label(m_main, help.x, help.y, 0, help.area, 15));
    m_help.SetText(0, 0, help.text);
    m_help.UpdateTexture();
    m_title.Create(menu::Label(m_main, title.x, title.y, 0, title.area, 15));
    m_title.SetText(0, 0, title.text);
    m_title.UpdateTexture();
}

void CScreenFrame::Release() {
    // The labels sit in the main group, so they go before it does.
    m_help.Release();
    m_title.Release();
    if (m_main) m_main->RemoveSprite(m_header);
    if (m_strip) m_strip->RemoveSprite(m_bottom);
    m_header = m_bottom = -1;
    menu::ReleaseGroup(m_main);
    menu::ReleaseGroup(m_strip);
}

void CScreenFrame::Fade(int32_t n, bool in) {
    const FadeLook look = in ? FadingIn(n) : FadingOut(n);
    if (m_main) {
        m_main->SetScale(m_header, 1.0f, look.scale);
        m_main->SetAlpha(m_header, look.alpha);
    }
    if (m_strip) {
        m_strip->SetScale(m_bottom, 1.0f, look.scale);
        m_strip->SetAlpha(m_bottom, look.alpha);
    }
    // Fading in, step 1 is 266 pixels from rest and step 20 is at rest; fading out, step 20 is the
    // full 280 away. The help line adds the distance and the title subtracts it, so they move in
    // opposite directions.
    const int32_t travel = in ? kSlide - 14 * n : 14 * n;
    m_help.SetAlpha(look.alpha);
    m_help.SetPosition(m_helpX + travel, m_helpY);
    m_title.SetAlpha(look.alpha);
    m_title.SetPosition(m_titleX - travel, m_titleY);
}

void CScreenFrame::Draw(int32_t lastLayer) const {
    // CRowList uses layers 2 and 3, so a screen with one needs a lastLayer of at least 3.
    if (m_strip) m_strip->Draw(0, 1);
    if (m_main) m_main->Draw(0, lastLayer);
}

void CRowList::Create(CSprite* sprite, bool fixedPitchRows) {
    Release();
    if (!sprite) return;
    m_sprite = sprite;
    constexpr int32_t x = 32, y = 147;
    ListBoxDesc desc;
    desc.sprite = sprite;
    desc.x = x, desc.y = y, desc.layer = 3;
    desc.frameTop = {1, 205, 741, 229}, desc.frameMiddle = {1, 229, 715, 551}, desc.frameBottom = {1, 551, 741, 555};
    desc.visibleRows = kRows, desc.textLength = 130;
    desc.rowTextY = 24, desc.rowX = 13, desc.rowPitch = 17, desc.rowWidth = 710;
    desc.barY = 24, desc.barX = 4, desc.barPitch = 17;
    desc.selectionBar = {1, 573, 711, 589};
    m_list.Create(desc);
    m_caption.Create(menu::Label(sprite, x, y, 3, {3, 159, 717, 181}, 15));
    m_list.AttachCaptionLabel(&m_caption, 0, 0);
    TextLabelDesc rows = menu::Label(sprite, x + 4, y + 24, 3, {5, 608, 715, 930}, 15);
    rows.fixedPitch = fixedPitchRows ? 1 : 0;
    m_rows.Create(rows);
    m_list.AttachListLabel(&m_rows, 4, 24);
    m_bar.Create(ScrollBar(sprite, ScrollSpec{746, 171, 3, 750, 172, {719, 230, 736, 245}, {718, 182, 735, 197}, 750, 477,
                                              {719, 535, 736, 550}, {736, 182, 753, 197}, {715, 229, 741, 551},
                                              {742, 245, 753, 247}, {742, 247, 753, 533}, {742, 533, 753, 535}, kRows,
                                              {7, 16, 18, 306}}));
    m_list.AttachScrollBar(&m_bar, 714, 24);
    int32_t cx = 0, cy = 0;
    m_list.GetCenter(&cx, &cy);
    constexpr int32_t kStripe[4] = {1, 590, 711, 607};
    for (int32_t i = 0; i < kRows; ++i) {
        // 17 is both the row pitch and the stripe's height, so the stripes join: row 0 at y 171,
        // which is 147 + 24, and row 18 at 477.
        const int32_t top = 171 + 17 * i;
        m_stripes[i] = sprite->AddSprite(kStripe, 36, top, 2, true);
        // The centre is given from the stripe's own corner. Pointing all 19 at the middle of the
        // list makes Fade squeeze them together with the list instead of each around itself.
        sprite->SetCenter(m_stripes[i], x + cx - 36, y + cy - top);
    }
}

void CRowList::Release() {
    // m_sprite doubles as the mark that Create ran. The group must still exist here, because the
    // stripes are removed from it.
    if (!m_sprite) return;
    m_list.Release();
    m_bar.Release();
    m_caption.Release();
    m_rows.Release();
    for (int32_t& stripe : m_stripes) m_sprite->RemoveSprite(stripe);
    m_sprite = nullptr;
}

void CRowList::Fade(const FadeLook& look) {
    m_list.SetScale(1.0f, look.scale);
    m_list.SetAlpha(look.alpha);
    if (!m_sprite) return;
    for (int32_t stripe : m_stripes) {
        m_sprite->SetScale(stripe, 1.0f, look.scale);
        m_sprite->SetAlpha(stripe, look.alpha);
    }
}

}  // namespace netmenu
