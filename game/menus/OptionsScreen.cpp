/*
 * Shows three tabs of settings in one list and lets the user change them with arrows or, on the
 * key tab, by pressing a key. The screen phase is the outer state; within its active phase a tab
 * phase fades the old list out, swaps m_tab and fades the new list in, and both kinds of fade use
 * the same m_fadeCounter. Every change goes through a setter that writes the live config block and
 * redraws the value; the back button saves the block. m_row is the chosen row, -1 for none, and
 * each tab build resets it.
 */
#include "game/menus/OptionsScreen.h"

#include <cstring>

#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/menus/KeyNames.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/shell/Bgm.h"
#include "game/shell/BgmMgr.h"
#include "game/shell/Config.h"
#include "game/shell/InputRecorder.h"
#include "game/shell/SoundEffectMgr.h"
#include "platform/encoding/Encoding.h"

namespace {

// Screen numbers. 18 is the options band of the multiplayer top screen; it picks the network strip
// here and the multiplayer menu as the way back.
constexpr int32_t kSingleOptions = 6;
constexpr int32_t kNetworkOptions = 18;
constexpr int32_t kValueLeft = 196, kKeyValueLeft = 200, kValueRight = 335;
constexpr int32_t kKeyNameX = 221;
constexpr int32_t kRowPitch = 16, kFirstRowY = 7;
// The y is that of row 0: the list stands at 158 and its rows start 31 lower.
constexpr int32_t kArrowX[2] = {615, 725}, kArrowY = 189;
constexpr gfx::RECT kHeaderRect{1, 1, 801, 71}, kPanelRect{337, 72, 787, 620};
constexpr gfx::RECT kStripSingle{1, 602, 801, 655}, kStripNetwork{1, 656, 801, 709};

struct ButtonSpec {
    int32_t type, x, y;
    gfx::RECT normal, hover, pressed;
    const char* text;
    int32_t textX;
    gfx::RECT label;
};
// Back and defaults come first, then the tab buttons in tab order, because Active finds a tab's
// button at kGraphicsButton + tab.
const ButtonSpec kButtonSpecs[] = {
    {CSpriteButton::kPush, 671, 86, {235, 72, 336, 100}, {235, 101, 336, 129}, {235, 130, 336, 158}, SJIS("戻る"), 35,
     {571, 622, 672, 650}},
    {CSpriteButton::kPush, 437, 86, {1, 72, 217, 100}, {1, 101, 217, 129}, {1, 130, 217, 158}, SJIS("デフォルト設定"), 62,
     {337, 622, 553, 650}},
    {CSpriteButton::kToggle, 437, 122, {1, 159, 116, 187}, {1, 188, 116, 216}, {1, 217, 116, 245}, SJIS("グラフィック"),
     27, {337, 709, 452, 737}},
    {CSpriteButton::kToggle, 552, 122, {116, 159, 221, 187}, {116, 188, 221, 216}, {116, 217, 221, 245},
     SJIS("サウンド"), 26, {452, 709, 557, 737}},
    {CSpriteButton::kToggle, 657, 122, {221, 159, 336, 187}, {221, 188, 336, 216}, {221, 217, 336, 245},
     SJIS("キーコンフィグ"), 10, {557, 709, 672, 737}},
};

const char* const kTitles[3] = {SJIS("オプション設定 － グラフィック"), SJIS("オプション設定 － サウンド"),
                                SJIS("オプション設定 － キーコンフィグ")};

// The row number is also the slot number in the config's keys, so the order here decides which
// binding a row edits.
const char* const kKeyRows[COptionsScreen::kKeySlots] = {
    SJIS("前進"), SJIS("後退"), SJIS("左平行移動"), SJIS("右平行移動"), SJIS("左右緊急回避"), SJIS("武器発射"),
    SJIS("武器切り替え１"), SJIS("武器切り替え２"), SJIS("レーダーレンジ切り替え"), SJIS("レーダーレンジＯＮ／ＯＦＦ"),
    SJIS("ターゲット切り替え（敵のみ）"), SJIS("ターゲット切り替え（味方のみ）")};

// In pixels of the rows label, not of the screen: row 2 starts at 7 + 16 * 2 = 39.
int32_t RowY(int32_t row) { return kFirstRowY + kRowPitch * row; }

}  // namespace

