/*
 * Builds the save and load screen from one main sprite sheet and a bottom strip, and runs it frame
 * by frame. Two fades are kept apart: FadeIn and FadeOut move the whole screen, while m_modePhase
 * fades just the lists, the run button and the title when the player changes between saving and
 * loading. That cycle is 0 fade in, 1 take input, 2 fade out, 3 swap m_mode and go back to 0.
 * BuildList reads the files and ends in SelectFile, which sets m_selected and the texts; Run then
 * acts on m_mode and m_selected.
 */
#include "game/menus/SaveDataScreen.h"

#include <cstdio>

#include "engine/render/Sprite.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/MenuParts.h"
#include "game/shell/PlayerData.h"
#include "platform/encoding/Encoding.h"
#include "platform/files/GamePath.h"

namespace {

using gfx::RECT;

// Sheet rectangles are left, top, right, bottom, with the last two edges left out: the header is
// 801 - 1 = 800 wide and 71 - 1 = 70 high. The strip is 53 high and is placed at y 547, so it ends
// at 600.
constexpr int32_t kDataHeader[4] = {1, 1, 801, 71};
constexpr int32_t kDataStrip[4] = {1, 602, 801, 655};
constexpr int32_t kDataPanel[4] = {337, 72, 787, 620};
constexpr int32_t kListX = 437, kListY = 139, kStatusX = 437, kStatusY = 438;
constexpr int32_t kDataHelpX = 564, kDataHelpY = 50, kDataTitleX = 42, kDataTitleY = 556;
constexpr int32_t kMissionColumn = 111, kTimeColumn = 241;  // from the row text: label x 120 and 250

// One row of the table in CreateButtons. Rows are filled by position, so a field added or moved
// here must be added or moved in the table too.
struct ButtonLayout {
    int32_t type, x, y;
    RECT normal, hover, pressed, labelArea;
    const char* text;
    int32_t textX, textY;
};

}  // namespace

// Progress 10 is the special case that gives mission 0. Progress 9 becomes 10, which is not below
// 10 and so takes the format without the extra 0. The highest progress, 2147483647, becomes
// 2147483648 and still fits the buffer.
std::string CSaveDataScreen::MissionText(int32_t progress) {
    // A file may hold any progress; the mission's number is figured without overflow.
    const int64_t mission = progress == 10 ? 0 : int64_t{progress} + 1;
    char text[32];
    std::snprintf(text, sizeof text, mission < 10 ? "Mission0%lld" : "Mission%lld", static_cast<long long>(mission));
    return text;
}

// Hours are not wrapped at 24 or 100. 3725 seconds gives 3725 / 3600 = 1, 3725 % 3600 / 60 = 2 and
// 3725 % 60 = 5, so "01:02:05".
std::string CSaveDataScreen::PlayTimeText(uint32_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", seconds / 3600, seconds % 3600 / 60, seconds % 60);
    return text;
}

// Full-width digits are two bytes in CP932: 0x82, then 0x4F for 0 up to 0x58 for 9. File 9 has
// number 10, so the bytes are 82 50 82 4F. Two digits are written in all cases, so the number must
// stay from 0 to 99.
std::string CSaveDataScreen::FileName(int32_t file) {
    const int32_t number = file + 1;
    const char digits[5] = {char(0x82), char(0x4F + number / 10), char(0x82), char(0x4F + number % 10), 0};
    return std::string(SJIS("ファイル")) + digits;
}

CSaveDataScreen::CSaveDataScreen(CMenuFrontEnd* owner) : CMenuScreen(owner) {}

// A virtual call in a destructor stays in this class, so it is this Release that runs. It runs as
// well after an earlier Release or with no Load before it, and has to bear both.
CSaveDataScreen::~CSaveDataScreen() { Release(); }

