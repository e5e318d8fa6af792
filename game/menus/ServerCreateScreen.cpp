/*
 * Shows the form for a new multiplayer server and hosts the session from it. Load builds the
 * widgets on the sheet held by m_frame, and Active feeds them the mouse. SetGameMode and
 * SelectMission keep m_gameMode and m_mission, which together are the key into the mission list.
 * The create button leads to Host, which sets the network role, has MakeHostSettings gather the
 * name, password, player and mission, and goes on to the lobby if the session could be opened.
 */
#include "game/menus/ServerCreateScreen.h"

#include <cstring>

#include "engine/render/Sprite.h"
#include "game/data/MissionList.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/MenuParts.h"
#include "game/menus/NetSessionPort.h"
#include "game/net/EngineMessages.h"
#include "game/net/HostSettings.h"
#include "game/net/SessionAppData.h"
#include "game/shell/PlayerData.h"
#include "platform/encoding/Encoding.h"

namespace {

using gfx::RECT;
using netmenu::ButtonSpec;

// One row of the table in CreateFields. The Dx and Dy members are offsets from x and y; cx and cy
// are the point, counted the same way, about which the box scales. Rows are filled by position,
// and most members are plain integers, so a swapped pair would still compile.
struct FieldLayout {
    int32_t x, y;
    RECT frame;
    const char* caption;
    int32_t captionDx, captionDy;
    RECT captionArea;
    int32_t textDx, textDy;
    RECT textArea;
    int32_t cx, cy;
};

// One row of the table in CreateCombos: the closed box, the drop-down list under it, and the
// labels and button attached to it. Offsets count from x and y, while the rectangles are places on
// the sheet.
struct ComboLayout {
    int32_t x, y, layer, listDx, listDy;
    RECT frame, listTop, listMiddle, listBottom;
    int32_t rows;
    RECT highlight;
    int32_t rowWidth;
    const char* caption;
    int32_t captionX, captionY;
    RECT captionArea;
    int32_t listLabelDx, listLabelDy;
    RECT listArea;
    int32_t listLayer, valueDx, valueDy;
    RECT valueArea;
    int32_t valueLayer, buttonDx, buttonDy, buttonLayer;
};

// One row of the table in CreateChecks. The horizontal scaling centre is 132 for both rows, so
// just cy is kept here.
struct CheckLayout {
    int32_t x, y;
    RECT frame;
    int32_t labelDx, labelDy;
    RECT labelArea;
    const char* text;
    bool labelShown;
    int32_t tickDx, tickDy;
    bool checked;
    int32_t cy;
};

// Takes at most 127 bytes, which leaves room for the terminator, and cuts between characters so
// that a two-byte CP932 character is not split. The buffer is cleared first, so the bytes after
// the text are zeros and not leftovers.
void CopyText(char (&out)[128], const std::string& text) {
    const std::string_view cut = platform::CutAtCharBoundary(text, sizeof out - 1);
    std::memset(out, 0, sizeof out);
    std::memcpy(out, cut.data(), cut.size());
}

}  // namespace

CServerCreateScreen::CServerCreateScreen(CMenuFrontEnd* owner) : CMenuScreen(owner) {}

// Runs this class's own Release, also when the screen was released before or never loaded.
CServerCreateScreen::~CServerCreateScreen() { Release(); }

// The frame comes first, since it holds the sheet the widgets are cut from. SetGameMode fills the
// mission list and writes the condition label, so it must follow CreatePanels. The sounds must be
// fetched before FadeIn, which uses m_openSound.
bool CServerCreateScreen::Load() {
    m_frame.Create(m_owner, "Server01.tga", 100, {SJIS("新規サーバーの作成を行います"), 530, 50, {501, 72, 801, 92}},
                   {SJIS("サーバー作成"), 42, 556, {501, 92, 801, 112}});
    CSprite* main = m_frame.Main();
    netmenu::CreateButton(main, ButtonSpec{671, 86, {103, 72, 204, 100}, {103, 101, 204, 129}, {103, 130, 204, 158},
                                           {307, 72, 408, 100}, SJIS("戻る"), 37, 7},
                          m_back, m_backLabel);
    netmenu::CreateButton(main, ButtonSpec{552, 86, {1, 72, 102, 100}, {1, 101, 102, 129}, {1, 130, 102, 158},
                                           {205, 72, 306, 100}, SJIS("作成"), 37, 7},
                          m_create, m_createLabel);
    if (main) {
        CreateChecks();
        CreateFields();
        CreateCombos();
        CreatePanels();
    }
    m_openSound = m_owner->GetOpenSound();
    m_cancelSound = m_owner->GetCancelSound();
    m_nextScreen = CMenuFrontEnd::kServerCreate;
    m_phase = kFadeIn;
    SetGameMode(kVersus);
    m_fadeCounter = 0;
    FadeIn();
    return true;
}

