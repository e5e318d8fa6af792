/*
 * Lets the player search for sessions, pick a row and join it. Load builds the widgets and starts
 * the first search; FadeIn, Active and FadeOut then do the work of their phases. Searching and
 * listing are separate: Enumerate asks the net port to search, while RefreshSessions reads what
 * the port holds and rebuilds the rows when needed. The address boxes form a state machine in
 * which SetAddressPanel does the work of entering a state and StepPanel moves it on. Typed numbers
 * reach m_parts when the panel starts to close, and the search that uses them starts once it has
 * closed.
 */
#include "game/menus/ServerSelectScreen.h"

#include <cstdio>
#include <cstring>

#include "game/menus/MenuFrontEnd.h"
#include "game/menus/MenuParts.h"
#include "game/menus/NetSessionPort.h"
#include "game/net/SessionAppData.h"
#include "game/net/YPlayClient.h"
#include "game/shell/PlayerData.h"
#include "platform/encoding/Encoding.h"

namespace {

using gfx::RECT;
using netmenu::ButtonSpec;

// Placement of one address box: its screen x, the source rectangle of its frame, the text's offset
// from x, and the texture area the text is drawn into.
struct BoxLayout {
    int32_t x;
    RECT frame;
    int32_t textDx;
    RECT textArea;
};

// The boxes stand edge to edge, so x and frame width must change together: 268 + 64 = 332, 332 +
// 67 = 399, 399 + 68 = 467.
constexpr BoxLayout kBoxes[CServerSelectScreen::kAddressParts] = {
    {268, {1, 931, 65, 976}, 6, {265, 954, 316, 969}},
    {332, {65, 931, 132, 976}, 9, {321, 954, 372, 969}},
    {399, {132, 931, 200, 976}, 9, {377, 954, 428, 969}},
    {467, {200, 931, 264, 976}, 8, {433, 954, 484, 969}},
};
constexpr int32_t kBoxY = 277;
// Row x of the columns after the name; the name is the line itself and needs no entry.
constexpr int32_t kColumnX[4] = {242, 345, 424, 545};

}  // namespace

CServerSelectScreen::CServerSelectScreen(CMenuFrontEnd* owner) : CMenuScreen(owner) {
    // Coming to this screen drops whatever session the port still has.
    if (CNetSessionPort* net = m_owner->GetNetPort()) net->CloseSession();
}

CServerSelectScreen::~CServerSelectScreen() { Release(); }

bool CServerSelectScreen::Load() {
    m_frame.Create(m_owner, "Server02.tga", 51, {SJIS("参加するサーバーを選択します"), 583, 50, {452, 101, 752, 121}},
                   {SJIS("サーバー選択"), 42, 556, {452, 122, 752, 142}});
    CSprite* main = m_frame.Main();
    netmenu::CreateButton(main, ButtonSpec{671, 86, {350, 72, 451, 100}, {350, 101, 451, 129}, {350, 130, 451, 158},
                                           {801, 72, 902, 100}, SJIS("戻る"), 37, 7},
                          m_back, m_backLabel);
    netmenu::CreateButton(main, ButtonSpec{32, 86, {1, 72, 145, 100}, {1, 101, 145, 129}, {1, 130, 145, 158},
                                           {452, 72, 596, 100}, SJIS("ＩＰアドレス指定"), 25, 7},
                          m_address, m_addressLabel);
    netmenu::CreateButton(main, ButtonSpec{194, 86, {146, 72, 247, 100}, {146, 101, 247, 129}, {146, 130, 247, 158},
                                           {597, 72, 698, 100}, SJIS("更新"), 36, 7},
                          m_refresh, m_refreshLabel);
    netmenu::CreateButton(main, ButtonSpec{552, 86, {248, 72, 349, 100}, {248, 101, 349, 129}, {248, 130, 349, 158},
                                           {699, 72, 800, 100}, SJIS("参加"), 36, 7},
                          m_join, m_joinLabel);
    m_list.Create(main, true);
    if (main) {
        CTextLabel& caption = m_list.Caption();
        caption.SetText(13, 5, SJIS("サーバー"));
        caption.DrawText(239, 5, SJIS("プレイヤー人数"));
        caption.DrawText(347, 5, SJIS("ＰＩＮＧ"));
        caption.DrawText(428, 5, SJIS("ゲームモード"));
        caption.DrawText(545, 5, SJIS("マップ"));
        caption.UpdateTexture();
        CreateAddressPanel();
    }
    // Lists what the port already knows, before the first search below is started.
    RefreshSessions();
    m_openSound = m_owner->GetOpenSound();
    m_cancelSound = m_owner->GetCancelSound();
    m_nextScreen = CMenuFrontEnd::kServerSelect;
    m_phase = kFadeIn;
    // The role is set before the panel is closed below, because closing it starts a search.
    if (CNetSessionPort* net = m_owner->GetNetPort()) net->SetRole(CNetSessionPort::kClient);
    // m_panelState starts as kOpen, so this call is what hides the boxes, and it also runs the
    // first Enumerate.
    SetAddressPanel(kClosed);
    m_searchCounter = 0;
    m_fadeCounter = 0;
    FadeIn();
    return true;
}

