/*
 * Runs the lobby of a network game: the squad slots, the message log, the chat input and the ready
 * and start buttons. Load builds the controls on the frame's main sprite, refills the log from the
 * roster and starts the fade-in; after that Active handles input, Draw redraws what changed and
 * Release takes it all down. Slot and ready clicks only send requests through the net port; the
 * roster records the session's reports and calls back here to update the display. When the server
 * closes, an error box takes over the input until it is dismissed, and then the lobby is left.
 */
#include "game/menus/LobbyScreen.h"

#include <cstring>

#include "engine/render/Sprite.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/MenuParts.h"
#include "game/menus/NetSessionPort.h"
#include "game/net/SessionPlayer.h"
#include "platform/encoding/Encoding.h"

namespace {

using gfx::RECT;
using netmenu::ButtonSpec;

// Each part attached to the log, the chat input or the error box is created at that control's
// corner plus an offset and attached with the same offset, so the two must be changed together.
constexpr int32_t kLogX = 329, kLogY = 130;
constexpr int32_t kChatX = 329, kChatY = 461;
constexpr int32_t kBoxX = 238, kBoxY = 247;
constexpr int32_t kCaptionX = 32, kCaptionY = 7;

const char* SlotTitle(int32_t i) {
    static const char* const titles[CLobbyScreen::kSlotButtons] = {
        SJIS("フォックス１"), SJIS("フォックス２"), SJIS("フォックス３"), SJIS("フォックス４"),
        SJIS("ハウンド１"),   SJIS("ハウンド２"),   SJIS("ハウンド３"),   SJIS("ハウンド４")};
    return titles[i];
}

std::string NameOf(const SessionPlayer& player) { return std::string(player.name, strnlen(player.name, sizeof player.name)); }

}  // namespace

CLobbyScreen::CLobbyScreen(CMenuFrontEnd* owner) : CMenuScreen(owner) {}

CLobbyScreen::~CLobbyScreen() { Release(); }

int32_t CLobbyScreen::GameMode() const { return m_owner->GetSessionSettings().mode; }

// Every port mode except client counts as host; without a port the answer is false.
bool CLobbyScreen::IsHost() const {
    const CNetSessionPort* net = m_owner->GetNetPort();
    return net && net->GetMode() != CNetSessionPort::kClient;
}

bool CLobbyScreen::Load() {
    m_frame.Create(m_owner, "Lobby02.tga", 60, {SJIS("小隊編成、打ち合わせを行います"), 564, 50, {691, 399, 991, 419}},
                   {SJIS("ロビー"), 42, 556, {691, 420, 991, 440}});
    CSprite* main = m_frame.Main();
    netmenu::CreateButton(main, ButtonSpec{671, 86, {890, 91, 991, 119}, {890, 120, 991, 148}, {890, 149, 991, 177},
                                           {890, 178, 991, 206}, SJIS("戻る"), 35, 7},
                          m_backButton, m_backLabel);
    netmenu::CreateButton(main, ButtonSpec{288, 86, {247, 816, 369, 844}, {247, 845, 369, 873}, {247, 874, 369, 902},
                                           {247, 903, 369, 931}, nullptr, 0, 0},
                          m_readyButton, m_readyLabel);
    netmenu::CreateButton(main, ButtonSpec{416, 86, {370, 816, 492, 844}, {370, 845, 492, 873}, {370, 874, 492, 902},
                                           {370, 903, 492, 931}, nullptr, 0, 0},
                          m_startButton, m_startLabel);
    netmenu::SetCaption(m_readyLabel, SJIS("準備完了"), kCaptionX, kCaptionY, false);
    netmenu::SetCaption(m_startLabel, SJIS("作戦開始"), kCaptionX, kCaptionY, false);
    // Alternate is the state UpdateButtons takes for disabled, matching the grey captions just
    // set; it switches each button on once its condition holds.
    m_readyButton.SetState(CSpriteButton::kAlternate);
    m_startButton.SetState(CSpriteButton::kAlternate);
    if (main) {
        CreateSlots();
        CreateLog();
        CreateChatInput();
        CreateErrorBox();
    }
    m_openSound = m_owner->GetOpenSound();
    m_decideSound = m_owner->GetDecideSound();
    m_cancelSound = m_owner->GetCancelSound();
    // Co-operative games use squad 0 only, so the other squad's four buttons are hidden.
    if (GameMode() == 1)
        for (int32_t i = 4; i < kSlotButtons; ++i) m_slots[i].button.SetState(CSpriteButton::kHidden);
    if (!IsHost()) m_startButton.SetState(CSpriteButton::kHidden);
    if (CNetSessionPort* net = m_owner->GetNetPort()) net->SetMemberMode(CLobbyRoster::kLobby);
    // Needs the log's row label from CreateLog, because AddChatLine measures text with it to wrap
    // the lines.
    LoadChatLog();
    RefreshSlots();
    SetErrorBox(kBoxHidden);
    m_nextScreen = CMenuFrontEnd::kSingleTop;
    m_phase = kFadeIn;
    m_fadeCounter = 0;
    FadeIn();
    return true;
}