// The order matters: the sheets come first, then the buttons and lists cut from them, then
// BuildSaveList, which writes into those lists and labels. The sounds are fetched before FadeIn
// because it hands m_openSound on. Calling FadeIn here applies the fade at once, so the parts are
// not left at full size until the next frame.
bool CSaveDataScreen::Load() {
    m_main = menu::CreateGroup(m_visual, m_owner->GetSpritePack(), "Data01.tga", 23);
    m_strip = menu::CreateGroup(m_visual, m_owner->GetSpritePack(), "top_kyoutuu01.bmp", 1);
    if (m_main) {
        m_header = m_main->AddSprite(kDataHeader, 0, 0, 1, true);
        m_panel = m_main->AddSprite(kDataPanel, 2, 59, 1, true);
    }
    if (m_strip) m_stripSprite = m_strip->AddSprite(kDataStrip, 0, 547, 1, true);
    CreateButtons();
    CreateLists();
    // The sounds are borrowed from the owner; Release leaves them alone.
    m_openSound = m_owner->GetOpenSound();
    m_decideSound = m_owner->GetDecideSound();
    m_hoverSound = m_owner->GetHoverSound();
    m_cancelSound = m_owner->GetCancelSound();
    BuildSaveList();
    m_nextScreen = CMenuFrontEnd::kSaveLoad;
    m_phase = kFadeIn;
    m_mode = m_nextMode = kSave;
    // The list is already built and the whole screen is fading in, so the mode starts at the input
    // phase. Starting at 0 would build the list a second time and fade it twice.
    m_modePhase = 1;
    m_saveMode.SetState(CSpriteButton::kPressed);
    m_loadMode.SetState(CSpriteButton::kNormal);
    m_fadeCounter = 0;
    FadeIn();
    return true;
}

void CSaveDataScreen::CreateButtons() {
    if (!m_main) return;
    // The row order must match the buttons and labels arrays below: back, save, load, run. The two
    // mode buttons are toggles, so that the chosen one stays pressed. The run button has no text
    // here because SelectFile writes its label for the file and mode.
    const ButtonLayout layouts[4] = {
        {CSpriteButton::kPush, 671, 86, {235, 72, 336, 100}, {235, 101, 336, 129}, {235, 130, 336, 158}, {235, 598, 336, 626}, SJIS("戻る"), 35, 7},
        {CSpriteButton::kToggle, 437, 86, {1, 72, 109, 100}, {1, 101, 109, 129}, {1, 130, 109, 158}, {1, 598, 109, 626}, SJIS("保存"), 42, 7},
        {CSpriteButton::kToggle, 545, 86, {109, 72, 217, 100}, {109, 101, 217, 129}, {109, 130, 217, 158}, {109, 598, 217, 626}, SJIS("読込"), 32, 7},
        {CSpriteButton::kPush, 437, 367, {1, 397, 336, 443}, {1, 444, 336, 490}, {1, 491, 336, 537}, {1, 873, 336, 919}, nullptr, 0, 0},
    };
    CSpriteButton* buttons[4] = {&m_back, &m_saveMode, &m_loadMode, &m_run};
    CTextLabel* labels[4] = {&m_backLabel, &m_saveLabel, &m_loadLabel, &m_runLabel};
    for (int i = 0; i < 4; ++i) {
        const ButtonLayout& l = layouts[i];
        SpriteButtonDesc desc = menu::PushButton(m_main, 1, l.x, l.y, l.normal, l.hover, l.pressed);
        desc.type = l.type;
        buttons[i]->Create(desc);
        labels[i]->Create(menu::Label(m_main, l.x, l.y, 0, l.labelArea, 15));
        if (l.text) labels[i]->SetText(l.textX, l.textY, l.text);
        labels[i]->UpdateTexture();
        buttons[i]->AttachLabel(labels[i]);
    }
}

