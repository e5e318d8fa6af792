/*
 * Plays a mission briefing from a script of pages, events and actions. Load builds the widgets,
 * the script and its picture cells and enters page 0; from then on an Active call handles the
 * buttons and runs one Step. Step fires the actions due on the current m_pageFrame, whose handlers
 * set up positions, speeds and counters, and UpdateText, UpdateScroll and UpdateCells carry those
 * forward. GoToPage restores the state a page starts from by replaying the earlier pages through
 * Seek. A script cell number is also the index into m_cells, and an image number the index into
 * m_pictures.
 */
#include "game/menus/BriefingScreen.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <string>

#include "engine/core/PackFile.h"
#include "engine/render/Sprite.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/MenuParts.h"
#include "game/shell/Bgm.h"
#include "game/shell/BgmMgr.h"
#include "game/shell/PlayerData.h"
#include "platform/encoding/Encoding.h"

namespace {

using gfx::RECT;

constexpr int32_t kHeaderRect[4] = {1, 1, 801, 71};
constexpr int32_t kStripSingleRect[4] = {1, 602, 801, 655};
constexpr int32_t kStripNetworkRect[4] = {1, 656, 801, 709};
constexpr int32_t kLeftPanelRect[4] = {337, 72, 787, 620};
constexpr int32_t kBackingRect[4] = {5, 476, 332, 594};
constexpr RECT kBackNormal{337, 621, 438, 649}, kBackHover{337, 650, 438, 678}, kBackPressed{337, 679, 438, 707};
constexpr RECT kBackLabel{337, 708, 438, 736};
constexpr RECT kPreviousNormal{292, 76, 307, 92}, kPreviousHover{826, 1, 841, 17};
constexpr RECT kNextNormal{314, 76, 329, 92}, kNextHover{853, 1, 868, 16};
constexpr RECT kPanelTop{1, 72, 336, 95}, kPanelMiddle{1, 95, 336, 471}, kPanelBottom{1, 471, 336, 475};
constexpr RECT kCaptionArea{1, 595, 336, 618};
constexpr RECT kHelpArea{337, 737, 538, 758};
constexpr RECT kTitleArea{337, 759, 538, 780};
constexpr int32_t kPanelX = 437, kPanelY = 125;
constexpr int32_t kHelpX = 652, kHelpY = 47, kTitleX = 42, kTitleY = 556;
// The right edge of the text slot areas made in Load, so a source rectangle from 1 to here shows a
// whole line.
constexpr int32_t kFullLineRight = 328;

// Drops the fraction toward zero: 441.9 becomes 441 and -0.5 becomes 0. The value must fit
// int32_t, or the conversion is undefined.
int32_t Trunc(float v) { return static_cast<int32_t>(v); }

// A full-width digit, "０" to "９".
std::string WideDigit(int32_t digit) {
    // Shift-JIS keeps the full-width digits in a row from 0x82 0x4F to 0x82 0x58, so 7 is 0x82
    // 0x56. The digit must be 0 to 9.
    const char bytes[3] = {char(0x82), char(0x4F + digit), 0};
    return bytes;
}

}  // namespace

CBriefingScreen::CBriefingScreen(CMenuFrontEnd* owner) : CMenuScreen(owner) {}

CBriefingScreen::~CBriefingScreen() { Release(); }

void CBriefingScreen::BuildScript(CBriefingScript& script, int32_t progress) { script.BuildBriefing(progress); }

// Progress 4 gives "05", 9 gives "10" and 12 gives "13"; the first field takes the tens and
// whatever lies above them.
std::string CBriefingScreen::TitleText(int32_t progress) {
    // A saved progress may be any number; the mission's is figured without overflow.
    const int64_t number = progress == 10 ? 0 : int64_t{progress} + 1;
    char title[64];
    std::snprintf(title, sizeof title, SJIS("ブリーフィング － ミッション%lld%lld"), static_cast<long long>(number / 10),
                  static_cast<long long>(number % 10));
    return title;
}