void CServerSelectScreen::CreateAddressPanel() {
    CSprite* main = m_frame.Main();
    for (int32_t i = 0; i < kAddressParts; ++i) {
        const BoxLayout& l = kBoxes[i];
        EditBoxDesc desc;
        desc.sprite = main;
        desc.x = l.x, desc.y = kBoxY, desc.layer = 1;
        desc.maxLength = 3;
        desc.frame = l.frame;
        desc.ime = m_ime;
        desc.imeMode = 2;
        m_boxes[i].box.Create(desc);
        TextLabelDesc text = menu::Label(main, l.x + l.textDx, kBoxY + 25, 1, l.textArea, 13);
        text.fixedPitch = 1;
        m_boxes[i].text.Create(text);
        // These offsets repeat the ones the label was created with, so the two must stay equal:
        // the first label is at 268 + 6 = 274 and 277 + 25 = 302.
        m_boxes[i].box.AttachTextLabel(&m_boxes[i].text, l.textDx, 25);
    }
    m_addressCaption.Create(menu::Label(main, kBoxes[0].x + 2, kBoxY + 2, 0, {265, 931, 528, 953}, 13));
    m_addressCaption.SetText(4, 4, SJIS("ＩＰアドレス入力"));
    m_addressCaption.UpdateTexture();
    // One caption serves all four boxes. It hangs on the first box, and nothing else here shows,
    // scales or fades it.
    m_boxes[0].box.AttachCaptionLabel(&m_addressCaption, 2, 2);
}

// The destructor calls this too, so it can run after an earlier Release or without Load having
// run; the parts must accept both.
void CServerSelectScreen::Release() {
    for (CSpriteButton* button : {&m_back, &m_address, &m_refresh, &m_join}) button->Release();
    for (CTextLabel* label : {&m_backLabel, &m_addressLabel, &m_refreshLabel, &m_joinLabel, &m_addressCaption})
        label->Release();
    for (AddressBox& box : m_boxes) {
        box.box.Release();
        box.text.Release();
    }
    m_list.Release();
    m_frame.Release();
}

bool CServerSelectScreen::Draw() {
    m_frame.Draw(3);
    return true;
}

std::string CServerSelectScreen::GetSearchAddress() const {
    if (m_parts[0] == 0 && m_parts[1] == 0 && m_parts[2] == 0 && m_parts[3] == 0) return "";
    // 48 bytes fit the longest result: four ints of up to 11 characters, three dots and the
    // terminator.
    char text[48];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", m_parts[0], m_parts[1], m_parts[2], m_parts[3]);
    return text;
}

void CServerSelectScreen::Enumerate() {
    if (CNetSessionPort* net = m_owner->GetNetPort()) {
        const std::string address = GetSearchAddress();
        // A null address asks for the local network search, which is what four zero parts stand
        // for.
        net->EnumSessions(address.empty() ? nullptr : address.c_str());
    }
    // A search started by hand or by the panel also restarts the wait for the automatic one.
    m_searchCounter = 0;
}

std::vector<std::string> CServerSelectScreen::RowTexts(const HostListEntry& entry) {
    // App data that can't be decoded falls back to a default SessionAppData, so the session is
    // still listed.
    const SessionAppData app = DecodeSessionAppData(entry.appData.data(), entry.appData.size()).value_or(SessionAppData{});
    char players[32];
    std::snprintf(players, sizeof players, "%d / %d", entry.currentPlayers, entry.maxPlayers);
    // strnlen bounds the name, which may fill its array without a terminator. Any mode other than
    // 1 is shown as versus.
    return {std::string(SJIS("　　　　")) + std::string(entry.name, strnlen(entry.name, sizeof entry.name)), players, "0",
            app.mode == 1 ? SJIS("協力") : SJIS("対戦"), std::string(app.missionName)};
}