void CLobbyScreen::CreateSlots() {
    CSprite* main = m_frame.Main();
    for (int32_t i = 0; i < kSlotButtons; ++i) {
        const int32_t y = 130 + 50 * i;
        // Each squad's labels take one column of the texture, in steps of 43 pixels: slots 0 and 4
        // both start at 491 (319 + 43 * 4 for the latter), slots 3 and 7 at 620.
        const RECT area = i < 4 ? RECT{426, 491 + 43 * i, 690, 533 + 43 * i} : RECT{691, 319 + 43 * i, 955, 361 + 43 * i};
        m_slots[i].button.Create(menu::PushButton(main, 1, 32, y, {426, 399, 690, 444}, {426, 445, 690, 490},
                                                  {691, 445, 955, 490}));
        TextLabelDesc label = menu::Label(main, 32, y, 0, area, 15);
        label.fixedPitch = 1;
        m_slots[i].label.Create(label);
        m_slots[i].label.SetText(14, 5, SJIS("空き"));
        m_slots[i].label.DrawText(16, 26, SlotTitle(i));
        m_slots[i].label.UpdateTexture();
        m_slots[i].button.AttachLabel(&m_slots[i].label);
    }
}

void CLobbyScreen::CreateLog() {
    CSprite* main = m_frame.Main();
    ListBoxDesc log;
    log.sprite = main;
    log.x = kLogX, log.y = kLogY, log.layer = 1;
    log.frameTop = {1, 72, 426, 91}, log.frameMiddle = {1, 91, 426, 397}, log.frameBottom = {1, 397, 426, 398};
    log.visibleRows = 23, log.textLength = int32_t(kLineBytes);
    log.rowTextY = 23, log.rowX = 5, log.rowPitch = 13, log.rowWidth = 0;
    m_log.Create(log);
    m_logCaption.Create(menu::Label(main, kLogX, kLogY, 1, {463, 72, 808, 90}, 13));
    m_logCaption.SetText(8, 2, SJIS("メッセージ ログ"));
    m_logCaption.UpdateTexture();
    m_log.AttachCaptionLabel(&m_logCaption, 0, 0);
    TextLabelDesc rows = menu::Label(main, kLogX + 1, kLogY + 19, 0, {463, 91, 886, 398}, 13);
    rows.fixedPitch = 1;
    m_logRows.Create(rows);
    m_log.AttachListLabel(&m_logRows, 1, 19);
    constexpr int32_t kBackground[4] = {2, 399, 425, 705};
    // The handle is kept because Release has to remove this sprite from the main sprite itself.
    m_logBackground = main->AddSprite(kBackground, kLogX + 1, kLogY + 19, 1, true);
    m_log.AttachSprite(m_logBackground, 1, 19);
    // The bar's corner is written in absolute numbers: 755 is kLogX + 426 and 148 is kLogY + 18,
    // the offsets it is attached with.
    m_logBar.Create(netmenu::ScrollBar(
        main, netmenu::ScrollSpec{755, 148, 1, 755, 148, {427, 90, 444, 105}, {445, 90, 462, 105}, 755, 441,
                                  {427, 383, 444, 398}, {445, 383, 462, 398}, {427, 90, 444, 398}, {445, 105, 458, 107},
                                  {445, 107, 458, 381}, {445, 381, 458, 383}, 23, {2, 15, 16, 294}}));
    m_log.AttachScrollBar(&m_logBar, 426, 18);
}