void CSaveDataScreen::CreateLists() {
    if (!m_main) return;
    ListBoxDesc files;
    files.sprite = m_main;
    files.x = kListX, files.y = kListY, files.layer = 1;
    files.frameTop = {1, 159, 336, 182}, files.frameMiddle = {1, 182, 336, 359}, files.frameBottom = {1, 359, 336, 362};
    files.visibleRows = kFiles, files.textLength = 52;
    // Row text starts 13 right of the box and the row label sits 4 right of it, so text starts at
    // 9 inside the label. The columns at 111 and 241 from there come to 120 and 250. Ten rows at a
    // pitch of 16 take 160 of the label's 180 height.
    files.rowTextY = 31, files.rowX = 13, files.rowPitch = 16, files.rowWidth = 248;
    files.barY = 30, files.barX = 7, files.barPitch = 16;
    files.selectionBar = {1, 380, 321, 396};
    m_files.Create(files);
    m_filesCaption.Create(menu::Label(m_main, kListX, kListY, 1, {1, 669, 336, 692}, 15));
    m_files.AttachCaptionLabel(&m_filesCaption, 0, 0);
    m_rows.Create(menu::Label(m_main, kListX + 4, kListY + 23, 0, {1, 692, 336, 872}, 15));
    m_files.AttachListLabel(&m_rows, 4, 23);

    ListBoxDesc status;
    status.sprite = m_main;
    status.x = kStatusX, status.y = kStatusY, status.layer = 1;
    status.frameTop = {1, 538, 336, 557}, status.frameMiddle = {1, 557, 336, 596}, status.frameBottom = {1, 596, 336, 597};
    status.visibleRows = 1, status.rowPitch = 13;
    m_statusBox.Create(status);
    TextLabelDesc caption = menu::Label(m_main, kStatusX, kStatusY, 1, {1, 920, 336, 938}, 15);
    caption.colour = 0x004D2B, caption.shadow = 0;
    m_statusCaption.Create(caption);
    m_statusCaption.SetText(8, 2, SJIS("状況"));
    m_statusCaption.UpdateTexture();
    m_statusBox.AttachCaptionLabel(&m_statusCaption, 0, 0);
    TextLabelDesc text = menu::Label(m_main, kStatusX + 1, kStatusY + 19, 0, {1, 938, 336, 979}, 15);
    text.colour = 0x00C475;
    m_statusLabel.Create(text);
    m_statusBox.AttachListLabel(&m_statusLabel, 1, 19);

    m_help.Create(menu::Label(m_main, kDataHelpX, kDataHelpY, 0, {1, 627, 251, 647}, 15));
    m_help.SetText(0, 0, SJIS("データの保存、読み込みを行います"));
    m_help.UpdateTexture();
    m_title.Create(menu::Label(m_main, kDataTitleX, kDataTitleY, 0, {1, 648, 301, 668}, 15));
}

// Buttons, labels and list boxes go before the sprite groups they were created on. A new widget
// has to be added here as well as to its Create call.
void CSaveDataScreen::Release() {
    for (CSpriteButton* button : {&m_back, &m_saveMode, &m_loadMode, &m_run}) button->Release();
    for (CTextLabel* label : {&m_backLabel, &m_saveLabel, &m_loadLabel, &m_runLabel, &m_filesCaption, &m_rows,
                              &m_statusCaption, &m_statusLabel, &m_help, &m_title})
        label->Release();
    m_files.Release();
    m_statusBox.Release();
    menu::ReleaseGroup(m_main);
    menu::ReleaseGroup(m_strip);
}

bool CSaveDataScreen::Draw() {
    if (m_strip) m_strip->Draw(0, 1);
    if (m_main) m_main->Draw(0, 1);
    return true;
}

// Column 0 is the mission text and any other column the play time; a row outside the list gives an
// empty string. The texts come from the copy BuildList keeps, not from the list box.
std::string CSaveDataScreen::GetRowText(int32_t row, int32_t column) const {
    if (row < 0 || row >= kFiles) return {};
    return column == 0 ? m_rowTexts[size_t(row)].first : m_rowTexts[size_t(row)].second;
}

// Fills the ten rows from the save files as they are now; a file that is missing shows
// dashes, a damaged one says so. Every text of the mode is set for the first file.
void CSaveDataScreen::BuildList(int32_t mode) {
    m_files.Clear();
    for (int32_t i = 0; i < kFiles; ++i) {
        m_files.InsertItem(i, 0xFFFFFF, FileName(i).c_str(), i);
        // A fresh object for each file, so that listing the saves never touches the data of the
        // player in play.
        CPlayerData saved(m_owner->GetDirectory());
        std::string mission = "---------", time = "--------";
        // File 0 is slot 4 and file 9 is slot 13; the slots below kFirstSlot are not listed on
        // this screen.
        if (saved.Load(kFirstSlot + i)) {
            mission = MissionText(saved.GetProgress()->progress);
            time = PlayTimeText(uint32_t(saved.GetProgress()->playTime));
        } else if (platform::ResolveGamePath(m_owner->GetDirectory() + CPlayerData::SlotFileName(kFirstSlot + i),
                                             platform::PathUse::Read)) {
            mission = SJIS("読込不可");  // there, but damaged
        }
        m_rowTexts[size_t(i)] = {mission, time};
        m_files.AddColumn(i, 0xFFFFFF, mission.c_str(), kMissionColumn);
        m_files.AddColumn(i, 0xFFFFFF, time.c_str(), kTimeColumn);
    }
    m_files.DrawItems();
    m_filesCaption.SetText(13, 5, mode == kSave ? SJIS("保存 データ") : SJIS("保存データ"));
    m_filesCaption.UpdateTexture();
    // Comes last, since it needs the rows in place. It also overwrites the status text, so a
    // caller with an outcome to report must set it after BuildList.
    SelectFile(mode, 0);
}

