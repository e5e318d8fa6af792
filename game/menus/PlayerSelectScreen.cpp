/*
 * Runs the profile list and the name box that opens over it. Load adds one row per stored profile
 * in the same order, and from then on the row number doubles as the profile index handed to
 * SelectProfile and DeleteProfile, so a change to one side must be made to the other. Active
 * handles the buttons and then steps the name box, a small state machine of its own that holds
 * back the new and delete buttons and the list until it is idle again. Profiles are saved after a
 * name is entered and again when the fade out has no step left to draw.
 */
#include "game/menus/PlayerSelectScreen.h"

#include <cstdio>
#include <cstring>

#include "game/menus/MenuFrontEnd.h"
#include "game/menus/MenuParts.h"
#include "game/menus/ProfileFile.h"
#include "game/shell/PlayerData.h"
#include "platform/encoding/Encoding.h"

namespace {

using netmenu::ButtonSpec;

constexpr int32_t kEntryX = 268, kEntryY = 277;
constexpr int32_t kEntryMaxBytes = 16;

CPlayerData* Players(CMenuFrontEnd* owner) { return owner->GetPlayerData(0); }

}  // namespace

CPlayerSelectScreen::CPlayerSelectScreen(CMenuFrontEnd* owner) : CMenuScreen(owner) {}

CPlayerSelectScreen::~CPlayerSelectScreen() { Release(); }

bool CPlayerSelectScreen::Load() {
    m_frame.Create(m_owner, "Server03.tga", 43,
                   {SJIS("プレイヤーの新規作成、選択を行います"), 530, 50, {452, 101, 752, 121}},
                   {SJIS("プレイヤー選択"), 42, 556, {452, 122, 752, 142}});
    CSprite* main = m_frame.Main();
    netmenu::CreateButton(main, ButtonSpec{671, 86, {350, 72, 451, 100}, {350, 101, 451, 129}, {350, 130, 451, 158},
                                           {801, 72, 902, 100}, SJIS("戻る"), 37, 7},
                          m_back, m_backLabel);
    netmenu::CreateButton(main, ButtonSpec{32, 86, {1, 72, 145, 100}, {1, 101, 145, 129}, {1, 130, 145, 158},
                                           {452, 72, 596, 100}, SJIS("新規作成"), 42, 7},
                          m_new, m_newLabel);
    netmenu::CreateButton(main, ButtonSpec{194, 86, {146, 72, 247, 100}, {146, 101, 247, 129}, {146, 130, 247, 158},
                                           {597, 72, 698, 100}, SJIS("削除"), 32, 7},
                          m_delete, m_deleteLabel);
    m_list.Create(main, false);
    if (main) {
        CTextLabel& caption = m_list.Caption();
        caption.SetText(13, 5, SJIS("プレイヤー名"));
        caption.DrawText(243, 5, SJIS("撃破数"));
        caption.DrawText(428, 5, SJIS("撃破された回数"));
        caption.DrawText(545, 5, SJIS("階級"));
        caption.UpdateTexture();
        EditBoxDesc entry;
        entry.sprite = main;
        entry.x = kEntryX, entry.y = kEntryY, entry.layer = 1;
        entry.maxLength = kEntryMaxBytes;
        entry.frame = {1, 931, 265, 976};
        entry.ime = m_ime;
        entry.imeMode = 1;
        m_entry.Create(entry);
        m_entryCaption.Create(menu::Label(main, kEntryX + 1, kEntryY + 1, 1, {266, 932, 530, 953}, 13));
        m_entryCaption.SetText(7, 4, SJIS("プレイヤー名入力"));
        m_entryCaption.UpdateTexture();
        m_entry.AttachCaptionLabel(&m_entryCaption, 1, 1);
        TextLabelDesc text = menu::Label(main, kEntryX + 4, kEntryY + 23, 1, {266, 954, 519, 969}, 13);
        text.fixedPitch = 1;
        m_entryText.Create(text);
        m_entry.AttachTextLabel(&m_entryText, 6, 25);
    }
    CPlayerData* players = Players(m_owner);
    // Rows are added in index order, which is what lets a row number stand for a profile; with no
    // player data the list stays empty.
    for (uint32_t i = 0; players && i < players->GetProfileCount(); ++i) AddProfileRow(*players->GetProfile(i));
    m_list.List().DrawItems();
    if (m_list.List().GetCount() > 0) m_list.List().Select(0);
    m_openSound = m_owner->GetOpenSound();
    m_cancelSound = m_owner->GetCancelSound();
    m_nextScreen = CMenuFrontEnd::kPlayerSelect;
    m_phase = kFadeIn;
    // Idle hides the name box, which was created above along with the other widgets.
    SetEntryState(kIdle);
    m_fadeCounter = 0;
    FadeIn();
    return true;
}