void CLobbyScreen::CreateChatInput() {
    CSprite* main = m_frame.Main();
    EditBoxDesc chat;
    chat.sprite = main;
    chat.x = kChatX, chat.y = kChatY, chat.layer = 1;
    chat.maxLength = int32_t(kLineBytes);
    chat.frame = {1, 706, 444, 737};
    chat.ime = m_ime;
    chat.imeMode = 1;
    m_chat.Create(chat);
    m_chatCaption.Create(menu::Label(main, kChatX + 1, kChatY + 6, 1, {2, 738, 105, 757}, 13));
    m_chatCaption.SetText(8, 1, SJIS("メッセージ入力"));
    m_chatCaption.UpdateTexture();
    m_chat.AttachCaptionLabel(&m_chatCaption, 1, 6);
    TextLabelDesc text = menu::Label(main, kChatX + 105, kChatY + 8, 1, {106, 738, 422, 757}, 13);
    text.fixedPitch = 1;
    m_chatText.Create(text);
    m_chat.AttachTextLabel(&m_chatText, 105, 8);
    m_chat.SetState(CEditBox::kFocused);
}

void CLobbyScreen::CreateErrorBox() {
    CSprite* main = m_frame.Main();
    ListBoxDesc box;
    box.sprite = main;
    box.x = kBoxX, box.y = kBoxY, box.layer = 1;
    box.frameTop = {498, 664, 822, 687}, box.frameMiddle = {498, 687, 822, 747}, box.frameBottom = {498, 747, 822, 770};
    box.visibleRows = 4, box.textLength = 44;
    box.rowTextY = 25, box.rowX = 6, box.rowPitch = 14, box.rowWidth = 0;
    m_box.Create(box);
    m_boxCaption.Create(menu::Label(main, kBoxX + 1, kBoxY + 1, 1, {499, 771, 821, 792}, 13));
    m_boxCaption.SetText(5, 3, SJIS("エラー"));
    m_boxCaption.UpdateTexture();
    m_box.AttachCaptionLabel(&m_boxCaption, 1, 1);
    m_boxRows.Create(menu::Label(main, kBoxX + 4, kBoxY + 23, 0, {502, 793, 819, 853}, 13));
    m_box.AttachListLabel(&m_boxRows, 4, 23);
    m_okButton.Create(menu::PushButton(main, 1, kBoxX + 264, kBoxY + 86, {762, 750, 812, 767}, {823, 664, 873, 681},
                                       {823, 682, 873, 699}));
    m_okLabel.Create(menu::Label(main, kBoxX + 264, kBoxY + 86, 0, {823, 700, 873, 717}, 13));
    m_okLabel.SetText(14, 2, SJIS("ＯＫ"));
    m_okLabel.UpdateTexture();
    m_okButton.AttachLabel(&m_okLabel);
    // The box handles its own button: a click comes back from m_box.Input as kButton in
    // StepErrorBox.
    m_box.AttachButton(0, &m_okButton, 264, 86);
}

void CLobbyScreen::Release() {
    for (CSpriteButton* button : {&m_backButton, &m_readyButton, &m_startButton, &m_okButton}) button->Release();
    for (CTextLabel* label : {&m_backLabel, &m_readyLabel, &m_startLabel, &m_logCaption, &m_logRows, &m_chatCaption,
                              &m_chatText, &m_boxCaption, &m_boxRows, &m_okLabel})
        label->Release();
    for (SlotButton& slot : m_slots) {
        slot.button.Release();
        slot.label.Release();
    }
    m_log.Release();
    m_logBytes = 0;
    m_logBar.Release();
    m_chat.Release();
    m_box.Release();
    // Has to come before the frame is released, since the background was added to the frame's main
    // sprite.
    if (m_frame.Main()) m_frame.Main()->RemoveSprite(m_logBackground);
    m_logBackground = -1;
    m_frame.Release();
}

bool CLobbyScreen::Draw() {
    // Redraws are collected in two flags and done once here, before the frame is drawn, however
    // many lines or slot changes came in since the last call.
    if (m_logChanged) {
        m_logChanged = false;
        m_log.DrawItems();
    }
    if (m_slotsChanged) {
        m_slotsChanged = false;
        RefreshSlots();
    }
    m_frame.Draw(1);
    return true;
}

void CLobbyScreen::RefreshSlots() {
    CLobbyRoster& roster = m_owner->GetRoster();
    for (int32_t i = 0; i < kSlotButtons; ++i) {
        const int32_t squad = i / 4, slot = i % 4;
        CTextLabel& label = m_slots[i].label;
        label.SetText(12, 4, SlotTitle(i));
        if (const SessionPlayer* player = roster.GetSlotPlayerId(squad, slot)) {
            label.DrawText(12, 25, NameOf(*player).c_str());
            const std::string status = std::string(SJIS("状況：")) + roster.GetSlotStatusText(squad, slot);
            label.DrawText(135, 25, status.c_str());
        } else {
            label.DrawText(12, 25, SJIS("空き"));
        }
        label.UpdateTexture();
    }
}