// The mode given here picks just the wording; Run goes by m_mode, so the two should agree when the
// player can press the button. A file outside 0 to 9 changes nothing. The status goes back to the
// prompt, which clears the outcome of an earlier run.
void CSaveDataScreen::SelectFile(int32_t mode, int32_t file) {
    if (file < 0 || file >= kFiles) return;
    m_selected = file;
    m_files.Select(file);
    const std::string name = FileName(file);
    char text[128];
    // The file name is 12 bytes in CP932. The longest text built here, the title, is 22 bytes and
    // the name, 34 in all, well inside the buffer.
    std::snprintf(text, sizeof text, mode == kSave ? SJIS("%sに上書き保存") : SJIS("%sを読み込み"), name.c_str());
    m_runLabel.SetText(88, 4, text);
    m_runLabel.DrawText(153, 25, SJIS("実行"));
    m_runLabel.UpdateTexture();
    SetStatus(mode == kSave ? SJIS("保存するファイルを選択してください") : SJIS("読込するファイルを選択してください"));
    std::snprintf(text, sizeof text, mode == kSave ? SJIS("データ管理 － 保存 － %s") : SJIS("データ管理 － 読込 － %s"),
                  name.c_str());
    m_titleText = text;
    m_title.SetText(0, 0, text);
    m_title.UpdateTexture();
}

void CSaveDataScreen::SetStatus(const char* text) {
    m_status = text;
    m_statusLabel.SetText(17, 14, text);
    m_statusLabel.UpdateTexture();
}

// Scaling is vertical alone, so the parts open and close like a blind. The help and title lines
// are not scaled but slide in from the sides, and the panel changes just its alpha.
void CSaveDataScreen::SetFade(float scale, float alpha, int32_t helpX, int32_t titleX) {
    if (m_main) {
        m_main->SetScale(m_header, 1.0f, scale);
        m_main->SetAlpha(m_header, alpha);
        m_main->SetAlpha(m_panel, alpha);
    }
    if (m_strip) {
        m_strip->SetScale(m_stripSprite, 1.0f, scale);
        m_strip->SetAlpha(m_stripSprite, alpha);
    }
    for (CSpriteButton* button : {&m_back, &m_saveMode, &m_loadMode, &m_run}) {
        button->SetScale(1.0f, scale);
        button->SetAlpha(alpha);
    }
    for (CListBox* list : {&m_files, &m_statusBox}) {
        list->SetScale(1.0f, scale);
        list->SetAlpha(alpha);
    }
    m_help.SetAlpha(alpha);
    m_help.SetPosition(helpX, kDataHelpY);
    m_title.SetAlpha(alpha);
    m_title.SetPosition(titleX, kDataTitleY);
}

bool CSaveDataScreen::FadeIn() {
    const int32_t n = FadeStep(kFadeFrames, kActive, m_openSound);
    if (n == 0) return true;
    SetFade(0.1f + 0.045f * float(n), 0.05f * float(n), 844 - 14 * n, 14 * n - 238);
    return true;
}

bool CSaveDataScreen::FadeOut() {
    const int32_t n = FadeStep(kFadeFrames, kFinished);
    if (n == 0) return true;
    // The way back: at n = 20 the scale is 0.1, the alpha 0, the help line at 844 and the title at
    // -238.
    SetFade(1.0f - 0.045f * float(n), 1.0f - 0.05f * float(n), kDataHelpX + 14 * n, kDataTitleX - 14 * n);
    return true;
}