// The pointer goes straight into m_cells, so it must not be kept past a Release or another Load.
// An index outside the script's cells gives null.
const BriefCellState* CBriefingScreen::GetCellState(int32_t cell) const {
    return cell >= 0 && size_t(cell) < m_cells.size() ? &m_cells[size_t(cell)] : nullptr;
}

CTextLabel* CBriefingScreen::GetTextLine(int32_t i) {
    return i >= 0 && i < kTextSlots ? &Slot(i).label : nullptr;
}

bool CBriefingScreen::Load() {
    CPlayerData* player = m_owner->GetPlayerData(0);
    // Without player data the progress is 10, which the title and the caption both write as
    // mission 00.
    m_progress = player ? player->GetProgress()->progress : 10;
    m_main = menu::CreateGroup(m_visual, m_owner->GetSpritePack(), "Breafing01.tga", 25);
    m_strip = menu::CreateGroup(m_visual, m_owner->GetSpritePack(), "top_kyoutuu01.bmp", 1);
    if (m_main) {
        m_header = m_main->AddSprite(kHeaderRect, 0, 0, 1, true);
        m_leftPanel = m_main->AddSprite(kLeftPanelRect, 2, 59, 1, true);
    }
    if (m_strip) {
        const bool single = m_owner->GetScreenId() == CMenuFrontEnd::kBriefing;
        m_stripSprite = m_strip->AddSprite(single ? kStripSingleRect : kStripNetworkRect, 0, 547, 1, true);
    }
    CreateWidgets();
    // The script has to be built before CreatePictures, which sizes the pictures and cells from
    // it, and before GoToPage, which reads its page count. CreateWidgets comes earlier still,
    // because GoToPage writes into the caption label made there.
    BuildScript(m_script, m_progress);
    for (int32_t k = 0; k < kTextSlots; ++k) {
        // Each slot owns a row of the sheet 14 pixels high; the last, k = 5, covers 688 to 702.
        const RECT area{1, 618 + 14 * k, 328, 632 + 14 * k};
        if (m_main) m_slots[size_t(k)].label.Create(menu::Label(m_main, 0, 0, 0, area, 12));
        m_slots[size_t(k)].label.Clear();
        m_slots[size_t(k)].label.UpdateTexture();
    }
    m_firstSlot = 0;
    m_lineCount = 0;
    CreatePictures();
    GoToPage(0);
    m_openSound = m_owner->GetOpenSound();
    m_decideSound = m_owner->GetDecideSound();
    m_cancelSound = m_owner->GetCancelSound();
    m_phase = kFadeIn;
    m_fadeCounter = 0;
    FadeIn();
    return true;
}

void CBriefingScreen::CreateWidgets() {
    if (!m_main) return;
    m_back.Create(menu::PushButton(m_main, 1, 671, 86, kBackNormal, kBackHover, kBackPressed));
    m_backLabel.Create(menu::Label(m_main, 671, 86, 0, kBackLabel, 15));
    m_backLabel.SetText(35, 7, SJIS("戻る"));
    m_backLabel.UpdateTexture();
    m_back.AttachLabel(&m_backLabel);

    ListBoxDesc panel;
    panel.sprite = m_main;
    panel.x = kPanelX, panel.y = kPanelY;
    panel.layer = 1;
    panel.frameTop = kPanelTop, panel.frameMiddle = kPanelMiddle, panel.frameBottom = kPanelBottom;
    m_panel.Create(panel);
    m_backing = m_main->AddSprite(kBackingRect, kPanelX + 4, kPanelY + 281, 1, true);
    // The attach offsets repeat the offsets in the sprite's own position (4 and 281 from the
    // panel's corner). Change them together, here and for the two page buttons below.
    m_panel.AttachSprite(m_backing, 4, 281);
    m_previous.Create(menu::PushButton(m_main, 0, kPanelX + 290, kPanelY + 4, kPreviousNormal, kPreviousHover, {}));
    m_panel.AttachButton(0, &m_previous, 290, 4);
    m_next.Create(menu::PushButton(m_main, 0, kPanelX + 312, kPanelY + 4, kNextNormal, kNextHover, {}));
    m_panel.AttachButton(1, &m_next, 312, 4);
    m_caption.Create(menu::Label(m_main, kPanelX, kPanelY, 1, kCaptionArea, 15));
    m_panel.AttachCaptionLabel(&m_caption, 0, 0);

    m_help.Create(menu::Label(m_main, kHelpX, kHelpY, 0, kHelpArea, 15));
    m_help.SetText(0, 0, SJIS("作戦内容を確認します"));
    m_help.UpdateTexture();
    m_title.Create(menu::Label(m_main, kTitleX, kTitleY, 0, kTitleArea, 15));
    m_title.SetText(0, 0, TitleText(m_progress).c_str());
    m_title.UpdateTexture();
}