// Leaves the slot if the local player sits in it, otherwise asks to join it. A player seated
// elsewhere is refused and must leave that slot first. The roster is not written here, and false
// makes the caller play the cancel sound.
bool CLobbyScreen::ToggleSlot(int32_t squad, int32_t slot) {
    CNetSessionPort* net = m_owner->GetNetPort();
    if (!net) return false;
    CLobbyRoster& roster = m_owner->GetRoster();
    const SessionPlayer* me = roster.GetLocalPlayer();
    if (me && roster.GetSlotPlayerId(squad, slot) == me) return net->LeaveSquad(squad, slot);
    for (int32_t s = 0; s < CLobbyRoster::kSquads; ++s)
        for (int32_t k = 0; k < CLobbyRoster::kSlots; ++k)
            if (me && roster.GetSlotPlayerId(s, k) == me) return false;
    return net->JoinSquad(squad, slot);
}

void CLobbyScreen::SetReady(bool ready) {
    m_readyLabel.SetText(kCaptionX, kCaptionY, ready ? SJIS("準備再開") : SJIS("準備完了"));
    m_readyLabel.UpdateTexture();
    const int32_t mode = GameMode();
    // The slots are locked while the player is ready. In mode 1 only the first four are touched,
    // because giving the hidden ones a new state would bring them back.
    const int32_t buttons = mode == 1 ? 4 : mode == 2 ? kSlotButtons : 0;
    for (int32_t i = 0; i < buttons; ++i)
        m_slots[i].button.SetState(ready ? CSpriteButton::kAlternate : CSpriteButton::kNormal);
    m_ready = ready;
}

// Makes this lobby leave for the battle when the start is reported from outside, as the start
// button does for the player who clicks it.
void CLobbyScreen::OnMissionStart() {
    Leave(CMenuFrontEnd::kNetworkBattle);
    PlaySound(m_decideSound);
}

std::string CLobbyScreen::ChatBody(bool fromPlayer, const char* text) {
    const std::string head = fromPlayer ? SJIS("　") : SJIS("＜＜ "), tail = fromPlayer ? "" : SJIS(" ＞＞");
    // Only the text is cut, so a notice keeps its closing marks. A player's two-byte indent leaves
    // kLineBytes - 3 bytes for the text, the ten bytes around a notice kLineBytes - 11.
    const size_t room = kLineBytes - 1 - head.size() - tail.size();
    return head + std::string(platform::CutAtCharBoundary(text ? text : "", room)) + tail;
}

// Fills rows character by character and never splits a double-byte one. With width 50 and
// characters 12 wide, the first row takes four (48, as 60 is too wide); each later row starts with
// a full-width space, here also 12, and takes three more. An empty body gives one empty row.
std::vector<std::string> CLobbyScreen::WrapLines(const std::string& body, int32_t width,
                                                 const std::function<int32_t(const std::string&)>& measure) {
    std::vector<std::string> lines;
    std::string line;
    int32_t used = 0;
    for (size_t at = 0; at < body.size();) {
        const bool pair = platform::IsSjisLeadByte(uint8_t(body[at])) && at + 1 < body.size();
        const std::string character = body.substr(at, pair ? 2 : 1);
        at += character.size();
        const int32_t w = measure(character);
        // The empty-line test lets in a character wider than the whole row, where otherwise an
        // empty row would be pushed.
        if (used + w < width || line.empty()) {
            line += character;
            used += w;
            continue;
        }
        lines.push_back(line);
        line = SJIS("　") + character;
        used = measure(line);
    }
    lines.push_back(line);
    return lines;
}

void CLobbyScreen::AddChatLine(const SessionPlayer* sender, const char* text) {
    if (!text) return;
    // The sender's name gets a row of its own; the cut leaves two bytes, for the colon and the
    // terminator.
    if (sender) AddLogRow(std::string(platform::CutAtCharBoundary(NameOf(*sender), kLineBytes - 2)) + ":");
    // Measures with the label that the log's rows are drawn on, so wrapping follows its font.
    const auto measure = [this](const std::string& piece) {
        text::TextSize size;
        m_logRows.GetTextExtent(piece.c_str(), &size);
        return size.cx;
    };
    for (const std::string& line : WrapLines(ChatBody(sender != nullptr, text), m_logRows.GetWidth(), measure))
        AddLogRow(line);
    m_logChanged = true;
}