void CServerSelectScreen::RefreshSessions() {
    CNetSessionPort* net = m_owner->GetNetPort();
    const int32_t count = net ? net->GetSessionCount() : -1;
    // With no port, or a negative count from it, the present rows are left alone.
    if (count < 0) return;
    std::vector<const HostListEntry*> found;
    std::vector<platform::net::Guid> ids;
    for (int32_t i = 0; i < count; ++i) {
        if (const HostListEntry* entry = net->GetSession(i)) {
            found.push_back(entry);
            ids.push_back(entry->instance);
        }
    }
    // The rows are built anew when the number of sessions found changes, or when other sessions
    // stand where the listed ones stood (a failed join empties the list, and the search fills it
    // again); a session found again with other figures keeps the row it was listed with.
    if (count == m_listedCount && ids == m_listedIds) return;
    m_listedCount = count;
    std::vector<std::vector<std::string>> rows;
    for (const HostListEntry* entry : found) rows.push_back(RowTexts(*entry));
    // The session chosen before stays chosen, wherever it is now listed.
    const int32_t selected = GetList().GetSelected();
    // Must be read before the list is cleared and m_listedIds replaced, because the selected row
    // is an index into the old ids.
    const platform::net::Guid chosen = selected >= 0 && size_t(selected) < m_listedIds.size() ? m_listedIds[size_t(selected)]
                                                                                              : platform::net::Guid{};
    CListBox& list = GetList();
    list.Clear();
    m_listed = rows;
    m_listedIds = ids;
    // The first row is the fallback. With A, B listed and B chosen, a new list C, A, B selects row
    // 2, while A, C selects row 0.
    int32_t select = rows.empty() ? -1 : 0;
    for (int32_t r = 0; r < int32_t(rows.size()); ++r) {
        list.AddLine(0xFFFFFF, rows[size_t(r)][0].c_str(), r);
        list.EnableItem(r, true);
        // RowTexts returns five texts, so c runs from 1 to 4 and c - 1 stays inside kColumnX.
        for (size_t c = 1; c < rows[size_t(r)].size(); ++c)
            list.AddColumn(r, 0xFFFFFF, rows[size_t(r)][c].c_str(), kColumnX[c - 1]);
        // Without a chosen row, chosen is an empty Guid; testing selected keeps it from matching
        // an entry.
        if (selected >= 0 && ids[size_t(r)] == chosen) select = r;
    }
    list.DrawItems();
    if (select >= 0) list.Select(select);
}

// Does the entry work of a state once. The cycle is kClosed, kOpening, kOpen, kClosing and back to
// kClosed, where the search with the new address starts.
void CServerSelectScreen::SetAddressPanel(int32_t state) {
    m_panelState = state;
    switch (state) {
    case kClosed:
        for (AddressBox& box : m_boxes) box.box.Show(false);
        Enumerate();
        break;
    case kOpening:
        m_panelCounter = 0;
        for (int32_t i = 0; i < kAddressParts; ++i) {
            CEditBox& box = m_boxes[i].box;
            box.Show(true);
            box.SetScale(1.0f, 0.0f);
            box.SetState(CEditBox::kShown);
            // The boxes are refilled from m_parts, so the address entered last is offered again.
            box.SetText(std::to_string(m_parts[i]).c_str());
        }
        break;
    case kOpen:
        for (int32_t i = 0; i < kAddressParts; ++i) {
            CEditBox& box = m_boxes[i].box;
            box.Show(true);
            box.SetScale(1.0f, 1.0f);
            if (i == 0) box.SetState(CEditBox::kFocused);
        }
        break;
    case kClosing:
        m_panelCounter = 0;
        for (int32_t i = 0; i < kAddressParts; ++i) {
            CEditBox& box = m_boxes[i].box;
            box.Show(true);
            box.SetScale(1.0f, 1.0f);
            box.SetState(CEditBox::kShown);
            char text[8] = {};
            box.GetText(text, sizeof text);
            int32_t part = 0;
            // A box without a readable number, such as an empty one, keeps its earlier part.
            if (std::sscanf(text, "%d", &part) == 1) m_parts[i] = part;
        }
        break;
    default: break;
    }
}