void CBriefingScreen::CreatePictures() {
    m_picturePack = std::make_unique<CPackFile>();
    m_picturePack->Open((std::string(m_owner->GetDirectory()) + "\\Data\\Briefing.dat").c_str());
    for (int32_t i = 0; i < m_script.GetImageCount(); ++i) {
        const BriefImage* image = m_script.GetImage(i);
        // The result is pushed even when it is null, because cell->image indexes this vector.
        // Entries are appended, so Release must have emptied it before another Load.
        m_pictures.push_back(
            menu::CreateGroup(m_visual, m_picturePack.get(), image->file, uint32_t(std::max(image->cellCount, 1))));
    }
    m_cells.assign(size_t(m_script.GetCellCount()), BriefCellState{});
    for (int32_t i = 0; i < m_script.GetCellCount(); ++i) {
        const BriefCell* cell = m_script.GetCell(i);
        BriefCellState& state = m_cells[size_t(i)];
        // A cell with an image number out of range, or with a null group, gets no batch but still
        // takes its place, so the script's cell numbers stay right. The code that touches cell
        // sprites tests batch first.
        state.batch = cell->image >= 0 && size_t(cell->image) < m_pictures.size() ? m_pictures[size_t(cell->image)] : nullptr;
        const int32_t rect[4] = {cell->left, cell->top, cell->right, cell->bottom};
        if (state.batch) state.sprite = state.batch->AddSprite(rect, 0, 0, 0, false);
        state.x = float(kAreaLeft), state.y = float(kAreaTop);
    }
}

void CBriefingScreen::Release() {
    m_back.Release();
    m_backLabel.Release();
    m_panel.Release();
    m_previous.Release();
    m_next.Release();
    m_caption.Release();
    m_help.Release();
    m_title.Release();
    for (TextSlot& slot : m_slots) slot.label.Release();
    menu::ReleaseGroup(m_main);
    menu::ReleaseGroup(m_strip);
    // The cells hold bare pointers to these groups, so m_cells is cleared in the same call.
    for (CSprite*& picture : m_pictures) menu::ReleaseGroup(picture);
    m_pictures.clear();
    m_picturePack.reset();
    m_script.Clear();
    m_cells.clear();
    if (m_track) m_track->Release();
    // Cleared so that the destructor's own call to Release does not let the track go twice.
    m_track = nullptr;
}

bool CBriefingScreen::Draw() {
    if (m_strip) m_strip->Draw(0, 1);
    if (m_main) m_main->Draw(0, 1);
    for (CSprite* picture : m_pictures)
        if (picture) picture->Draw(0, 1);
    return true;
}

// Applies one fade step to the parts that fade together. The page buttons, caption and backing get
// no call of their own, being attached to m_panel, and the back label is attached to m_back. Text
// lines and picture cells are left out, so FadeOut handles them itself.
void CBriefingScreen::SetFade(float scale, float alpha, int32_t helpX, int32_t titleX) {
    if (m_main) {
        m_main->SetScale(m_header, 1.0f, scale);
        m_main->SetAlpha(m_header, alpha);
        m_main->SetAlpha(m_leftPanel, alpha);
    }
    if (m_strip) {
        m_strip->SetScale(m_stripSprite, 1.0f, scale);
        m_strip->SetAlpha(m_stripSprite, alpha);
    }
    m_back.SetScale(1.0f, scale);
    m_back.SetAlpha(alpha);
    m_panel.SetScale(1.0f, scale);
    m_panel.SetAlpha(alpha);
    m_help.SetAlpha(alpha);
    m_help.SetPosition(helpX, kHelpY);
    m_title.SetAlpha(alpha);
    m_title.SetPosition(titleX, kTitleY);
}