COptionsScreen::COptionsScreen(CMenuFrontEnd* owner) : CMenuScreen(owner) {
    if (!owner) return;
    m_bgmMgr = owner->GetBgmMgr();
    m_config = owner->GetConfig();
    // The front end must already report the new screen's number while it constructs the screen,
    // since this is read only once.
    m_network = owner->GetScreenId() == kNetworkOptions;
}

COptionsScreen::~COptionsScreen() { Release(); }

void COptionsScreen::CreateLabel(CTextLabel& label, int32_t x, int32_t y, int32_t layer, const gfx::RECT& rect) {
    if (!m_main) return;
    TextLabelDesc d;
    d.sprite = m_main;
    d.x = x, d.y = y, d.layer = layer;
    d.rect = rect;
    d.fontHeight = 15;
    d.colour = 0xFFFFFF;
    std::strncpy(d.faceName, SJIS("ＭＳ Ｐゴシック"), sizeof(d.faceName) - 1);
    d.shadow = 1;
    label.Create(d);
}

void COptionsScreen::CreateWidgets() {
    if (!m_main) return;
    auto cell = [](CSprite* group, const gfx::RECT& r, int32_t x, int32_t y) {
        const int32_t rect[4] = {r.left, r.top, r.right, r.bottom};
        return group ? group->AddSprite(rect, x, y, 1, true) : -1;
    };
    m_header = cell(m_main, kHeaderRect, 0, 0);
    const gfx::RECT strip = m_network ? kStripNetwork : kStripSingle;
    m_stripTop = strip.top;
    m_bottom = cell(m_strip, strip, 0, 547);
    m_panel = cell(m_main, kPanelRect, 2, 59);
    for (int i = 0; i < kButtons; ++i) {
        const ButtonSpec& s = kButtonSpecs[i];
        SpriteButtonDesc d;
        d.type = s.type;
        d.sprite = m_main;
        d.layer = 1;
        d.x = s.x, d.y = s.y;
        d.normal = s.normal;
        d.hasHover = 1, d.hover = s.hover;
        d.hasPressed = 1, d.pressed = s.pressed;
        m_buttons[size_t(i)].Create(d);
        CreateLabel(m_buttonLabels[size_t(i)], s.x, s.y, 0, s.label);
        m_buttonLabels[size_t(i)].SetText(s.textX, 7, s.text);
        m_buttonLabels[size_t(i)].UpdateTexture();
        m_buttons[size_t(i)].AttachLabel(&m_buttonLabels[size_t(i)]);
    }
    ListBoxDesc l;
    l.sprite = m_main;
    l.x = 437, l.y = 158, l.layer = 1;
    l.frameTop = {1, 246, 336, 269}, l.frameMiddle = {1, 269, 336, 616}, l.frameBottom = {1, 616, 336, 619};
    l.visibleRows = 20, l.textLength = 52;
    l.rowTextY = 31, l.rowX = 13, l.rowPitch = kRowPitch, l.rowWidth = 248;
    l.barY = 30, l.barX = 7, l.barPitch = kRowPitch;
    l.selectionBar = {337, 755, 657, 771};
    m_list.Create(l);
    CreateLabel(m_caption, 437, 158, 1, {1, 622, 336, 645});
    CreateLabel(m_rows, 441, 181, 0, {1, 645, 336, 992});
    m_list.AttachCaptionLabel(&m_caption, 0, 0);
    m_list.AttachListLabel(&m_rows, 4, 23);
    m_list.SetCaptionText(SJIS("設定項目"), 10, 4);
    const gfx::RECT arrows[2][2] = {{{802, 1, 817, 16}, {802, 17, 817, 32}}, {{818, 1, 833, 16}, {818, 17, 833, 32}}};
    for (int side = 0; side < 2; ++side) {
        SpriteButtonDesc d;
        d.sprite = m_main;
        d.layer = 1;
        d.x = kArrowX[side], d.y = kArrowY;
        d.normal = arrows[side][0];
        d.hasHover = 1, d.hover = arrows[side][1];
        m_arrows[size_t(side)].Create(d);
    }
    HideArrows();
    CreateLabel(m_help, 605, 50, 0, {337, 651, 587, 671});
    m_help.SetText(0, 0, SJIS("各種設定の変更を行います"));
    m_help.UpdateTexture();
    CreateLabel(m_title, 42, 556, 0, {337, 672, 637, 692});
    SetTitle(kTitles[kGraphicsTab]);
}

