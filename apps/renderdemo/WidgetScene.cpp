/*
 * Builds a whole menu screen in one sprite batch and draws it with a single call. MakeParts paints
 * the widget pieces into a 512 x 512 texture and creates the batch; the other Make methods create
 * widgets that take their images from it by rectangle, and Label hands out text areas from the
 * lower half of the same texture. Widgets are tied together by raw pointers while the scene owns
 * them in its members, so the order of construction and destruction matters. IsReady must be true
 * before Draw is called.
 */
#include "WidgetScene.h"

#include <cstring>
#include <string>

#include "engine/core/InputBlocks.h"
#include "engine/core/MathTable.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/Texture.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/shell/CheckBox.h"
#include "game/shell/ComboBox.h"
#include "game/shell/EditBox.h"
#include "game/shell/ListBox.h"
#include "game/shell/ScrollBar.h"
#include "game/shell/SpriteButton.h"
#include "game/shell/TextLabel.h"
#include "platform/encoding/Encoding.h"

namespace {

constexpr int kImage = 512;

// The parts image: widget pieces in the top half, label areas below.
constexpr gfx::RECT kButton[4] = {{0, 0, 96, 28}, {96, 0, 192, 28}, {192, 0, 288, 28}, {288, 0, 384, 28}};
// The tick images are 16 texels square and the box behind them 24, which is why MakeCheckBoxes
// puts the tick at offset 4, 4: (24 - 16) / 2.
constexpr gfx::RECT kTickOff{384, 0, 400, 16}, kTickOn{400, 0, 416, 16}, kCheck{416, 0, 440, 24};
constexpr gfx::RECT kDrop{440, 0, 464, 24}, kUp{464, 0, 480, 16}, kDown{480, 0, 496, 16};
constexpr gfx::RECT kComboFrame{0, 32, 200, 60}, kEditFrame{200, 32, 400, 60};
constexpr gfx::RECT kComboTop{0, 64, 200, 68}, kComboMiddle{0, 68, 200, 128}, kComboBottom{0, 128, 200, 132};
constexpr gfx::RECT kHighlight{200, 64, 396, 84};
// The middle is 80 high for four rows of 20; with the 8-texel top and bottom the frame is 96 high,
// as tall as the scroll bar with its two buttons (16 + 64 + 16).
constexpr gfx::RECT kListTop{0, 136, 240, 144}, kListMiddle{0, 144, 240, 224}, kListBottom{0, 224, 240, 232};
constexpr gfx::RECT kSelection{240, 136, 472, 156}, kHover{240, 160, 472, 180};
constexpr gfx::RECT kTrack{480, 32, 496, 160}, kThumbTop{496, 32, 512, 36}, kThumbMiddle{496, 36, 512, 150},
    kThumbBottom{496, 150, 512, 154};

struct Piece {
    gfx::RECT rect;
    uint32_t fill, border;
};
constexpr Piece kPieces[] = {
    {kButton[0], 0xFF2A4A7A, 0xFF8AB0E0}, {kButton[1], 0xFF505050, 0xFF808080}, {kButton[2], 0xFFC07020, 0xFFFFD080},
    {kButton[3], 0xFF3A6AAA, 0xFFC0E0FF}, {kTickOff, 0x00000000, 0x00000000}, {kTickOn, 0xFF30C050, 0xFFA0FFB0},
    {kCheck, 0xFF202830, 0xFF8AB0E0},     {kDrop, 0xFF2A4A7A, 0xFF8AB0E0},    {kUp, 0xFF2A4A7A, 0xFF8AB0E0},
    {kDown, 0xFF2A4A7A, 0xFF8AB0E0},      {kComboFrame, 0xFF18202A, 0xFF8AB0E0}, {kEditFrame, 0xFF101418, 0xFF8AB0E0},
    {kComboTop, 0xFF8AB0E0, 0xFF8AB0E0},  {kComboMiddle, 0xFF18202A, 0xFF8AB0E0}, {kComboBottom, 0xFF8AB0E0, 0xFF8AB0E0},
    {kHighlight, 0xFF2A5A9A, 0xFF2A5A9A}, {kListTop, 0xFF8AB0E0, 0xFF8AB0E0},  {kListMiddle, 0xFF18202A, 0xFF8AB0E0},
    {kListBottom, 0xFF8AB0E0, 0xFF8AB0E0}, {kSelection, 0xFF2A5A9A, 0xFF2A5A9A}, {kHover, 0xFF303C48, 0xFF303C48},
    {kTrack, 0xFF101418, 0xFF506070},     {kThumbTop, 0xFF8AB0E0, 0xFF8AB0E0}, {kThumbMiddle, 0xFF5A80B0, 0xFF8AB0E0},
    {kThumbBottom, 0xFF8AB0E0, 0xFF8AB0E0},
};

// Takes the pitch in texels, not bytes; right and bottom are exclusive, so the last column drawn
// is right - 1.
void FillPiece(uint32_t* bits, int pitch, const Piece& p) {
    for (int y = p.rect.top; y < p.rect.bottom; ++y)
        for (int x = p.rect.left; x < p.rect.right; ++x) {
            const bool edge = x == p.rect.left || x == p.rect.right - 1 || y == p.rect.top || y == p.rect.bottom - 1;
            bits[y * pitch + x] = edge ? p.border : p.fill;
        }
}

// A small light triangle in a button: pointing down, or up.
void Arrow(uint32_t* bits, int pitch, const gfx::RECT& r, bool up) {
    const int cx = (r.left + r.right) / 2, top = (r.top + r.bottom) / 2 - 3;
    for (int row = 0; row < 6; ++row) {
        // The half width runs from 5 to 0 for a down arrow, so its rows are 11, 9, 7, 5, 3 and 1
        // texels wide; an up arrow takes them in reverse.
        const int half = up ? row : 5 - row;
        for (int x = cx - half; x <= cx + half; ++x) bits[(top + row) * pitch + x] = 0xFFE0F0FF;
    }
}

std::string Sjis(const char* utf8) { return platform::Utf8ToCp932(utf8); }

}  // namespace