void CServerCreateScreen::CreateFields() {
    CSprite* main = m_frame.Main();
    // The left column is six strips with no gap between them: 147 + 65 = 212, then 267, 322, 377,
    // 436 and an end at 488. They share one scaling centre, x 32 + 132 = 164 and y 147 + 170 = 212
    // + 105 = 317. With separate centres, gaps would open between them during the fades. A strip
    // that moves needs a new cy.
    const FieldLayout layouts[2] = {
        {32, 147, {1, 159, 265, 224}, SJIS("サーバー名"), 0, 10, {266, 169, 387, 192}, 17, 35, {266, 193, 500, 212}, 132, 170},
        {32, 212, {1, 224, 265, 279}, SJIS("パスワード"), 0, 0, {266, 225, 387, 248}, 17, 26, {266, 249, 500, 268}, 132, 105},
    };
    Field* fields[2] = {&m_name, &m_password};
    for (int i = 0; i < 2; ++i) {
        const FieldLayout& l = layouts[i];
        Field& f = *fields[i];
        EditBoxDesc desc;
        desc.sprite = main;
        desc.x = l.x, desc.y = l.y, desc.layer = 1;
        // Limits the typing to kNameBytes. MakeHostSettings reads both fields into buffers of
        // kNameBytes + 1, so the two must change together.
        desc.maxLength = kNameBytes;
        desc.frame = l.frame;
        desc.ime = m_ime;
        desc.imeMode = 0;
        f.box.Create(desc);
        f.caption.Create(menu::Label(main, l.x + l.captionDx, l.y + l.captionDy, 1, l.captionArea, 13));
        f.caption.SetText(15, 5, l.caption);
        f.caption.UpdateTexture();
        f.box.AttachCaptionLabel(&f.caption, l.captionDx, l.captionDy);
        TextLabelDesc text = menu::Label(main, l.x + l.textDx, l.y + l.textDy, 1, l.textArea, 13);
        text.fixedPitch = 1;
        f.text.Create(text);
        f.box.AttachTextLabel(&f.text, l.textDx, l.textDy);
        f.box.SetCenter(l.cx, l.cy);
    }
    // A name is filled in so that a session can be made without typing. The password field stays
    // empty, which means no password.
    m_name.box.SetText("New Server");
}