bool CBriefingScreen::FadeIn() {
    const int32_t n = FadeStep(kFadeFrames, kActive, m_openSound);
    if (n == 0) return true;
    // At n = 20 this lands on the resting state: scale and alpha 1.0, help text at 932 - 280 = 652
    // (kHelpX), title at 280 - 238 = 42 (kTitleX). The help text slides in from the right and the
    // title from the left. If either constant changes, 932 or 238 must change with it.
    SetFade(0.1f + 0.045f * float(n), 0.05f * float(n), 932 - 14 * n, 14 * n - 238);
    return true;
}

bool CBriefingScreen::FadeOut() {
    // Text lines and pictures disappear in one go while the counter is still 0; the other parts
    // then shrink and fade without them.
    if (m_fadeCounter == 0) {
        for (TextSlot& slot : m_slots) slot.label.SetAlpha(0.0f);
        for (const BriefCellState& cell : m_cells)
            if (cell.batch) cell.batch->SetAlpha(cell.sprite, 0.0f);
    }
    const int32_t n = FadeStep(kFadeFrames, kFinished);
    if (n == 0) return true;
    // The fade-in path run backwards: at n = 20 the scale is 0.1, alpha 0, the help text at 932
    // and the title at -238.
    SetFade(1.0f - 0.045f * float(n), 1.0f - 0.05f * float(n), kHelpX + 14 * n, kTitleX - 14 * n);
    return true;
}

bool CBriefingScreen::Active(const MouseBlock* mouse) {
    if (m_back.Input(mouse) == CSpriteButton::kClicked) {
        Leave(m_owner->GetScreenId() == CMenuFrontEnd::kBriefing ? CMenuFrontEnd::kSingleTop : CMenuFrontEnd::kLobby);
        PlaySound(m_cancelSound);
    }
    if (m_previous.Input(mouse) == CSpriteButton::kClicked) {
        // On page 0 this asks for page 0 again, which GoToPage ignores, so the page does not
        // restart; the sound plays all the same.
        GoToPage(m_page > 0 ? m_page - 1 : 0);
        PlaySound(m_decideSound);
    }
    if (m_next.Input(mouse) == CSpriteButton::kClicked) {
        if (m_page < m_script.GetPageCount() - 1) GoToPage(m_page + 1);
        PlaySound(m_decideSound);
    }
    m_panel.Input(mouse);
    // Neither fade calls Step, so the page's clock stands still during them. When a button has
    // just changed the page, this same call already plays frame 0 of the new one.
    Step();
    return true;
}

// ---- The page player ----

bool CBriefingScreen::GoToPage(int32_t page) {
    const int32_t count = m_script.GetPageCount();
    if (page < 0) page = 0;
    // With five pages, a request for page 7 becomes 4. An empty script gives -1, which is what
    // m_page holds on a new screen, so nothing happens.
    if (page >= count - 1) page = count - 1;
    // Asking for the current page must not disturb it: OnNextPage depends on this to let the last
    // page play on. A new screen starts at -1, so Load's request for page 0 gets through.
    if (page == m_page) return true;
    m_page = page;
    m_pageFrame = 0;
    m_lineCount = 0;
    // Cells are hidden before the replay, so the page opens with just those that the earlier
    // pages' last show actions left on.
    for (BriefCellState& cell : m_cells) {
        if (!cell.shown) continue;
        if (cell.batch) cell.batch->SetVisible(cell.sprite, false);
        cell.shown = 0;
    }
    // The replay begins at page 0 whether the player goes forward or back, because an action
    // describes only its own change: page 3 needs the outcome of pages 0, 1 and 2 in that order.
    // Event frames play no part here.
    for (int32_t p = 0; p < page; ++p)
        for (const BriefEvent& event : m_script.GetPage(p)->events)
            for (const BriefAction& action : event.actions) Seek(action);
    for (TextSlot& slot : m_slots) {
        slot.label.Clear();
        slot.label.UpdateTexture();
    }
    WriteCaption();
    return true;
}