WidgetScene::WidgetScene(CY3DVisualContext& context) : m_context(context) {
    InitMathTables();
    // MakeParts has to come first, since the rest use m_sprite. The order of the others also fixes
    // which texture area each label gets, because Label hands them out in call order.
    m_ready = MakeParts() && MakeButtons() && MakeCheckBoxes() && MakeEditBox() && MakeComboBoxes() && MakeListBox();
}

// Widgets before the batch their cells are in.
WidgetScene::~WidgetScene() {
    // Holders go before what they point to: the list before its bar, combo and check boxes before
    // their buttons, and those before the labels. Left to automatic member destruction, m_bar
    // would go before m_list, and all of them only after the batch was released.
    m_list.reset();
    m_bar.reset();
    m_edit.reset();
    m_combos.clear();
    m_checkBoxes.clear();
    m_buttons.clear();
    m_labels.clear();
    if (m_sprite) m_sprite->Release();
    if (m_parts) m_parts->Release();
}

bool WidgetScene::MakeParts() {
    m_parts = new CTexture(&m_context);
    if (!m_parts->CreateBlankARGB("WidgetParts", kImage, kImage, false)) return false;
    void* bits = nullptr;
    int32_t pitch = 0;
    if (!m_parts->Lock(&bits, &pitch)) return false;
    uint32_t* texels = static_cast<uint32_t*>(bits);
    // The pitch is in bytes, so this clears all 512 rows, padding included. Texels outside the
    // pieces stay transparent, among them the label areas.
    std::memset(texels, 0, size_t(pitch) * kImage);
    for (const Piece& p : kPieces) FillPiece(texels, pitch / 4, p);
    Arrow(texels, pitch / 4, kDrop, false);
    Arrow(texels, pitch / 4, kUp, true);
    Arrow(texels, pitch / 4, kDown, false);
    m_parts->Unlock();
    m_parts->UpdateFromBackup();
    m_sprite = m_context.GetSpriteMgr()->CreateSprite(256, 1);
    m_sprite->SetTexture(m_parts);
    return true;
}

// Label areas are taken from the lower half of the image, left to right in rows.
CTextLabel* WidgetScene::Label(int x, int y, int width, int height, int fontHeight) {
    // Starts a new row when the width does not fit, moving down by the tallest label of the row
    // just closed. After the 400-wide title and one 80-wide button label the row is filled to 480,
    // so the next 80-wide label starts at 0, 288 (256 + 32). With the present calls the last label
    // ends at row 492 of 512, so a new or taller one has little room.
    if (m_labelX + width > kImage) m_labelX = 0, m_labelY += m_labelRow, m_labelRow = 0;
    TextLabelDesc d;
    d.sprite = m_sprite;
    d.x = x, d.y = y;
    d.rect = {m_labelX, m_labelY, m_labelX + width, m_labelY + height};
    d.fontHeight = fontHeight;
    d.colour = 0xFFFFFF;
    const std::string face = Sjis("ＭＳ Ｐゴシック");
    std::memcpy(d.faceName, face.data(), face.size());
    d.shadow = 1;
    m_labelX += width;
    m_labelRow = std::max(m_labelRow, height);
    // The vector may move its pointers as it grows, but the labels themselves stay put, so the raw
    // pointer returned here stays valid until m_labels is cleared.
    m_labels.push_back(std::make_unique<CTextLabel>());
    return m_labels.back()->Create(d) ? m_labels.back().get() : nullptr;
}