void CServerCreateScreen::CreateCombos() {
    CSprite* main = m_frame.Main();
    const ComboLayout layouts[3] = {
        {32, 267, 1, 16, 27, {1, 279, 265, 334}, {501, 214, 715, 215}, {501, 215, 715, 310}, {501, 310, 715, 311}, 2,
         {501, 312, 709, 328}, 212, SJIS("サーバー種類"), 15, 5, {266, 281, 387, 304}, 16, 27, {716, 214, 930, 311}, 0, 17,
         28, {266, 305, 500, 324}, 0, 231, 27, 1},
        {32, 322, 2, 16, 27, {1, 334, 265, 389}, {501, 214, 715, 215}, {501, 215, 715, 310}, {501, 310, 715, 311}, 4,
         {501, 312, 709, 328}, 212, SJIS("参加可能人数"), 15, 5, {266, 337, 387, 360}, 17, 27, {716, 312, 930, 409}, 1, 17,
         29, {266, 361, 500, 380}, 1, 231, 27, 2},
        {329, 311, 1, 99, 7, {1, 693, 426, 724}, {1, 725, 304, 726}, {1, 726, 304, 821}, {1, 821, 304, 822}, 5,
         {1, 823, 298, 839}, 301, SJIS("ゲームモード"), 11, 9, {427, 693, 524, 724}, 99, 7, {305, 725, 608, 822}, 0, 108,
         8, {525, 699, 830, 718}, 0, 403, 7, 1},
    };
    // Same order as layouts, items and centreY; the four tables are read with one index.
    Combo* combos[3] = {&m_serverType, &m_playerCount, &m_gameModeList};
    // Fixed texts, never read back: a session made here admits kMaxPlayers whatever they show.
    const std::vector<const char*> items[3] = {
        {SJIS("サーバー＆クライアント"), SJIS("サーバーのみ")}, {SJIS("８人")}, {SJIS("対戦プレイ")}};
    const int32_t centreY[3] = {50, -5, 0};
    for (int i = 0; i < 3; ++i) {
        const ComboLayout& l = layouts[i];
        Combo& c = *combos[i];
        ComboBoxDesc desc;
        desc.sprite = main;
        desc.x = l.x, desc.y = l.y, desc.layer = l.layer;
        desc.listDx = l.listDx, desc.listDy = l.listDy;
        desc.frame = l.frame, desc.listTop = l.listTop, desc.listMiddle = l.listMiddle, desc.listBottom = l.listBottom;
        desc.visibleRows = l.rows, desc.textLength = 40;
        // The drop-down's middle strip is 95 high in all three layouts, which is five rows at this
        // pitch of 19. The highlight uses the same pitch, so that it stays on the row text.
        desc.rowTextY = 5, desc.rowTextX = 10, desc.rowPitch = 19, desc.rowWidth = l.rowWidth;
        desc.highlightY = 3, desc.highlightX = 3, desc.highlightPitch = 19, desc.highlight = l.highlight;
        c.box.Create(desc);
        c.caption.Create(menu::Label(main, l.x, l.y, l.layer, l.captionArea, 13));
        c.caption.SetText(l.captionX, l.captionY, l.caption);
        c.caption.UpdateTexture();
        c.box.AttachCaptionLabel(&c.caption, 0, 0);
        TextLabelDesc list = menu::Label(main, l.x + l.listLabelDx, l.y + l.listLabelDy, l.listLayer, l.listArea, 13);
        // The same display mode that CreateChecks gives a label with labelShown false; the value
        // label below keeps the default, as it shows the choice while the list is closed.
        list.displayMode = 1;
        c.list.Create(list);
        c.box.AttachListLabel(&c.list, l.listLabelDx, l.listLabelDy);
        c.value.Create(menu::Label(main, l.x + l.valueDx, l.y + l.valueDy, l.valueLayer, l.valueArea, 13));
        c.box.AttachValueLabel(&c.value, l.valueDx, l.valueDy);
        c.button.Create(menu::PushButton(main, l.buttonLayer, l.x + l.buttonDx, l.y + l.buttonDy, {404, 700, 421, 717}, {},
                                         {205, 101, 222, 118}));
        c.box.AttachButton(&c.button, l.buttonDx, l.buttonDy);
        // Rows go in first, then they are drawn, then the first is selected. The selection needs a
        // row to exist.
        for (size_t k = 0; k < items[i].size(); ++k) c.box.InsertItem(int32_t(k), 0xFFFFFF, items[i][k], 0);
        c.box.DrawItems();
        c.box.Select(0);
        // The centre is again y 317: 267 + 50 and 322 - 5. The game mode box stands in the right
        // column and keeps its own centre, so the last centreY is not read.
        if (i < 2) c.box.SetCenter(132, centreY[i]);  // the left column scales about (164, 317)
    }
}