void CPlayerSelectScreen::Release() {
    // The buttons, labels, name box and list were built on the frame's main sheet, so they are
    // released before the frame.
    for (CSpriteButton* button : {&m_back, &m_new, &m_delete}) button->Release();
    for (CTextLabel* label : {&m_backLabel, &m_newLabel, &m_deleteLabel, &m_entryCaption, &m_entryText}) label->Release();
    m_entry.Release();
    m_list.Release();
    m_frame.Release();
}

bool CPlayerSelectScreen::Draw() {
    m_frame.Draw(3);
    return true;
}

// Enters a state and gives the box the look that state starts from: opening begins at zero height,
// typing and closing at full height. The two animated states also restart the counter that
// StepEntry advances. Only typing focuses the box; while it grows or shrinks it is merely shown.
void CPlayerSelectScreen::SetEntryState(int32_t state) {
    m_entryState = state;
    switch (state) {
    case kIdle: m_entry.Show(false); break;
    case kOpening:
        m_entryCounter = 0;
        m_entry.Show(true);
        m_entry.SetScale(1.0f, 0.0f);
        m_entry.SetState(CEditBox::kShown);
        break;
    case kTyping:
        m_entry.Show(true);
        m_entry.SetScale(1.0f, 1.0f);
        m_entry.SetState(CEditBox::kFocused);
        break;
    case kClosing:
        m_entryCounter = 0;
        m_entry.Show(true);
        m_entry.SetScale(1.0f, 1.0f);
        m_entry.SetState(CEditBox::kShown);
        break;
    default: break;
    }
}

void CPlayerSelectScreen::AddProfileRow(const PlayerProfile& profile) {
    CListBox& list = m_list.List();
    // The count before the line is added is the new line's index, so the columns below land on the
    // right row: with three rows present, the new one is row 3.
    const int32_t row = list.GetCount();
    // The length is bounded by the field, since a name that fills it has no terminator.
    const std::string name(profile.Name, strnlen(profile.Name, sizeof profile.Name));
    list.AddLine(0xFFFFFF, name.c_str(), row);
    list.EnableItem(row, true);
    char number[16];
    std::snprintf(number, sizeof number, "%d", profile.Values[0]);
    list.AddColumn(row, 0xFFFFFF, number, 240);
    std::snprintf(number, sizeof number, "%d", profile.Values[2]);
    list.AddColumn(row, 0xFFFFFF, number, 423);
    if (row == 0) list.Select(0);
}

// A negative row means nothing was selected and is ignored. Otherwise the highlight returns to the
// first row, whichever row went.
void CPlayerSelectScreen::RemoveProfileRow(int32_t row) {
    if (row < 0) return;
    m_list.List().DeleteItem(row);
    m_list.List().Select(0);
}

void CPlayerSelectScreen::SaveProfiles() {
    if (CPlayerData* players = Players(m_owner)) profile_file::Save(m_owner->GetDirectory(), *players);
}