// An earlier page's action at its end state; text and music are skipped.
void CBriefingScreen::Seek(const BriefAction& action) {
    // Type and payload must agree, here and in the branches below; an action where they differ is
    // passed over.
    if (const auto* scroll = std::get_if<BriefScroll>(&action.data); scroll && action.type == kBriefMapScroll) {
        m_scrollX = float(scroll->toX), m_scrollY = float(scroll->toY);
        m_scrollVelocityX = m_scrollVelocityY = 0;
        // Zero and not -1, so the next UpdateScroll still makes one pass without movement. That
        // pass places the map cells by the final scroll, even those whose move was replayed before
        // a later scroll.
        m_scrollSteps = 0;
    } else if (const auto* move = std::get_if<BriefMove>(&action.data); move && action.type == kBriefMoveCell) {
        if (move->cell < 0 || size_t(move->cell) >= m_cells.size()) return;
        BriefCellState& cell = m_cells[size_t(move->cell)];
        if (move->mode == 0) {
            cell.x = float(move->toX + kAreaLeft), cell.y = float(move->toY + kAreaTop);
        } else if (move->mode == 1) {
            cell.mapX = float(move->toX), cell.mapY = float(move->toY);
            cell.x = float(move->toX) - m_scrollX + kAreaLeft, cell.y = float(move->toY) - m_scrollY + kAreaTop;
        }
        cell.velocityX = cell.velocityY = 0;
        // Only the stored position has changed so far, not the sprite. Zero steps leaves
        // UpdateCells one pass in which it puts the sprite of a shown cell in place.
        cell.steps = 0;
        cell.mode = move->mode;
    } else if (const auto* values = std::get_if<BriefCellValues>(&action.data); values && action.type == kBriefCellValues) {
        if (values->cell < 0 || size_t(values->cell) >= m_cells.size()) return;
        BriefCellState& cell = m_cells[size_t(values->cell)];
        for (int i = 0; i < 3; ++i) cell.values[i] = float(values->to[i]), cell.rates[i] = 0;
        cell.valueSteps = 0;
    } else if (const auto* rect = std::get_if<BriefCellRect>(&action.data); rect && action.type == kBriefCellRect) {
        OnCellRect(*rect);
    } else if (const auto* show = std::get_if<BriefShow>(&action.data); show && action.type == kBriefShowCell) {
        OnShowCell(*show);
    }
}

void CBriefingScreen::WriteCaption() {
    // Progress 4 is written as 05 and 9 as 10, in full-width digits; anything above 9 becomes 00.
    const int32_t number = m_progress > 9 ? 0 : m_progress + 1;
    const std::string digits = WideDigit(number / 10 % 10) + WideDigit(number % 10);
    char text[64];
    std::snprintf(text, sizeof text, SJIS("ミッション %s"), digits.c_str());
    m_caption.SetText(13, 4, text);
    std::snprintf(text, sizeof text, "%d / %d", m_page + 1, m_script.GetPageCount());
    // Drawn into the same label as the mission text. m_page counts from 0, so the second of five
    // pages reads "2 / 5".
    m_caption.DrawText(240, 5, text);
    m_caption.UpdateTexture();
}