void CServerCreateScreen::CreateChecks() {
    CSprite* main = m_frame.Main();
    // These are the two lowest strips of the left column. Their cy values reach the shared centre
    // from below: 377 - 60 = 317 and 436 - 119 = 317.
    const CheckLayout layouts[2] = {
        {32, 377, {1, 389, 265, 448}, 32, 34, {266, 406, 425, 423}, SJIS("復活可能"), false, 15, 34, true, -60},
        {32, 436, {1, 448, 265, 500}, 32, 9, {266, 424, 425, 441}, SJIS("ダイレクトプレイボイス使用"), true, 15, 9, false, -119},
    };
    Check* checks[2] = {&m_respawn, &m_voice};
    for (int i = 0; i < 2; ++i) {
        const CheckLayout& l = layouts[i];
        Check& c = *checks[i];
        CheckBoxDesc desc;
        desc.sprite = main;
        desc.x = l.x, desc.y = l.y, desc.layer = 2;
        desc.background = l.frame;
        c.box.Create(desc);
        TextLabelDesc label = menu::Label(main, l.x + l.labelDx, l.y + l.labelDy, 2, l.labelArea, 13);
        label.displayMode = l.labelShown ? 0 : 1;
        c.label.Create(label);
        c.label.SetText(12, 2, l.text);
        c.label.UpdateTexture();
        c.box.AttachLabel(&c.label, l.labelDx, l.labelDy);
        SpriteButtonDesc tick = menu::PushButton(main, 2, l.x + l.tickDx, l.y + l.tickDy, {16, 423, 33, 440}, {},
                                                 {205, 119, 222, 136});
        // The tick has to stay down after a click, so it is a toggle and not a push button.
        tick.type = CSpriteButton::kToggle;
        c.tick.Create(tick);
        c.box.AttachButton(&c.tick, l.tickDx, l.tickDy);
        c.box.SetCenter(132, l.cy);
        // The box and its tick each hold a state of their own. Both are set from the same flag so
        // that they start out in agreement.
        c.box.SetState(l.checked ? CCheckBox::kChecked : CCheckBox::kUnchecked);
        c.tick.SetState(l.checked ? CSpriteButton::kPressed : CSpriteButton::kNormal);
    }
}

// Builds the right column: the mission list with its scroll bar, and the clear conditions below.
// The conditions use a list box for the frame, but SelectMission writes their text straight into
// the attached label and adds no rows.
void CServerCreateScreen::CreatePanels() {
    CSprite* main = m_frame.Main();
    ListBoxDesc missions;
    missions.sprite = main;
    missions.x = 329, missions.y = 147, missions.layer = 1;
    missions.frameTop = {1, 501, 426, 525}, missions.frameMiddle = {1, 525, 426, 655}, missions.frameBottom = {1, 655, 426, 658};
    missions.visibleRows = 7, missions.textLength = 42;
    missions.rowTextY = 27, missions.rowX = 212, missions.rowPitch = 17, missions.rowWidth = 180;
    missions.barY = 26, missions.barX = 206, missions.barPitch = 17;
    missions.selectionBar = {1, 659, 191, 675};
    m_missions.Create(missions);
    m_missionCaption.Create(menu::Label(main, 329, 147, 1, {427, 501, 852, 525}, 13));
    m_missionCaption.SetText(8, 4, SJIS("ミッション選択"));
    m_missionCaption.UpdateTexture();
    m_missions.AttachCaptionLabel(&m_missionCaption, 0, 0);
    m_missionRows.Create(menu::Label(main, 329 + 203, 147 + 24, 0, {439, 526, 635, 655}, 13));
    m_missions.AttachListLabel(&m_missionRows, 203, 24);
    // The positions in the scroll bar's table are absolute, while AttachScrollBar takes offsets
    // from the list: 329 + 403 = 732 and 147 + 25 = 172. If the list moves, the table must move
    // with it.
    m_missionBar.Create(netmenu::ScrollBar(
        main, netmenu::ScrollSpec{732, 172, 1, 732, 172, {404, 526, 421, 541}, {223, 101, 240, 116}, 732, 284,
                                  {404, 638, 421, 653}, {241, 101, 258, 116}, {404, 526, 421, 653}, {427, 541, 438, 543},
                                  {427, 543, 438, 636}, {427, 636, 438, 638}, 7, {3, 15, 16, 112}}));
    m_missions.AttachScrollBar(&m_missionBar, 403, 25);

    ListBoxDesc conditions;
    conditions.sprite = main;
    conditions.x = 329, conditions.y = 349, conditions.layer = 1;
    conditions.frameTop = {1, 857, 426, 876}, conditions.frameMiddle = {1, 876, 426, 995};
    conditions.frameBottom = {1, 995, 426, 996};
    conditions.visibleRows = 7, conditions.textLength = 52;
    conditions.rowTextY = 27, conditions.rowX = 9, conditions.rowPitch = 14, conditions.rowWidth = 180;
    m_conditions.Create(conditions);
    TextLabelDesc caption = menu::Label(main, 329, 349, 1, {427, 857, 852, 876}, 13);
    caption.colour = 0x004D2B, caption.shadow = 0;
    m_conditionCaption.Create(caption);
    m_conditionCaption.SetText(8, 2, SJIS("クリア条件"));
    m_conditionCaption.UpdateTexture();
    m_conditions.AttachCaptionLabel(&m_conditionCaption, 0, 0);
    // Placed at 329 + 1 and 349 + 19, the same offsets that AttachListLabel is given below.
    TextLabelDesc rows = menu::Label(main, 330, 368, 0, {427, 876, 852, 995}, 13);
    rows.colour = 0x00C475;
    m_conditionRows.Create(rows);
    m_conditions.AttachListLabel(&m_conditionRows, 1, 19);
}