// Adds the row and then drops the oldest ones until the total is within kLogBytes, always keeping
// the new row. A row's bytes are subtracted before it is deleted, as they are read from the row
// itself.
void CLobbyScreen::AddLogRow(const std::string& row) {
    m_log.AddLine(0xFFFFFF, row.c_str(), 0);
    m_logBytes += m_log.GetItemBytes(m_log.GetCount() - 1);
    while (m_logBytes > kLogBytes && m_log.GetCount() > 1) {
        m_logBytes -= m_log.GetItemBytes(0);
        m_log.DeleteItem(0);
    }
}

void CLobbyScreen::LoadChatLog() {
    CLobbyRoster& roster = m_owner->GetRoster();
    // AddChatLine does not write to the roster's log, which is what makes it possible to call it
    // while walking that log.
    for (const ChatLogLine& line : roster.GetChatLog()) {
        // A sender who has left the room is no longer found, so the line comes back as a notice.
        const SessionPlayer* sender = line.playerId < 0 ? nullptr : roster.FindPlayer(uint32_t(line.playerId));
        AddChatLine(sender, line.text.c_str());
    }
}

// Only opens the box; the lobby itself is left in StepErrorBox, after the player has closed the
// message.
void CLobbyScreen::OnServerClosed() {
    m_box.Clear();
    m_box.AddLine(0xFFFFFF, SJIS("サーバーがクローズしました。"), 0);
    m_box.AddLine(0xFFFFFF, SJIS("ロビーを終了します。"), 0);
    m_box.DrawItems();
    SetErrorBox(kBoxOpening);
}

void CLobbyScreen::SetErrorBox(int32_t state) {
    m_boxState = state;
    if (state == kBoxHidden) {
        m_box.Show(false);
        return;
    }
    // The counter starts again for opening and for closing, each of which scales the box over its
    // own run of frames.
    if (state != kBoxOpen) m_boxCounter = 0;
    m_box.Show(true);
    m_box.SetScale(1.0f, state == kBoxOpening ? 0.0f : 1.0f);
    m_box.SetState(CListBox::kShown);
}

// The roster points at the session's player records, which the session frees once it ends;
// the session's chat goes with it (a later lobby would show its lines as notices).
void CLobbyScreen::LeaveLobby() {
    // Cleared before CloseSession below, so that no entry outlives the record it points at.
    m_owner->GetRoster().ClearNames();
    m_owner->GetRoster().ClearChatLog();
    CNetSessionPort* net = m_owner->GetNetPort();
    if (IsHost()) {
        // IsHost is true only with a net port, so the pointer needs no test here.
        net->CloseSession();
        Leave(CMenuFrontEnd::kServerCreate);
    } else {
        Leave(CMenuFrontEnd::kServerSelect);
    }
}

void CLobbyScreen::Fade(int32_t n, bool in) {
    const netmenu::FadeLook look = in ? netmenu::FadingIn(n) : netmenu::FadingOut(n);
    m_frame.Fade(n, in);
    for (CSpriteButton* button : {&m_backButton, &m_readyButton, &m_startButton}) {
        button->SetScale(1.0f, look.scale);
        button->SetAlpha(look.alpha);
    }
    for (SlotButton& slot : m_slots) {
        slot.button.SetScale(1.0f, look.scale);
        slot.button.SetAlpha(look.alpha);
    }
    m_log.SetScale(1.0f, look.scale);
    m_log.SetAlpha(look.alpha);
    m_chat.SetScale(1.0f, look.scale);
    m_chat.SetAlpha(look.alpha);
    // On the way out the box is left alone: StepErrorBox may have just shrunk it, and the fade
    // would overwrite that scale.
    if (in) {
        m_box.SetScale(1.0f, look.scale);
        m_box.SetAlpha(look.alpha);
    }
}

bool CLobbyScreen::FadeIn() {
    const int32_t n = FadeStep(kFadeFrames, kActive, m_openSound);
    if (n > 0) Fade(n, true);
    return true;
}

bool CLobbyScreen::FadeOut() {
    const int32_t n = FadeStep(kFadeFrames, kFinished);
    if (n == 0) return true;
    if (n == kLoadingBandStep && m_nextScreen == CMenuFrontEnd::kNetworkBattle) m_owner->ShowLoadingBand(true);
    Fade(n, false);
    return true;
}