bool CBriefingScreen::Step() {
    if (m_page >= m_script.GetPageCount()) return true;
    const BriefPage* page = m_script.GetPage(m_page);
    if (!page) return false;
    for (const BriefEvent& event : page->events) {
        // The whole list is searched on each Step, so a page's events need not be sorted by frame.
        // Events that share a frame run in list order.
        if (event.frame != m_pageFrame) continue;
        for (const BriefAction& action : event.actions) {
            switch (action.type) {
            case kBriefTextLine:
                if (const auto* line = std::get_if<BriefTextLine>(&action.data)) OnTextLine(*line);
                break;
            case kBriefMapScroll:
                if (const auto* scroll = std::get_if<BriefScroll>(&action.data)) OnMapScroll(*scroll);
                break;
            case kBriefMoveCell:
                if (const auto* move = std::get_if<BriefMove>(&action.data)) OnMoveCell(*move);
                break;
            case kBriefCellValues:
                if (const auto* values = std::get_if<BriefCellValues>(&action.data)) OnCellValues(*values);
                break;
            case kBriefCellRect:
                if (const auto* rect = std::get_if<BriefCellRect>(&action.data)) OnCellRect(*rect);
                break;
            case kBriefShowCell:
                if (const auto* show = std::get_if<BriefShow>(&action.data)) OnShowCell(*show);
                break;
            case kBriefPlayTrack:
                if (const auto* track = std::get_if<BriefTrack>(&action.data)) OnPlayTrack(*track);
                break;
            case kBriefNextPage:
                // The new page starts next frame; on the last page the event runs once and
                // the page plays on.
                if (OnNextPage()) return true;
                break;
            default: break;
            }
        }
    }
    // The scroll moves before the cells, so that UpdateCells clips a map cell at its place for
    // this frame.
    UpdateText();
    UpdateScroll();
    UpdateCells();
    // Not reached when a next-page action has changed the page. Counting then would start the new
    // page at frame 1 and lose its frame 0 events.
    ++m_pageFrame;
    return true;
}

void CBriefingScreen::OnTextLine(const BriefTextLine& line) {
    // With the window full, the ring turns by one and the oldest slot becomes the bottom line,
    // without copying any text. If m_firstSlot was 2 it becomes 3, and position 5 is slot (3 + 5)
    // % 6 = 2, the former top line.
    if (m_lineCount == kTextSlots) m_firstSlot = (m_firstSlot + 1) % kTextSlots;
    TextSlot& slot = Slot(m_lineCount == kTextSlots ? kTextSlots - 1 : m_lineCount);
    // The extra zero byte ends the string even when the script's text fills its whole field.
    char text[sizeof line.text + 1] = {};
    std::memcpy(text, line.text, sizeof line.text);
    slot.label.SetText(0, 0, text);
    slot.label.UpdateTexture();
    slot.ticks = 0;
    slot.framesPerStep = line.framesPerChar;
    RECT rect;
    slot.label.GetSourceRect(&rect);
    rect.left = 1;
    // A typed line starts with no width and is widened by UpdateText; one without a typing speed
    // shows in full at once.
    rect.right = line.framesPerChar > 0 ? 1 : kFullLineRight;
    slot.label.SetSourceRect(rect);
    // A turn of the ring moves the lines up one place, so all six labels are set again: position 0
    // at y 415, position 5 at 490.
    for (int32_t i = 0; i < kTextSlots; ++i) Slot(i).label.SetPosition(kTextX, kTextY + kTextPitch * i);
    m_lineCount = std::min(m_lineCount + 1, kTextSlots);
}

void CBriefingScreen::UpdateText() {
    for (int32_t i = 0; i < m_lineCount; ++i) {
        TextSlot& slot = Slot(i);
        if (slot.framesPerStep > 0) {
            RECT rect;
            slot.label.GetSourceRect(&rect);
            rect.left = 1;
            // Whole-number division makes the line grow in jumps. With framesPerStep 3, ticks 0 to
            // 2 show nothing, ticks 3 to 5 show 12 pixels and tick 6 brings right to 25. The last
            // width that fits is 27 jumps, right = 325; the next would ask for 337, past 328.
            rect.right = 1 + kRevealStep * (slot.ticks / slot.framesPerStep);
            slot.label.SetSourceRect(rect);  // refused beyond the label's width
        }
        ++slot.ticks;
    }
}