void CServerSelectScreen::Join() {
    CNetSessionPort* net = m_owner->GetNetPort();
    const int32_t row = GetList().GetSelected();
    // An empty list has no selected row, so Join does nothing there.
    if (!net || row < 0) return;
    std::string name;
    if (CPlayerData* players = m_owner->GetPlayerData(0)) {
        if (const PlayerProfile* profile = players->GetCurrentProfile())
            name.assign(profile->Name, strnlen(profile->Name, sizeof profile->Name));
    }
    // If JoinSession returns false, the screen stays and the player can choose again. The name
    // passed is empty when there is no current profile.
    if (net->JoinSession(row, name.c_str())) Leave(CMenuFrontEnd::kLobby);
}

void CServerSelectScreen::Fade(int32_t n, bool in) {
    // One look is worked out for the step and shared by the buttons, list and boxes, so they move
    // together; only the vertical scale changes.
    const netmenu::FadeLook look = in ? netmenu::FadingIn(n) : netmenu::FadingOut(n);
    m_frame.Fade(n, in);
    for (CSpriteButton* button : {&m_back, &m_address, &m_refresh, &m_join}) {
        button->SetScale(1.0f, look.scale);
        button->SetAlpha(look.alpha);
    }
    m_list.Fade(look);
    for (AddressBox& box : m_boxes) {
        box.box.SetScale(1.0f, look.scale);
        box.box.SetAlpha(look.alpha);
    }
}

bool CServerSelectScreen::FadeIn() {
    const int32_t n = FadeStep(kFadeFrames, kActive, m_openSound);
    if (n > 0) Fade(n, true);
    return true;
}

bool CServerSelectScreen::FadeOut() {
    const int32_t n = FadeStep(kFadeFrames, kFinished);
    if (n > 0) Fade(n, false);
    return true;
}

bool CServerSelectScreen::Active(const MouseBlock* mouse) {
    if (++m_searchCounter >= kSearchFrames) Enumerate();
    // Back is handled in any panel state, while the other buttons and the list wait until the
    // panel is closed.
    if (m_back.Input(mouse) == CSpriteButton::kClicked) {
        Leave(CMenuFrontEnd::kMultiTop);
        PlaySound(m_cancelSound);
    }
    if (m_panelState == kClosed) {
        if (m_address.Input(mouse) == CSpriteButton::kClicked) SetAddressPanel(kOpening);
        if (m_refresh.Input(mouse) == CSpriteButton::kClicked) Enumerate();
        // The phase is tested again so that a leave already begun in this call is not followed by
        // a join.
        if (m_join.Input(mouse) == CSpriteButton::kClicked && m_phase == kActive) Join();
        GetList().Input(mouse);
    }
    // Runs after the buttons, so a click that opens the panel already gets its first step, scale
    // 0.1, in the same frame.
    StepPanel(mouse);
    return true;
}

void CServerSelectScreen::StepPanel(const MouseBlock* mouse) {
    switch (m_panelState) {
    case kOpening:
        // Counts 1 to 10 scale the boxes from 0.1 to 1.0; the eleventh call switches to kOpen.
        if (++m_panelCounter > kPanelFrames) {
            SetAddressPanel(kOpen);
        } else {
            for (AddressBox& box : m_boxes) box.box.SetScale(1.0f, 0.1f * float(m_panelCounter));
        }
        break;
    case kOpen:
        for (int32_t i = 0; i < kAddressParts; ++i) {
            const int32_t result = m_boxes[i].box.Input(mouse);
            if (result == CEditBox::kFocusTaken) {
                // Taking the focus away from the other boxes leaves one box receiving the typing.
                for (int32_t other = 0; other < kAddressParts; ++other)
                    if (other != i) m_boxes[other].box.SetState(CEditBox::kShown);
            } else if (result == CEditBox::kEntered && m_panelState == kOpen) {
                // The loop still visits the later boxes after this, and the state test keeps a
                // second kEntered from starting the close again.
                SetAddressPanel(kClosing);
            }
        }
        break;
    case kClosing:
        if (++m_panelCounter > kPanelFrames) {
            SetAddressPanel(kClosed);
        } else {
            // The mirror of opening: count 1 gives 0.9 and count 10 gives 0, then the next call
            // closes the panel.
            for (AddressBox& box : m_boxes) box.box.SetScale(1.0f, 1.0f - 0.1f * float(m_panelCounter));
        }
        break;
    default: break;
    }
}