void CPlayerSelectScreen::Fade(int32_t n, bool in) {
    const netmenu::FadeLook look = in ? netmenu::FadingIn(n) : netmenu::FadingOut(n);
    m_frame.Fade(n, in);
    for (CSpriteButton* button : {&m_back, &m_new, &m_delete}) {
        button->SetScale(1.0f, look.scale);
        button->SetAlpha(look.alpha);
    }
    m_list.Fade(look);
}

bool CPlayerSelectScreen::FadeIn() {
    const int32_t n = FadeStep(kFadeFrames, kActive, m_openSound);
    if (n > 0) Fade(n, true);
    return true;
}

bool CPlayerSelectScreen::FadeOut() {
    const int32_t n = FadeStep(kFadeFrames, kFinished);
    // No positive step means there is no fade left to draw, and the profiles are written then.
    // This is also how a deletion reaches the file, as Active asks for no save after one.
    if (n > 0)
        Fade(n, false);
    else
        SaveProfiles();
    return true;
}

bool CPlayerSelectScreen::Active(const MouseBlock* mouse) {
    CPlayerData* players = Players(m_owner);
    CListBox& list = m_list.List();
    // Leaving needs a selected row, because its index becomes the current profile; without one the
    // click does nothing. The test stands outside the idle check, so the back button also works
    // while the name box is open.
    if (m_back.Input(mouse) == CSpriteButton::kClicked && list.GetSelected() >= 0) {
        if (players) players->SelectProfile(list.GetSelected());
        Leave(CMenuFrontEnd::kMultiTop);
        PlaySound(m_cancelSound);
    }
    if (m_entryState == kIdle) {
        if (m_new.Input(mouse) == CSpriteButton::kClicked) {
            // The button gets no input until the name box is idle again, so its look is reset here
            // instead of staying as the click left it.
            m_new.SetState(CSpriteButton::kNormal);
            SetEntryState(kOpening);
        }
        // Read once, before anything is removed, so that the profile and its row are deleted by
        // the same index.
        const int32_t selected = list.GetSelected();
        if (m_delete.Input(mouse) == CSpriteButton::kClicked && selected >= 0) {
            if (players) players->DeleteProfile(selected);
            RemoveProfileRow(selected);
            list.DrawItems();
        }
        if (list.Input(mouse) == CListBox::kSelected && players) players->SelectProfile(list.GetSelected());
    }
    StepEntry(mouse);
    return true;
}

void CPlayerSelectScreen::StepEntry(const MouseBlock* mouse) {
    switch (m_entryState) {
    case kOpening:
        // Steps 1 to 10 draw the box at 0.1 to 1.0 of its height; the eleventh switches to typing.
        if (++m_entryCounter <= kEntryFrames)
            m_entry.SetScale(1.0f, 0.1f * float(m_entryCounter));
        else
            SetEntryState(kTyping);
        break;
    case kTyping:
        if (m_entry.Input(mouse) == CEditBox::kEntered) {
            // Zeroed first, so a new profile starts with all its values at 0 and its row shows 0
            // in both score columns.
            PlayerProfile profile{};
            m_entry.GetText(profile.Name, sizeof profile.Name);
            // The profile joins the player data before the save below, which writes what the
            // player data holds.
            if (CPlayerData* players = Players(m_owner)) players->AddProfile(profile);
            AddProfileRow(profile);
            m_list.List().DrawItems();
            SetEntryState(kClosing);
            SaveProfiles();
        }
        break;
    case kClosing:
        // The reverse of opening: step 1 draws the box at 0.9 and step 10 at 0. The text is
        // cleared only after the box is hidden, so the name stays visible while it shrinks and the
        // next entry starts empty.
        if (++m_entryCounter <= kEntryFrames) {
            m_entry.SetScale(1.0f, 1.0f - 0.1f * float(m_entryCounter));
        } else {
            SetEntryState(kIdle);
            m_entry.Clear();
        }
        break;
    default: break;
    }
}