void CBriefingScreen::OnMapScroll(const BriefScroll& scroll) {
    m_scrollX = float(scroll.fromX), m_scrollY = float(scroll.fromY);
    if (scroll.frames > 0) {
        // Moving from 0 to 100 in 50 frames gives 2.0 pixels a frame. The test above keeps a zero
        // frame count out of the division.
        m_scrollVelocityX = float(scroll.toX - scroll.fromX) / float(scroll.frames);
        m_scrollVelocityY = float(scroll.toY - scroll.fromY) / float(scroll.frames);
        m_scrollSteps = scroll.frames;
    } else {
        m_scrollVelocityX = m_scrollVelocityY = 0;
        m_scrollSteps = 0;
    }
}

void CBriefingScreen::UpdateScroll() {
    // The counter runs down to -1, so a scroll set with 0 steps still gets one pass, enough to
    // place the map cells.
    if (m_scrollSteps < 0) return;
    m_scrollX += m_scrollVelocityX;
    m_scrollY += m_scrollVelocityY;
    --m_scrollSteps;
    for (BriefCellState& cell : m_cells) {
        if (cell.mode == 0) continue;
        // A cell at map x 600 with the scroll at 500 lies at 600 - 500 + 441 = 541. Hidden cells
        // are moved as well, so they are in place when a show action comes.
        cell.x = cell.mapX - m_scrollX + kAreaLeft;
        cell.y = cell.mapY - m_scrollY + kAreaTop;
        if (cell.batch) cell.batch->SetPosition(cell.sprite, Trunc(cell.x), Trunc(cell.y));
    }
}

void CBriefingScreen::OnMoveCell(const BriefMove& move) {
    if (move.cell < 0 || size_t(move.cell) >= m_cells.size()) return;
    BriefCellState& cell = m_cells[size_t(move.cell)];
    if (move.frames > 0) {
        cell.velocityX = float(move.toX - move.fromX) / float(move.frames);
        cell.velocityY = float(move.toY - move.fromY) / float(move.frames);
        cell.steps = move.frames;
    } else {
        cell.velocityX = cell.velocityY = 0;
        cell.steps = 0;
    }
    // Mode 0 counts from the corner of the picture area, so x 20 becomes 461. Mode 1 gives a map
    // position, which is kept in mapX and mapY as well, since UpdateScroll works the screen
    // position out from it again.
    if (move.mode == 0) {
        cell.x = float(move.fromX + kAreaLeft), cell.y = float(move.fromY + kAreaTop);
    } else if (move.mode == 1) {
        cell.mapX = float(move.fromX), cell.mapY = float(move.fromY);
        cell.x = float(move.fromX) - m_scrollX + kAreaLeft, cell.y = float(move.fromY) - m_scrollY + kAreaTop;
    }
    cell.mode = move.mode;
}

void CBriefingScreen::OnCellValues(const BriefCellValues& values) {
    if (values.cell < 0 || size_t(values.cell) >= m_cells.size()) return;
    BriefCellState& cell = m_cells[size_t(values.cell)];
    for (int i = 0; i < 3; ++i) {
        cell.values[i] = float(values.from[i]);
        cell.rates[i] = values.frames > 0 ? float(values.to[i] - values.from[i]) / float(values.frames) : 0.0f;
    }
    cell.valueSteps = values.frames > 0 ? values.frames : 0;
}

void CBriefingScreen::OnCellRect(const BriefCellRect& rect) {
    if (rect.cell < 0 || size_t(rect.cell) >= m_cells.size()) return;
    const BriefCellState& cell = m_cells[size_t(rect.cell)];
    const int32_t r[4] = {rect.left, rect.top, rect.right, rect.bottom};
    if (cell.batch) cell.batch->SetRect(cell.sprite, r);
}

void CBriefingScreen::OnShowCell(const BriefShow& show) {
    if (show.cell < 0 || size_t(show.cell) >= m_cells.size()) return;
    BriefCellState& cell = m_cells[size_t(show.cell)];
    if (cell.batch) cell.batch->SetVisible(cell.sprite, show.visible != 0);
    // Records what the script asked for, apart from the sprite's own visibility, which ClipCell
    // may change later in the same Step.
    cell.shown = show.visible;
}

