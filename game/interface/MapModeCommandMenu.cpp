/*
 * Hit-tests the mouse against a two-level menu laid out at fixed screen coordinates and returns
 * the chosen result code. Init builds the sprites and texts; the menu starts closed, and Update
 * does nothing until SetState has opened it. Hovering over a main row makes Update pass that row's
 * state to SetState, which shows or hides the boxes and rewrites the shared sub-menu lines. Rows,
 * states and results are tied together by table index, so a change to one table must be carried
 * through the others.
 */
#include "game/interface/MapModeCommandMenu.h"

#include "engine/core/InputBlocks.h"
#include "engine/render/TextSurface.h"
#include "game/interface/MapMode.h"
#include "platform/encoding/Encoding.h"

namespace {

constexpr const char* kImage = "MapMode05.tga";
constexpr SpriteRect kMainBackground = {0, 0, 101, 108};
constexpr SpriteRect kHighlight = {2, 109, 99, 123};
constexpr SpriteRect kSubBackground = {0, 14, 101, 61};
constexpr SpriteRect kSubEdge = {0, 106, 101, 108};
constexpr int32_t kRowHeight = 15;
// Both edges count as inside, so the six rows cover y 196 to 285, exactly 90 pixels, and dividing
// by kRowHeight gives 0 to 5. While a sub-menu is open the band ends at x 92, one pixel before
// kSubLeft.
constexpr int32_t kMainX = 7, kMainTop = 196, kMainBottom = 285, kMainRight = 103, kMainRightWithSub = 92;
constexpr int32_t kSubLeft = 93, kSubHoverRight = 207, kSubClickLeft = 95, kSubClickRight = 191;
constexpr int32_t kSubHeight = 44;

struct TextPlace {
    int32_t x, y;
    SpriteRect strip;
    const char* text;
};

// Entry 0 is the title above the first row, so main row i has its text in entry i + 1.
constexpr TextPlace kMainTexts[1 + CMapModeCommandMenu::kItems] = {
    {7, 181, {102, 1, 199, 15}, "コマンド"},  {7, 196, {102, 16, 199, 30}, "移動"},
    {7, 211, {102, 31, 199, 45}, "攻撃"},      {7, 226, {102, 46, 199, 60}, "攻撃方法"},
    {7, 241, {102, 61, 199, 75}, "索敵"},      {7, 256, {102, 76, 199, 90}, "護衛"},
    {7, 271, {102, 91, 199, 105}, "プローブ設置"},
};
constexpr TextPlace kSubTexts[CMapModeCommandMenu::kSubLines] = {
    {95, 201, {102, 106, 199, 120}, "ルート移動"},
    {95, 216, {102, 121, 199, 135}, "フォーメーション"},
    {95, 231, {102, 136, 199, 150}, "停止"},
};
constexpr SpriteRect kPromptStrip = {1, 241, 255, 255};
constexpr int32_t kPromptX = 310, kPromptY = 60;

struct SubMenu {
    int32_t state;
    int32_t ownerRow;  // the main item that opens it
    int32_t top;       // the sub-menu box's top; its first line is 2 lower
    // A click returns this plus the line index, so the three results of a sub-menu must stay
    // consecutive and in line order in the Result enum.
    int32_t firstResult;
    const char* lines[3];
};

constexpr SubMenu kSubMenus[] = {
    {CMapModeCommandMenu::kMoveMenu, 0, 199, CMapModeCommandMenu::kRouteMove, {"ルート移動", "フォーメーション", "停止"}},
    {CMapModeCommandMenu::kAttackModeMenu, 2, 229, CMapModeCommandMenu::kNormalAttack, {"通常攻撃", "狙撃", "停止"}},
    {CMapModeCommandMenu::kSearchMenu, 3, 244, CMapModeCommandMenu::kRadarOn, {"レーダーＯＮ", "レーダーＯＦＦ", "スキャンニング"}},
};

// Null for kClosed, kMain and any state outside the table, which is how callers tell that no
// sub-menu belongs to it.
const SubMenu* SubMenuOf(int32_t state) {
    for (const SubMenu& menu : kSubMenus) {
        if (menu.state == state) return &menu;
    }
    return nullptr;
}

// The state hovering over each main row leads to.
constexpr int32_t kRowStates[CMapModeCommandMenu::kItems] = {2, 1, 4, 5, 1, 1};
// The result of a click on each main row (0: the row only opens its sub-menu).
constexpr int32_t kRowResults[CMapModeCommandMenu::kItems] = {0, CMapModeCommandMenu::kAttack, 0, 0,
                                                                CMapModeCommandMenu::kEscort, CMapModeCommandMenu::kProbe};

bool Inside(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

}  // namespace

CMapModeCommandMenu::CMapModeCommandMenu(MapMode* owner) : m_owner(owner) {}

CMapModeCommandMenu::~CMapModeCommandMenu() {
    // Members are destroyed only after this body has run, so the texts made from m_batch are reset
    // by hand to be gone before its Release.
    for (auto& text : m_mainTexts) text.reset();
    for (auto& text : m_subSurfaces) text.reset();
    m_promptSurface.reset();
    m_batch.Release();
}

// Returns true even when the batch cannot be created; the sprite indices then stay -1 and the text
// pointers null, hence the null tests on the texts throughout.
bool CMapModeCommandMenu::Init(int32_t) {
    if (m_owner && m_batch.Create(m_owner->GetVisualContext(), m_owner->GetImagePack(), 16, kImage)) {
        m_mainBackground = m_batch.Add(kMainBackground, 5, 180, false);
        m_mainHighlight = m_batch.Add(kHighlight, kMainX, kMainTop, false);
        m_subBackground = m_batch.Add(kSubBackground, kSubLeft, 199, false);
        m_subEdge = m_batch.Add(kSubEdge, kSubLeft, 246, false);
        m_subHighlight = m_batch.Add(kHighlight, kMainX, kMainTop, false);
        for (size_t i = 0; i < m_mainTexts.size(); ++i) {
            const TextPlace& place = kMainTexts[i];
            m_mainTexts[i] = MakeConsoleText(m_batch, place.x, place.y, place.strip, 12, false);
            Write(m_mainTexts[i].get(), place.text);
            if (m_mainTexts[i]) m_mainTexts[i]->SetVisible(false);
        }
        for (size_t i = 0; i < m_subSurfaces.size(); ++i) {
            const TextPlace& place = kSubTexts[i];
            m_subSurfaces[i] = MakeConsoleText(m_batch, place.x, place.y, place.strip, 12, false);
            Write(m_subSurfaces[i].get(), place.text);
            if (m_subSurfaces[i]) m_subSurfaces[i]->SetVisible(false);
        }
        m_promptSurface = MakeConsoleText(m_batch, kPromptX, kPromptY, kPromptStrip, 12, false);
        if (m_promptSurface) m_promptSurface->SetVisible(false);
    }
    for (size_t i = 0; i < m_subTexts.size(); ++i) m_subTexts[i] = kSubTexts[i].text;
    return true;
}

void CMapModeCommandMenu::Write(CTextSurface* surface, const char* utf8) {
    if (!surface) return;
    surface->SetText(4, 1, platform::Utf8ToCp932(utf8).c_str());
    surface->Update();
}

void CMapModeCommandMenu::SetPrompt(const char* utf8) {
    m_prompt = utf8 ? utf8 : "";
    Write(m_promptSurface.get(), m_prompt.c_str());
    if (m_promptSurface) m_promptSurface->SetVisible(true);
}

void CMapModeCommandMenu::Highlight(int32_t which, bool on, int32_t x, int32_t y) {
    const int32_t sprite = which == 0 ? m_mainHighlight : m_subHighlight;
    m_highlightOn[size_t(which)] = on;
    if (on) {
        // Left alone when the highlight goes off, so the position getters keep reporting the last
        // row.
        m_highlight[size_t(which)] = {x, y};
        m_batch.Move(sprite, x, y);
    }
    m_batch.Show(sprite, on);
}

void CMapModeCommandMenu::ShowMain(bool shown) {
    m_batch.Show(m_mainBackground, shown);
    if (!shown) Highlight(0, false);
    else m_batch.Show(m_mainHighlight, true), m_highlightOn[0] = true;
    for (auto& text : m_mainTexts) {
        if (text) text->SetVisible(shown);
    }
}

void CMapModeCommandMenu::ShowSub(bool shown) {
    m_batch.Show(m_subBackground, shown);
    m_batch.Show(m_subEdge, shown);
    for (auto& text : m_subSurfaces) {
        if (text) text->SetVisible(shown);
    }
    Highlight(1, false);
}

void CMapModeCommandMenu::SetState(int32_t state) {
    // Update calls this in every frame the mouse rests on a main row; the early return spares
    // moving the sprites and rewriting the texts each time.
    if (state == m_state) return;
    m_state = state;
    if (state == kClosed) {
        ShowMain(false);
        ShowSub(false);
        return;
    }
    if (state == kMain) {
        ShowMain(true);
        ShowSub(false);
        return;
    }
    // The main box is left as it is, since Update reaches a sub-menu only from an open menu. A
    // state without a table entry is stored but changes no sprite.
    const SubMenu* sub = SubMenuOf(state);
    if (!sub) return;
    m_batch.Move(m_subBackground, kSubLeft, sub->top);
    m_batch.SetRect(m_subBackground, kSubBackground);
    m_batch.Move(m_subEdge, kSubLeft, sub->top + 47);
    for (int32_t line = 0; line < kSubLines; ++line) {
        m_subTexts[size_t(line)] = sub->lines[line];
        if (CTextSurface* text = m_subSurfaces[size_t(line)].get()) {
            text->SetPosition(kSubClickLeft, sub->top + 2 + kRowHeight * line);
            Write(text, sub->lines[line]);
        }
    }
    ShowSub(true);
}

int32_t CMapModeCommandMenu::Update(const MouseBlock* mouse) {
    if (m_state == kClosed || !mouse) return kNothing;
    const int32_t x = mouse->clientX, y = mouse->clientY;
    const int32_t edge = m_state == kMain ? kMainRight : kMainRightWithSub;
    const bool inMainBand = Inside(x, y, kMainX, kMainTop, edge, kMainBottom);
    if (inMainBand) {
        // For example y = 230 gives row 34 / 15 = 2, so the bar moves to y 226 and kAttackModeMenu
        // opens.
        const int32_t row = (y - kMainTop) / kRowHeight;
        Highlight(0, true, kMainX, kMainTop + kRowHeight * row);
        SetState(kRowStates[row]);
    }
    bool inPart = false;
    // Looked up after the band's SetState, so a sub-menu opened just now is already handled in
    // this frame.
    const SubMenu* sub = SubMenuOf(m_state);
    if (m_state == kMain) {
        inPart = Inside(x, y, kMainX, kMainTop, kMainRight, kMainBottom);
        if (inPart) Highlight(0, true, kMainX, kMainTop + kRowHeight * ((y - kMainTop) / kRowHeight));
        else Highlight(0, false);
    } else if (sub) {
        const int32_t y0 = sub->top + 2;
        Highlight(0, true, kMainX, kMainTop + kRowHeight * sub->ownerRow);
        inPart = Inside(x, y, kSubLeft, y0, kSubHoverRight, y0 + kSubHeight);
        if (inPart) Highlight(1, true, kSubClickLeft, y0 + kRowHeight * ((y - y0) / kRowHeight));
        else Highlight(1, false);
    }
    // Leaving both boxes folds the sub-menu away. The sub pointer still names the old one, but a
    // click now takes the kMain branch below and never reads it.
    if (!inMainBand && !inPart) SetState(kMain);

    // The choice is made when the left button is released, not when it is pressed.
    const bool click = mouse->changed[0] && !mouse->buttons[0];
    if (!click) return kNothing;
    if (m_state == kMain) {
        if (Inside(x, y, kMainX, kMainTop, kMainRight, kMainBottom)) return kRowResults[(y - kMainTop) / kRowHeight];
        return kNothing;
    }
    if (sub) {
        const int32_t y0 = sub->top + 2;
        if (Inside(x, y, kSubClickLeft, y0, kSubClickRight, y0 + kSubHeight)) {
            const int32_t line = (y - y0) / kRowHeight;
            SetState(kMain);
            return sub->firstResult + line;
        }
    }
    return kNothing;
}

bool CMapModeCommandMenu::Draw() {
    m_batch.Draw();
    return true;
}