bool COptionsScreen::Load() {
    if (m_visual && m_visual->GetSpriteMgr()) {
        auto group = [&](const char* image, uint32_t count) {
            CSprite* sprite = m_visual->GetSpriteMgr()->CreateSprite(count, 1);
            if (!sprite) return sprite;
            CTexture* texture = m_visual->GetTextureMgr()->CreateTexture(m_owner->GetSpritePack(), image, false, false);
            sprite->SetTexture(texture);
            // Gives up this function's reference; the sprite goes on using the texture, so it has
            // to hold one of its own.
            if (texture) texture->Release();
            return sprite;
        };
        m_main = group("Option01.tga", 25);
        m_strip = group("top_kyoutuu01.bmp", 1);
    }
    CreateWidgets();
    // The sounds have to be fetched before FadeIn at the end of Load, whose first step plays the
    // opening one.
    if (m_owner) {
        m_openSound = m_owner->GetOpenSound();
        m_decideSound = m_owner->GetDecideSound();
        m_hoverSound = m_owner->GetHoverSound();
        m_cancelSound = m_owner->GetCancelSound();
    }
    // Needs the list and labels of CreateWidgets, and a config, which it reads without a check.
    BuildGraphicsTab();
    m_nextScreen = kSingleOptions;
    m_phase = kFadeIn;
    m_tab = m_nextTab = kGraphicsTab;
    m_tabPhase = kTabActive;
    m_buttons[kGraphicsButton].SetState(CSpriteButton::kPressed);
    m_buttons[kSoundButton].SetState(CSpriteButton::kNormal);
    m_buttons[kKeyButton].SetState(CSpriteButton::kNormal);
    m_fadeCounter = 0;
    // Takes step 1 of the fade now, so the first frame drawn is already small and faint (scale
    // 0.145, alpha 0.05) instead of at full size.
    FadeIn();
    return true;
}

void COptionsScreen::Release() {
    // The widgets have their sprites in m_main and go first. The pointers and cell numbers are
    // cleared at the end, so the destructor finds no group left after an earlier Release.
    for (CSpriteButton& b : m_buttons) b.Release();
    for (CSpriteButton& b : m_arrows) b.Release();
    for (CTextLabel& l : m_buttonLabels) l.Release();
    m_list.Release();
    for (CTextLabel* l : {&m_caption, &m_rows, &m_help, &m_title}) l->Release();
    if (m_main) {
        m_main->RemoveSprite(m_header);
        m_main->RemoveSprite(m_panel);
        m_main->Release();
    }
    if (m_strip) {
        m_strip->RemoveSprite(m_bottom);
        m_strip->Release();
    }
    m_main = m_strip = nullptr;
    m_header = m_panel = m_bottom = -1;
}

bool COptionsScreen::Draw() {
    if (m_strip) m_strip->Draw(0, 1);
    if (m_main) m_main->Draw(0, 1);
    return true;
}

// ---- values

const char* COptionsScreen::GetValueText(int32_t row) const {
    return row >= 0 && row < int32_t(m_values.size()) ? m_values[size_t(row)].data() : "";
}