void CBriefingScreen::OnPlayTrack(const BriefTrack& track) {
    // The old track is let go and the pointer cleared first, so the early return without a music
    // manager leaves no stale pointer. A page change does not touch m_track.
    if (m_track) m_track->Release();
    m_track = nullptr;
    BgmMgr* music = m_owner->GetBgmMgr();
    if (!music) return;
    m_track = music->CreateBgm(BgmKey{0, track.track - 1, 0});
    if (m_track) m_track->Play();
}

bool CBriefingScreen::OnNextPage() {
    const int32_t before = m_page;
    // GoToPage returns true even when it stays where it is, so the page numbers are compared
    // instead.
    GoToPage(m_page + 1);
    return m_page != before;
}

void CBriefingScreen::UpdateCells() {
    for (int32_t i = 0; i < int32_t(m_cells.size()); ++i) {
        BriefCellState& cell = m_cells[size_t(i)];
        // A hidden cell's motion is held: its steps do not count down, and it goes on from there
        // once shown.
        if (!cell.shown) continue;
        if (cell.steps >= 0) {
            if (cell.mode == 0 || cell.mode == 1) {
                cell.x += cell.velocityX, cell.y += cell.velocityY;
                // The map position has to move along, or the next scroll pass would work out x
                // from the old mapX and pull the cell back.
                if (cell.mode == 1) cell.mapX += cell.velocityX, cell.mapY += cell.velocityY;
                if (cell.batch) cell.batch->SetPosition(cell.sprite, Trunc(cell.x), Trunc(cell.y));
            }
            --cell.steps;
        }
        // Needed even after the motion has ended, since the scroll can move the cell. It follows
        // SetPosition because it replaces the position of a cell cut at the left or top.
        ClipCell(i);
    }
}

// Shows the part of a cell that lies in the picture area, or hides a cell outside it.
void CBriefingScreen::ClipCell(int32_t index) {
    BriefCellState& cell = m_cells[size_t(index)];
    const BriefCell* source = m_script.GetCell(index);
    if (!cell.batch || !source) return;
    const float w = float(source->right - source->left), h = float(source->bottom - source->top);
    const float x = cell.x, y = cell.y;
    // Only the sprite is hidden and shown stays set, so the cell reappears by itself when it moves
    // back into the area.
    if (x + w < kAreaLeft || x > kAreaRight || y + h < kAreaTop || y > kAreaBottom) {
        cell.batch->SetVisible(cell.sprite, false);
        return;
    }
    cell.batch->SetVisible(cell.sprite, true);
    int32_t r[4] = {source->left, source->top, source->right, source->bottom};
    float px = x, py = y;
    bool moved = false;
    // Cutting at the left also moves the sprite to the edge. With source columns 1 to 101 and x =
    // 431, ten columns lie outside, so the source starts at 11 and is drawn at 441.
    if (x < kAreaLeft) r[0] = Trunc(float(source->left) + (kAreaLeft - x)), px = kAreaLeft, moved = true;
    // The + 1 keeps the column at kAreaRight itself. With the same source and x = 700, the cell
    // ends at 800, 33 past the edge, so the source ends at 101 - 33 + 1 = 69 and its 68 columns
    // fill 700 to 767.
    if (x + w > kAreaRight) r[2] = Trunc(float(source->right) - (x + w - kAreaRight) + 1);
    if (y < kAreaTop) r[1] = Trunc(float(source->top) + (kAreaTop - y)), py = kAreaTop, moved = true;
    if (y + h > kAreaBottom) r[3] = Trunc(float(source->bottom) - (y + h - kAreaBottom) + 1);
    cell.batch->SetRect(cell.sprite, r);
    // A cut at the right or bottom leaves the top left corner alone, so the position set earlier
    // by UpdateScroll or UpdateCells still holds.
    if (moved) cell.batch->SetPosition(cell.sprite, Trunc(px), Trunc(py));
}