void CLobbyScreen::StepErrorBox(const MouseBlock* mouse) {
    switch (m_boxState) {
    case kBoxOpening:
        // Each step is a tenth: the third stands at 0.3 on opening and at 0.7 on closing.
        if (++m_boxCounter > kBoxFrames)
            SetErrorBox(kBoxOpen);
        else
            m_box.SetScale(1.0f, 0.1f * float(m_boxCounter));
        break;
    case kBoxOpen:
        if (m_box.Input(mouse) == CListBox::kButton) SetErrorBox(kBoxClosing);
        break;
    case kBoxClosing:
        if (++m_boxCounter > kBoxFrames) {
            LeaveLobby();
            PlaySound(m_cancelSound);
        } else {
            m_box.SetScale(1.0f, 1.0f - 0.1f * float(m_boxCounter));
        }
        break;
    default: break;
    }
}

// The start button is usable only while everyone is ready, the ready button only while the
// local player sits in a slot; a button that takes no clicks shows a grey caption.
void CLobbyScreen::UpdateButtons() {
    if (IsHost()) {
        const bool allReady = m_owner->IsAllReady();
        const bool disabled = m_startButton.GetState() == CSpriteButton::kAlternate;
        // Equal values mean the button is out of step: all ready but disabled, or not all ready
        // but usable. Only then are caption and state changed, so the caption is not redrawn on
        // every call.
        if (allReady == disabled) {
            netmenu::SetCaption(m_startLabel, SJIS("作戦開始"), kCaptionX, kCaptionY, allReady);
            m_startButton.SetState(allReady ? CSpriteButton::kNormal : CSpriteButton::kAlternate);
        }
    }
    // While the player is ready the caption belongs to SetReady, and the button has to stay usable
    // to take the ready back.
    if (m_ready) return;
    const bool seated = m_owner->GetRoster().GetLocalSquad() >= 0;
    const bool disabled = m_readyButton.GetState() == CSpriteButton::kAlternate;
    if (seated == disabled) {
        netmenu::SetCaption(m_readyLabel, SJIS("準備完了"), kCaptionX, kCaptionY, seated);
        m_readyButton.SetState(seated ? CSpriteButton::kNormal : CSpriteButton::kAlternate);
    }
}

void CLobbyScreen::StepChat(const MouseBlock* mouse) {
    if (m_chat.Input(mouse) == CEditBox::kEntered) {
        // The line goes out whole characters at a time within a chat message's 512 bytes.
        char text[kLineBytes] = {};
        m_chat.GetText(text, sizeof text);
        m_chat.Clear();
        // An empty line is dropped, but the box still gets the focus back so that typing can go
        // on.
        if (text[0] != '\0') {
            if (CNetSessionPort* net = m_owner->GetNetPort()) net->SendChat(0, 0, text);
        }
        m_chat.SetState(CEditBox::kFocused);
    }
    // Runs on every call, so the log can be scrolled while a line is being typed.
    m_log.Input(mouse);
}

bool CLobbyScreen::Active(const MouseBlock* mouse) {
    // While the error box is up, nothing behind it gets input.
    if (m_boxState != kBoxHidden) {
        StepErrorBox(mouse);
        return true;
    }
    // Comes before the clicks are read, so that they meet buttons matching the current state of
    // the roster.
    UpdateButtons();
    CNetSessionPort* net = m_owner->GetNetPort();
    if (m_backButton.Input(mouse) == CSpriteButton::kClicked) {
        LeaveLobby();
        PlaySound(m_cancelSound);
    }
    if (m_readyButton.Input(mouse) == CSpriteButton::kClicked) {
        // Sends the opposite of the current state. m_ready is not changed here; it follows when
        // SetReady is called for the local player.
        if (net) net->SetReady(m_ready ? 0 : 1);
        PlaySound(m_decideSound);
    }
    if (m_startButton.Input(mouse) == CSpriteButton::kClicked) {
        Leave(CMenuFrontEnd::kNetworkBattle);
        if (net) net->StartMission();
        PlaySound(m_decideSound);
    }
    for (int32_t i = 0; i < kSlotButtons; ++i) {
        if (m_slots[i].button.Input(mouse) != CSpriteButton::kClicked) continue;
        PlaySound(ToggleSlot(i / 4, i % 4) ? m_decideSound : m_cancelSound);
    }
    StepChat(mouse);
    return true;
}