// Clears the drawn cell and its copy in m_values together; GetValueText reads the copy, and the
// two must not drift apart.
void COptionsScreen::ClearCell(int32_t left, int32_t row) {
    gfx::RECT cell{left, RowY(row), kValueRight, RowY(row) + kRowPitch};
    m_rows.ClearRect(&cell);
    if (row >= 0 && row < int32_t(m_values.size())) m_values[size_t(row)][0] = '\0';
}

void COptionsScreen::DrawValue(int32_t x, int32_t row, const char* text) {
    m_rows.DrawText(x, RowY(row), text);
    if (row >= 0 && row < int32_t(m_values.size()))
        std::strncpy(m_values[size_t(row)].data(), text, m_values[size_t(row)].size() - 1);
}

// The on/off setters share one order: store the value, clear the cell, draw the text, apply the
// setting to the engine, and update the texture once after all drawing.
void COptionsScreen::SetShadow(uint8_t on) {
    m_config->GetSettings()->shadows = on;
    ClearCell(kValueLeft, 0);
    DrawValue(206, 0, on ? SJIS("ＯＮ") : SJIS("ＯＦＦ"));
    if (m_visual) m_visual->SetShadowEnable(on != 0);
    m_rows.UpdateTexture();
}

void COptionsScreen::SetSoundEffect(uint8_t on) {
    m_config->GetSettings()->soundEffects = on;
    ClearCell(kValueLeft, 0);
    DrawValue(on ? 226 : 222, 0, on ? "ON" : "OFF");
    if (m_effects) m_effects->SetEnable(on != 0);
    m_rows.UpdateTexture();
}

void COptionsScreen::SetBgm(uint8_t on) {
    m_config->GetSettings()->music = on;
    ClearCell(kValueLeft, 1);
    DrawValue(on ? 226 : 222, 1, on ? "ON" : "OFF");
    if (m_bgmMgr) m_bgmMgr->SetEnable(on != 0);
    // Comes after SetEnable. BuildSoundTab also gets here when the stored setting is on, so Play
    // is called each time that tab is built with music, not just on a change.
    if (on && m_owner && m_owner->GetCurrentBgm()) m_owner->GetCurrentBgm()->Play();
    m_rows.UpdateTexture();
}

void COptionsScreen::SetSoundQuality(int32_t quality) {
    m_config->GetSettings()->quality = quality;
    ClearCell(kValueLeft, 2);
    // 0 is high and 1 is low; another value is stored but its cell stays blank. Nothing is passed
    // on to the sound effects here.
    if (quality == 0 || quality == 1) DrawValue(229, 2, quality == 0 ? SJIS("高") : SJIS("低"));
    m_rows.UpdateTexture();
}

// Doesn't clear the cell, so callers do: KeyTabActive one cell, ResetKeys the whole column, while
// BuildKeyTab draws into a freshly filled list. A code without a name is stored but draws nothing.
// The same code may end up in several slots, since the others aren't compared.
void COptionsScreen::SetKeyBinding(int32_t slot, int32_t code) {
    if (slot < 0 || slot >= kKeySlots) return;
    m_config->GetSettings()->keys[slot] = code;
    if (const char* name = KeyName(code)) DrawValue(kKeyNameX, slot, name);
    m_rows.UpdateTexture();
}

// ---- tabs

void COptionsScreen::SetTitle(const char* text) {
    m_title.SetText(0, 0, text);
    m_title.UpdateTexture();
}

void COptionsScreen::HideArrows() {
    for (CSpriteButton& arrow : m_arrows) arrow.SetState(CSpriteButton::kHidden);
}

void COptionsScreen::BuildTab(int32_t tab) {
    switch (tab) {
    case kGraphicsTab: BuildGraphicsTab(); break;
    case kSoundTab: BuildSoundTab(); break;
    default: BuildKeyTab(); break;
    }
}

// The rows of a tab, no row selected, arrows hidden, the tab's title.
template <size_t N>
static void FillRows(CListBox& list, const char* const (&rows)[N]) {
    list.Clear();
    for (size_t i = 0; i < N; ++i) list.InsertItem(int32_t(i), 0xFFFFFF, rows[i], int32_t(i));
    list.DrawItems();
    list.Select(-1);
}