// The widgets are released before m_frame, whose sheet they were created on. The sounds belong to
// the owner and are not released here.
void CServerCreateScreen::Release() {
    for (CSpriteButton* button : {&m_back, &m_create}) button->Release();
    for (CTextLabel* label : {&m_backLabel, &m_createLabel, &m_missionCaption, &m_missionRows, &m_conditionCaption,
                              &m_conditionRows})
        label->Release();
    for (Field* f : {&m_name, &m_password}) {
        f->box.Release();
        f->caption.Release();
        f->text.Release();
    }
    for (Combo* c : {&m_serverType, &m_playerCount, &m_gameModeList}) {
        c->box.Release();
        for (CTextLabel* label : {&c->caption, &c->list, &c->value}) label->Release();
        c->button.Release();
    }
    for (Check* c : {&m_respawn, &m_voice}) {
        c->box.Release();
        c->label.Release();
        c->tick.Release();
    }
    m_missions.Release();
    m_missionBar.Release();
    m_conditions.Release();
    m_frame.Release();
}

bool CServerCreateScreen::Draw() {
    // 2 is the highest layer that the fields, combo boxes, check boxes and panels above are
    // created on.
    m_frame.Draw(2);
    return true;
}

// Fills the mission list for a mode with one line, the name of its mission 0. Mode 0 leaves the
// list empty and m_mission as it was.
void CServerCreateScreen::SetGameMode(int32_t mode) {
    m_gameMode = mode;
    m_missions.Clear();
    if (mode == 0) return;
    const MissionListRecord* record = m_owner->GetMissionList()->GetData(ListKey{mode, 0});
    // A mission that is not in the list data still gets a line, with an empty name, so that row 0
    // exists for SelectMission.
    m_missions.AddLine(0xFFFFFF, record ? record->Name : "", 0);
    m_missions.EnableItem(0, true);
    m_missions.DrawItems();
    SelectMission(0);
}

// Keeps the index that MakeHostSettings later looks up together with m_gameMode. The index is
// taken as given, so it must be a row of the list. Versus shows one goal for each side, with the
// squad's name at x 14 and its goal at x 112 on the same line.
void CServerCreateScreen::SelectMission(int32_t index) {
    m_mission = index;
    m_missions.Select(index);
    m_conditions.Clear();
    if (m_gameMode == kVersus) {
        m_conditionRows.SetText(14, 12, SJIS("フォックス小隊"));
        m_conditionRows.DrawText(112, 12, SJIS("目標：ハウンド小隊の撃破"));
        m_conditionRows.DrawText(14, 64, SJIS("ハウンド小隊"));
        m_conditionRows.DrawText(112, 64, SJIS("目標：フォックス小隊の撃破"));
    }
    // One update after the last text puts the four pieces on show together.
    m_conditionRows.UpdateTexture();
}

// The result does not own its application data: it points into the caller's vector. The caller
// must keep appData alive and unchanged for as long as the settings are in use.
HostSettings CServerCreateScreen::MakeHostSettings(std::vector<uint8_t>& appData) const {
    HostSettings settings;
    settings.port = -1;
    char name[kNameBytes + 1] = {};
    m_name.box.GetText(name, sizeof name);
    CopyText(settings.sessionName, name);
    settings.maxPlayers = m_maxPlayers;
    // Without a player or a current profile the host name keeps the value HostSettings starts
    // with. The profile's name is measured with a limit because it may fill its array with no
    // terminator.
    if (CPlayerData* players = m_owner->GetPlayerData(0)) {
        if (const PlayerProfile* profile = players->GetCurrentProfile())
            CopyText(settings.hostName, std::string(profile->Name, strnlen(profile->Name, sizeof profile->Name)));
    }
    char password[kNameBytes + 1] = {};
    m_password.box.GetText(password, sizeof password);
    // An empty field means an open session. The copy below takes the whole buffer, terminator and
    // trailing zeros included, so settings.password must hold at least kNameBytes + 1 bytes.
    settings.passwordFlag = password[0] != '\0' ? 1 : 0;
    std::memcpy(settings.password, password, sizeof password);
    // Has to agree with the kHostAndPlayer role that Host sets before it opens the session.
    settings.hostPlays = 1;
    const MissionListRecord* record = m_owner->GetMissionList()->GetData(ListKey{m_gameMode, m_mission});
    SessionAppData app;
    app.mission = m_mission;
    // Both sizes are given, so neither side relies on a terminator being found. With no record the
    // name is left as SessionAppData starts it, and the mission index still goes out.
    if (record) CopyNetText(app.missionName, sizeof app.missionName, record->Name, sizeof record->Name);
    app.mode = m_gameMode;
    app.option = m_respawnOption;
    appData = EncodeSessionAppData(app);
    // Taken after the encoded bytes are in the vector, since assigning to it can move its storage.
    settings.appData = appData.data();
    settings.appDataSize = uint32_t(appData.size());
    return settings;
}

