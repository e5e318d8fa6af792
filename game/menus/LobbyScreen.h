#pragma once
// The lobby (screen 15): the eight squad slots of Fox and Hound (Hound hidden in a
// co-operative session), the ready button, the host's start button (usable only while
// everyone is ready), the message log of chat lines and roster notices, the chat input, and
// the error box telling a joined player that the server has closed. The roster lives in the
// front end; this screen shows it, sends the local player's requests and reacts to the front
// end's calls. It leaves for the network battle (19), or back to server creation (13, host)
// or server select (14, joined player).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/menus/LobbyEvents.h"
#include "game/menus/MenuScreen.h"
#include "game/menus/NetScreenParts.h"
#include "game/shell/EditBox.h"
#include "game/shell/ListBox.h"

class CLobbyScreen : public CMenuScreen, public CLobbyEvents {
public:
    static constexpr int32_t kSlotButtons = 8;
    static constexpr int32_t kFadeFrames = 20;
    static constexpr int32_t kLoadingBandStep = 15;
    static constexpr int32_t kBoxFrames = 10;
    static constexpr size_t kLineBytes = 512;  // a log line's buffer, terminator included
    // Bytes the message log's rows may hold (a row costs its record and its text). The front
    // end's whole chat log replays within it, even at its fullest: one-byte lines from a sender
    // with the longest name cost two rows of about 275 bytes each line, some 113 MB in all.
    // Only a flood reaches it, and then the oldest rows go first.
    static constexpr size_t kLogBytes = size_t{192} << 20;
    enum Box : int32_t { kBoxHidden = 0, kBoxOpening = 1, kBoxOpen = 2, kBoxClosing = 3 };

    explicit CLobbyScreen(CMenuFrontEnd* owner);
    ~CLobbyScreen() override;

    bool Load() override;
    void Release() override;
    bool Draw() override;

    // The front end's calls.
    void AddChatLine(const SessionPlayer* sender, const char* text) override;
    void RefreshSlots() override;
    void RequestRefresh() override { m_slotsChanged = true; }
    void SetReady(bool ready) override;
    void OnMissionStart() override;
    void OnServerClosed() override;

    bool ToggleSlot(int32_t squad, int32_t slot);
    void LoadChatLog();
    void SetErrorBox(int32_t state);

    // A body as the log shows it: "　" and the text after a sender's name, "＜＜ text ＞＞" for
    // a notice, cut between characters to fit a line's buffer.
    static std::string ChatBody(bool fromPlayer, const char* text);
    // The body in lines no wider than `width` as `measure` finds them; every line after the
    // first starts with "　", and a two-byte character is never split.
    static std::vector<std::string> WrapLines(const std::string& body, int32_t width,
                                              const std::function<int32_t(const std::string&)>& measure);

    bool IsReady() const { return m_ready; }
    int32_t GetErrorBoxState() const { return m_boxState; }
    CSpriteButton& GetSlotButton(int32_t i) { return m_slots[i].button; }
    CSpriteButton& GetReadyButton() { return m_readyButton; }
    CSpriteButton& GetStartButton() { return m_startButton; }
    CListBox& GetLog() { return m_log; }
    CListBox& GetErrorBox() { return m_box; }
    CEditBox& GetChatInput() { return m_chat; }

protected:
    bool FadeIn() override;
    bool Active(const MouseBlock* mouse) override;
    bool FadeOut() override;

private:
    struct SlotButton {
        CSpriteButton button;
        CTextLabel label;
    };
    void CreateSlots();
    void CreateLog();
    void CreateChatInput();
    void CreateErrorBox();
    void AddLogRow(const std::string& row);
    void Fade(int32_t n, bool in);
    void LeaveLobby();
    void StepErrorBox(const MouseBlock* mouse);
    void UpdateButtons();
    void StepChat(const MouseBlock* mouse);
    int32_t GameMode() const;
    bool IsHost() const;

    netmenu::CScreenFrame m_frame;
    CSpriteButton m_backButton, m_readyButton, m_startButton;
    CTextLabel m_backLabel, m_readyLabel, m_startLabel;
    SlotButton m_slots[kSlotButtons];
    CListBox m_log;
    CScrollBar m_logBar;
    CTextLabel m_logCaption, m_logRows;
    int32_t m_logBackground = -1;
    size_t m_logBytes = 0;  // what the log's rows hold
    CEditBox m_chat;
    CTextLabel m_chatCaption, m_chatText;
    CListBox m_box;
    CTextLabel m_boxCaption, m_boxRows, m_okLabel;
    CSpriteButton m_okButton;
    CSoundEffect* m_openSound = nullptr;
    CSoundEffect* m_decideSound = nullptr;
    CSoundEffect* m_cancelSound = nullptr;
    bool m_logChanged = false;
    bool m_slotsChanged = false;
    bool m_ready = false;
    int32_t m_boxState = kBoxHidden;
    int32_t m_boxCounter = 0;
};