bool WidgetScene::MakeButtons() {
    CTextLabel* title = Label(40, 24, 400, 32, 28);
    if (!title) return false;
    title->SetText(0, 0, Sjis("メニュー部品").c_str());
    title->UpdateTexture();
    const char* texts[] = {"決定", "使用不可", "押下", "ホバー"};
    // Paired with the texts by index: 0 is normal, 1 unavailable, 3 pressed and 4 hovered, so the
    // four images show side by side without input.
    const int32_t states[] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i) {
        SpriteButtonDesc d;
        d.sprite = m_sprite;
        d.x = 40 + i * 110, d.y = 80;
        d.normal = kButton[0];
        d.hasAlternate = d.hasPressed = d.hasHover = 1;
        d.alternate = kButton[1], d.pressed = kButton[2], d.hover = kButton[3];
        d.startState = states[i];
        m_buttons.push_back(std::make_unique<CSpriteButton>());
        if (!m_buttons.back()->Create(d)) return false;
        CTextLabel* label = Label(d.x + 8, d.y + 5, 80, 20);
        if (!label) return false;
        label->SetText(0, 0, Sjis(texts[i]).c_str());
        label->UpdateTexture();
        m_buttons.back()->AttachLabel(label);
    }
    return true;
}

bool WidgetScene::MakeCheckBoxes() {
    const char* texts[] = {"観戦を許可", "チーム戦"};
    for (int i = 0; i < 2; ++i) {
        CheckBoxDesc d;
        d.sprite = m_sprite;
        d.x = 40, d.y = 130 + i * 34;
        d.background = kCheck;
        m_checkBoxes.push_back(std::make_unique<CCheckBox>());
        CCheckBox& box = *m_checkBoxes.back();
        if (!box.Create(d)) return false;
        SpriteButtonDesc t;
        t.type = CSpriteButton::kToggle;
        t.sprite = m_sprite;
        // The off image is fully transparent, so an unticked box shows only its background; the
        // pressed image serves as the tick.
        t.normal = kTickOff;
        t.hasPressed = 1, t.pressed = kTickOn;
        m_buttons.push_back(std::make_unique<CSpriteButton>());
        if (!m_buttons.back()->Create(t)) return false;
        box.AttachButton(m_buttons.back().get(), 4, 4);
        CTextLabel* label = Label(0, 0, 160, 22);
        if (!label) return false;
        box.AttachLabel(label, 32, 2);
        box.SetText(Sjis(texts[i]).c_str(), 0, 0);
        box.SetChecked(i == 0);
    }
    return true;
}

bool WidgetScene::MakeEditBox() {
    EditBoxDesc d;
    d.sprite = m_sprite;
    d.x = 40, d.y = 226;
    d.maxLength = 16;
    d.frame = kEditFrame;
    m_edit = std::make_unique<CEditBox>();
    if (!m_edit->Create(d)) return false;
    CTextLabel* caption = Label(0, 0, 120, 20);
    CTextLabel* text = Label(0, 0, 184, 20);
    if (!caption || !text) return false;
    m_edit->AttachCaptionLabel(caption, 0, -22);
    m_edit->AttachTextLabel(text, 8, 5);
    m_edit->SetCaptionText(Sjis("プレイヤー名").c_str(), 0, 0);
    m_edit->SetText(Sjis("ヤマダ　タロウ（長すぎる名前は切られます）").c_str());
    return true;
}