// The role is set before the session is opened, and a missing port or a failed step leaves the
// player on this screen with the form untouched. appData is declared here so that it outlives the
// HostSession call that reads it through settings.
void CServerCreateScreen::Host() {
    CNetSessionPort* net = m_owner->GetNetPort();
    if (!net || !net->SetRole(CNetSessionPort::kHostAndPlayer)) return;
    std::vector<uint8_t> appData;
    const HostSettings settings = MakeHostSettings(appData);
    if (net->HostSession(&settings)) Leave(CMenuFrontEnd::kLobby);
}

// Gives the widgets the look of step n, scaled in height alone. Captions, texts and ticks get no
// call of their own because they are attached to their boxes. A new box must be listed here and in
// Release, or it would stand still while the rest fades.
void CServerCreateScreen::Fade(int32_t n, bool in) {
    const netmenu::FadeLook look = in ? netmenu::FadingIn(n) : netmenu::FadingOut(n);
    m_frame.Fade(n, in);
    for (CSpriteButton* button : {&m_back, &m_create}) {
        button->SetScale(1.0f, look.scale);
        button->SetAlpha(look.alpha);
    }
    for (Field* f : {&m_name, &m_password}) {
        f->box.SetScale(1.0f, look.scale);
        f->box.SetAlpha(look.alpha);
    }
    for (Combo* c : {&m_serverType, &m_playerCount, &m_gameModeList}) {
        c->box.SetScale(1.0f, look.scale);
        c->box.SetAlpha(look.alpha);
    }
    for (Check* c : {&m_respawn, &m_voice}) {
        c->box.SetScale(1.0f, look.scale);
        c->box.SetAlpha(look.alpha);
    }
    for (CListBox* list : {&m_missions, &m_conditions}) {
        list->SetScale(1.0f, look.scale);
        list->SetAlpha(look.alpha);
    }
}

bool CServerCreateScreen::FadeIn() {
    const int32_t n = FadeStep(kFadeFrames, kActive, m_openSound);
    // Step 0 means there is nothing to apply, so the widgets keep their present look.
    if (n > 0) Fade(n, true);
    return true;
}

bool CServerCreateScreen::FadeOut() {
    const int32_t n = FadeStep(kFadeFrames, kFinished);
    if (n > 0) Fade(n, false);
    return true;
}

// Passes the mouse to the buttons, the two text fields and the mission list. The combo boxes get
// none, in keeping with their fixed texts.
bool CServerCreateScreen::Active(const MouseBlock* mouse) {
    if (m_back.Input(mouse) == CSpriteButton::kClicked) {
        Leave(CMenuFrontEnd::kMultiTop);
        PlaySound(m_cancelSound);
    }
    if (m_create.Input(mouse) == CSpriteButton::kClicked) Host();
    // A field that takes the focus takes it from the other.
    if (m_name.box.Input(mouse) == CEditBox::kFocusTaken) m_password.box.SetState(CEditBox::kShown);
    // The same rule the other way round. Without the pair both fields could hold the focus at
    // once.
    if (m_password.box.Input(mouse) == CEditBox::kFocusTaken) m_name.box.SetState(CEditBox::kShown);
    // Acts on a new selection alone, so the conditions are not redrawn each frame.
    if (m_missions.Input(mouse) == CListBox::kSelected) SelectMission(m_missions.GetSelected());
    return true;
}