void COptionsScreen::BuildGraphicsTab() {
    static const char* const kRows[] = {SJIS("影を表示する")};
    FillRows(m_list, kRows);
    for (auto& value : m_values) value[0] = '\0';
    // The setter is used to draw the current value; it stores the same value again and reapplies
    // it.
    SetShadow(m_config->GetSettings()->shadows);
    m_row = -1;
    HideArrows();
    SetTitle(kTitles[kGraphicsTab]);
}

void COptionsScreen::BuildSoundTab() {
    static const char* const kRows[] = {SJIS("効果音"), SJIS("ＢＧＭ"), SJIS("効果音クオリティ")};
    FillRows(m_list, kRows);
    for (auto& value : m_values) value[0] = '\0';
    const ConfigBlock& block = *m_config->GetSettings();
    SetSoundEffect(block.soundEffects);
    SetBgm(block.music);
    SetSoundQuality(block.quality);
    m_row = -1;
    HideArrows();
    SetTitle(kTitles[kSoundTab]);
}

void COptionsScreen::BuildKeyTab() {
    FillRows(m_list, kKeyRows);
    for (auto& value : m_values) value[0] = '\0';
    for (int32_t slot = 0; slot < kKeySlots; ++slot) SetKeyBinding(slot, m_config->GetSettings()->keys[slot]);
    m_row = -1;
    HideArrows();
    SetTitle(kTitles[kKeyTab]);
}

void COptionsScreen::ResetKeys() {
    // The column runs from y 7 to 7 + 16 * 12 = 199, all twelve rows at once.
    gfx::RECT column{kKeyValueLeft, kFirstRowY, kValueRight, RowY(kKeySlots)};
    m_rows.ClearRect(&column);
    for (auto& value : m_values) value[0] = '\0';
    const ConfigBlock defaults = CConfig::Defaults();
    for (int32_t slot = 0; slot < kKeySlots; ++slot) SetKeyBinding(slot, defaults.keys[slot]);
}

void COptionsScreen::ResetTab() {
    switch (m_tab) {
    case kGraphicsTab: SetShadow(1); break;
    case kSoundTab:
        SetSoundEffect(1);
        SetBgm(1);
        SetSoundQuality(0);
        break;
    default: ResetKeys(); break;
    }
}

void COptionsScreen::TabFadeIn() {
    const int32_t n = ++m_fadeCounter;
    // Rebuilt at step 1, when the old list has faded out, so the change of rows isn't seen at full
    // strength.
    if (n == 1) BuildTab(m_tab);
    FadeTab(n, true);
    // Step 20 gives 0.1 + 0.045 * 20 = 1 and 0.05 * 20 = 1, the full look, and ends the fade in
    // the same call.
    if (n > 19) {
        m_fadeCounter = 0;
        m_tabPhase = kTabActive;
        if (m_tab == kKeyTab) m_row = -1;
    }
}

void COptionsScreen::TabFadeOut() {
    const int32_t n = ++m_fadeCounter;
    FadeTab(n, false);
    if (n > 19) {
        m_fadeCounter = 0;
        m_tabPhase = kTabFadedOut;
    }
}

// The list and the title label of a tab fade.
void COptionsScreen::FadeTab(int32_t n, bool appear) {
    const float k = float(n);
    m_list.SetScale(1.0f, appear ? 0.1f + 0.045f * k : 1.0f - 0.045f * k);
    m_list.SetAlpha(appear ? 0.05f * k : 1.0f - 0.05f * k);
    m_title.SetAlpha(appear ? 0.05f * k : 1.0f - 0.05f * k);
}