// Covers the parts that differ between saving and loading. The header, the help line, the back
// button and the two mode buttons stay as they are during a change of mode.
void CSaveDataScreen::SetModeFade(float scale, float alpha) {
    m_run.SetScale(1.0f, scale);
    m_run.SetAlpha(alpha);
    for (CListBox* list : {&m_files, &m_statusBox}) {
        list->SetScale(1.0f, scale);
        list->SetAlpha(alpha);
    }
    m_title.SetAlpha(alpha);
}

bool CSaveDataScreen::Active(const MouseBlock* mouse) {
    if (m_back.Input(mouse) == CSpriteButton::kClicked) {
        Leave(CMenuFrontEnd::kSingleTop);
        PlaySound(m_cancelSound);
    }
    // Just the button of the mode not in use gets input, so a click on the current one cannot
    // release it. The other is set to normal by hand below, which makes the two toggles work as a
    // pair.
    CSpriteButton& other = m_mode == kSave ? m_loadMode : m_saveMode;
    if (other.Input(mouse) == CSpriteButton::kClicked && other.GetState() == CSpriteButton::kPressed) {
        (m_mode == kSave ? m_saveMode : m_loadMode).SetState(CSpriteButton::kNormal);
        m_nextMode = m_mode == kSave ? kLoad : kSave;
        m_fadeCounter = 0;
        // ModeStep below takes the first fade-out step in this same call. m_mode keeps its old
        // value until phase 3, because the old list is still on show.
        m_modePhase = 2;
        PlaySound(m_decideSound);
    }
    ModeStep(mouse);
    // Swaps the mode in the same call that ends the fade-out. The next call enters phase 0 with
    // the counter at 0 and builds the new list. With 20 steps each way, the file list and run
    // button take no input for 40 calls.
    if (m_modePhase == 3) {
        m_mode = m_nextMode;
        m_modePhase = 0;
        m_fadeCounter = 0;
    }
    return true;
}

void CSaveDataScreen::ModeStep(const MouseBlock* mouse) {
    switch (m_modePhase) {
    case 0: {
        const int32_t n = ++m_fadeCounter;
        // Built on the first step, when the old list has faded to alpha 0, so the change of
        // contents is not seen. Later steps must not build again: that would read all ten files
        // each frame.
        if (n == 1) BuildList(m_mode);
        SetModeFade(0.1f + 0.045f * float(n), 0.05f * float(n));
        if (n > 19) m_fadeCounter = 0, m_modePhase = 1;
        break;
    }
    case 1:
        if (m_files.Input(mouse) == CListBox::kSelected) {
            SelectFile(m_mode, m_files.GetSelected());
            PlaySound(m_hoverSound);
        }
        if (m_run.Input(mouse) == CSpriteButton::kClicked) Run();
        break;
    case 2: {
        const int32_t n = ++m_fadeCounter;
        SetModeFade(1.0f - 0.045f * float(n), 1.0f - 0.05f * float(n));
        if (n > 19) m_fadeCounter = 0, m_modePhase = 3;
        break;
    }
    default: break;
    }
}

// Saves into or loads from the selected file. After a save the list is built anew (which
// selects ファイル０１ and sets every text for it) to show the file as written.
void CSaveDataScreen::Run() {
    CPlayerData* player = m_owner->GetPlayerData(0);
    const int32_t file = m_selected;
    if (m_mode == kSave) {
        if (player && player->Save(kFirstSlot + file)) {
            BuildList(kSave);
            // Must follow BuildList, whose SelectFile puts the prompt back into the status box. A
            // failed save skips the rebuild, so the selection stays on the file the player chose.
            SetStatus(SJIS("データ保存が正常に終了しました"));
        } else {
            SetStatus(SJIS("データ保存エラーが発生しました"));
        }
    } else {
        // A player that is null counts as a failed load, as it does for a save above.
        const bool loaded = player && player->Load(kFirstSlot + file);
        SetStatus(loaded ? SJIS("データ読込が正常に終了しました") : SJIS("データ読込エラーが発生しました"));
    }
    PlaySound(m_decideSound);
}