bool WidgetScene::MakeComboBoxes() {
    const char* items[][4] = {{"サーバー＆クライアント", "サーバーのみ", nullptr, nullptr},
                              {"２人", "４人", "６人", "８人"}};
    const int positions[][2] = {{40, 300}, {300, 130}};
    for (int c = 0; c < 2; ++c) {
        ComboBoxDesc d;
        d.sprite = m_sprite;
        d.x = positions[c][0], d.y = positions[c][1];
        // Where the open list starts below the box's corner; with rowTextY it gives the 36 used
        // for the list label (30 + 6).
        d.listDy = 30;
        d.frame = kComboFrame, d.listTop = kComboTop, d.listMiddle = kComboMiddle, d.listBottom = kComboBottom;
        d.visibleRows = 3;
        d.textLength = 32;
        d.rowTextY = 6, d.rowTextX = 8, d.rowPitch = 20, d.rowWidth = 184;
        d.highlightY = 4, d.highlightX = 2, d.highlightPitch = 20;
        d.highlight = kHighlight;
        m_combos.push_back(std::make_unique<CComboBox>());
        CComboBox& box = *m_combos.back();
        if (!box.Create(d)) return false;
        SpriteButtonDesc b;
        b.sprite = m_sprite;
        b.normal = kDrop;
        m_buttons.push_back(std::make_unique<CSpriteButton>());
        if (!m_buttons.back()->Create(b)) return false;
        box.AttachButton(m_buttons.back().get(), 172, 2);
        CTextLabel* value = Label(0, 0, 160, 20);
        CTextLabel* list = Label(0, 0, 184, 60);
        if (!value || !list) return false;
        box.AttachValueLabel(value, 8, 5);
        box.AttachListLabel(list, 8, 36);
        // A null entry ends a shorter list. The second box gets four items for three visible rows.
        for (int i = 0; i < 4 && items[c][i]; ++i) box.InsertItem(i, i, Sjis(items[c][i]).c_str(), i);
        box.Select(c);
        box.DrawItems();
        if (c == 1) box.SetState(CComboBox::kOpen);
    }
    return true;
}

bool WidgetScene::MakeListBox() {
    ListBoxDesc d;
    d.sprite = m_sprite;
    d.x = 300, d.y = 380;
    d.frameTop = kListTop, d.frameMiddle = kListMiddle, d.frameBottom = kListBottom;
    d.visibleRows = 4;
    d.textLength = 32;
    d.rowTextY = 10, d.rowX = 8, d.rowPitch = 20, d.rowWidth = 224;
    d.barY = 8, d.barX = 4, d.barPitch = 20;
    d.selectionBar = kSelection, d.hoverBar = kHover;
    m_list = std::make_unique<CListBox>();
    if (!m_list->Create(d)) return false;
    CTextLabel* rows = Label(0, 0, 224, 80);
    CTextLabel* caption = Label(0, 0, 160, 20);
    if (!rows || !caption) return false;
    m_list->AttachListLabel(rows, 8, 10);
    m_list->AttachCaptionLabel(caption, 0, -22);
    m_list->SetCaptionText(Sjis("ミッション").c_str(), 0, 0);

    ScrollBarDesc s;
    s.sprite = m_sprite;
    s.up.sprite = s.down.sprite = m_sprite;
    // The track from the bar's corner, the buttons above and below it.
    s.up.y = -16, s.up.normal = kUp;
    s.down.y = 64, s.down.normal = kDown;
    s.track = kTrack;
    // Shortens the 128-high track piece to 64, the distance between the two buttons.
    s.track.bottom = s.track.top + 64;
    s.thumbTop = kThumbTop, s.thumbMiddle = kThumbMiddle, s.thumbBottom = kThumbBottom;
    s.page = 4, s.trackTop = 0, s.columnRight = 16, s.trackBottom = 64;
    m_bar = std::make_unique<CScrollBar>();
    if (!m_bar->Create(s)) return false;
    // The list is at 300, 380, so the bar's corner is at 544, 396, and its up button, 16 higher,
    // lines up with the frame's top.
    m_list->AttachScrollBar(m_bar.get(), 244, 16);

    for (int i = 0; i < 10; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "%s %02d", Sjis("作戦").c_str(), i + 1);
        m_list->InsertItem(i, i < 6 ? 0xFFFFFF : 0xA0A0A0, name, i);
        m_list->AddColumn(i, i < 6 ? 0x60FF80 : 0xFF8060, Sjis(i < 6 ? "完了" : "未到達").c_str(), 150);
    }
    m_list->Select(4);
    MouseBlock hover = {};
    // 10 is rowTextY, 2 * 20 skips two rows, and 5 goes a little way into the next, giving 435.
    hover.clientX = 320, hover.clientY = 380 + 10 + 2 * 20 + 5;  // over row 2
    m_list->Input(&hover);
    // Drawn last, so that selection and hover are taken in; its result decides whether the scene
    // is ready.
    return m_list->DrawItems();
}

void WidgetScene::Draw() {
    m_context.SetClearColor(0xFF283848);
    m_context.ClearScreen();
    m_sprite->Draw(0, 0);
}