// Returns -1 for a click on the left arrow, 1 for the right and 0 for neither.
int32_t COptionsScreen::SelectRowAndArrows(const MouseBlock* mouse) {
    if (m_list.Input(mouse) == CListBox::kSelected) {
        const int32_t r = m_list.GetSelected();
        if (r != m_row) {
            for (int side = 0; side < 2; ++side) {
                // Only the first choice brings the arrows out of hiding; later ones just move
                // them. Row 2 puts them at y 16 * 2 + 189 = 221.
                if (m_row == -1) m_arrows[size_t(side)].SetState(CSpriteButton::kNormal);
                m_arrows[size_t(side)].SetPosition(kArrowX[side], kRowPitch * r + kArrowY);
            }
            PlaySound(m_hoverSound);
        }
        m_row = r;
    }
    if (m_row < 0) return 0;
    if (m_arrows[0].Input(mouse) == CSpriteButton::kClicked) return -1;
    if (m_arrows[1].Input(mouse) == CSpriteButton::kClicked) return 1;
    return 0;
}

void COptionsScreen::TabActive(const MouseBlock* mouse, bool buttonClicked) {
    if (m_tab == kKeyTab) {
        if (!buttonClicked) KeyTabActive(mouse);
        return;
    }
    const int32_t arrow = SelectRowAndArrows(mouse);
    if (arrow == 0) return;
    ConfigBlock& block = *m_config->GetSettings();
    if (m_tab == kGraphicsTab) {
        if (m_row == 0) SetShadow(block.shadows ? 0 : 1);
        return;
    }
    switch (m_row) {
    case 0:
        // Acts only when the arrow changes something: left (-1) with the effects on compares true
        // with true and turns them off, while right with them on compares false with true and does
        // nothing.
        if ((arrow < 0) == (block.soundEffects != 0)) SetSoundEffect(arrow > 0);
        break;
    case 1:
        if ((arrow < 0) == (block.music != 0)) SetBgm(arrow > 0);
        break;
    case 2:
        if (arrow < 0 && block.quality == 0) SetSoundQuality(1);
        if (arrow > 0 && block.quality == 1) SetSoundQuality(0);
        break;
    default: break;
    }
}

// The first key going down in the frame, else the first mouse button released; 0 for none.
int32_t COptionsScreen::TakeBindingInput() const {
    CInputRecorder* recorder = m_owner ? m_owner->GetInputRecorder() : nullptr;
    if (!recorder) return 0;
    for (uint32_t event : recorder->GetKeyboardState()->events) {
        // The low byte is the key code, so keys lie in 0 to 255, below every mouse code.
        if (event & kKeyEventPress) return int32_t(event & 0xFF);
    }
    const MouseBlock& mouse = *recorder->GetMouseState();
    for (int32_t n = 0; n < 8; ++n) {
        // Up now and changed in this frame means just released. Button 0 becomes 0x10000 and
        // button 2 becomes 0x30000, so a mouse code can't be mistaken for a key.
        if (mouse.buttons[n] == 0 && mouse.changed[n] != 0) return (n + 1) << 16;
    }
    return 0;
}

void COptionsScreen::KeyTabActive(const MouseBlock* mouse) {
    if (m_row < 0) {
        // While no row is chosen the list takes the mouse. Once one is, the list gets no more
        // input while the row waits for a key or button, with the prompt in its cell.
        if (m_list.Input(mouse) != CListBox::kSelected) return;
        const int32_t r = m_list.GetSelected();
        ClearCell(kKeyValueLeft, r);
        DrawValue(kKeyValueLeft, r, SJIS("キーを押して下さい"));
        m_rows.UpdateTexture();
        PlaySound(m_hoverSound);
        m_row = r;
        // Leaves the binding to a later call, so input of this same frame isn't stored as the key.
        return;
    }
    const int32_t code = TakeBindingInput();
    if (code == 0) return;
    ClearCell(kKeyValueLeft, m_row);
    SetKeyBinding(m_row, code);
    m_list.Select(-1);
    m_row = -1;
}

// ---- screen fades

void COptionsScreen::FadeScreen(int32_t n, bool appear) {
    const float s = appear ? 0.1f + 0.045f * float(n) : 1.0f - 0.045f * float(n);
    const float a = appear ? 0.05f * float(n) : 1.0f - 0.05f * float(n);
    for (auto [group, cell] : {std::pair{m_main, m_header}, std::pair{m_strip, m_bottom}}) {
        if (!group) continue;
        group->SetScale(cell, 1.0f, s);
        group->SetAlpha(cell, a);
    }
    for (CSpriteButton& b : m_buttons) {
        b.SetScale(1.0f, s);
        b.SetAlpha(a);
    }
    m_list.SetScale(1.0f, s);
    m_list.SetAlpha(a);
    m_help.SetAlpha(a);
    // Both lines rest at step 20: 885 - 280 = 605 for the help and 280 - 238 = 42 for the title,
    // the places CreateWidgets gave them.
    m_help.SetPosition(appear ? 885 - 14 * n : 605 + 14 * n, 50);
    m_title.SetAlpha(a);
    m_title.SetPosition(appear ? 14 * n - 238 : 42 - 14 * n, 556);
    if (m_main) m_main->SetAlpha(m_panel, a);
}

bool COptionsScreen::FadeIn() {
    const int32_t n = ++m_fadeCounter;
    if (n == 1) PlaySound(m_openSound);
    // The last look belongs to step kFadeFrames; one more call only changes the phase.
    if (n >= kFadeFrames + 1) {
        m_fadeCounter = 0;
        m_phase = kActive;
        return true;
    }
    FadeScreen(n, true);
    return true;
}

bool COptionsScreen::FadeOut() {
    const int32_t n = ++m_fadeCounter;
    if (n >= kFadeFrames + 1) {
        m_fadeCounter = 0;
        m_phase = kFinished;
        return true;
    }
    FadeScreen(n, false);
    return true;
}

bool COptionsScreen::Active(const MouseBlock* mouse) {
    // A click that one of the screen's buttons took is not also a key tab's binding.
    bool buttonClicked = false;
    if (m_buttons[kBack].Input(mouse) == CSpriteButton::kClicked) {
        buttonClicked = true;
        m_nextScreen = m_network ? CMenuFrontEnd::kMultiTop : CMenuFrontEnd::kSingleTop;
        m_config->Save();
        // The counter is shared with the tab fades, so it is reset whenever a fade is started.
        m_fadeCounter = 0;
        m_phase = kFadeOut;
        HideArrows();
        PlaySound(m_cancelSound);
    }
    if (m_buttons[kDefaults].Input(mouse) == CSpriteButton::kClicked) {
        buttonClicked = true;
        PlaySound(m_decideSound);
        ResetTab();
    }
    for (int32_t tab = kGraphicsTab; tab <= kKeyTab; ++tab) {
        // The button of the current tab gets no input, so it can't be switched off by a click.
        if (tab == m_tab) continue;
        CSpriteButton& button = m_buttons[size_t(kGraphicsButton + tab)];
        if (button.Input(mouse) != CSpriteButton::kClicked || button.GetState() != CSpriteButton::kPressed) continue;
        for (int32_t other = kGraphicsTab; other <= kKeyTab; ++other) {
            if (other != tab) m_buttons[size_t(kGraphicsButton + other)].SetState(CSpriteButton::kNormal);
        }
        // FadeTab doesn't touch the arrows, so they would stay at full strength over the fading
        // list.
        HideArrows();
        // m_tab keeps the old tab until the fade-out is over, as TabFadeIn builds whatever m_tab
        // names.
        m_nextTab = tab;
        m_fadeCounter = 0;
        m_tabPhase = kTabFadeOut;
        PlaySound(m_decideSound);
    }
    switch (m_tabPhase) {
    case kTabFadeIn: TabFadeIn(); break;
    case kTabActive: TabActive(mouse, buttonClicked); break;
    case kTabFadeOut: TabFadeOut(); break;
    default: break;
    }
    // Checked after the switch, so the swap takes place in the last fade-out frame and step 1 of
    // the fade-in follows in the next.
    if (m_tabPhase == kTabFadedOut) {
        m_tab = m_nextTab;
        m_tabPhase = kTabFadeIn;
        m_fadeCounter = 0;
    }
    return true;
}
