#pragma once
// The server creation screen (screen 13): the session name and a password (a session with one
// admits only joiners who give it), the fixed settings of every session made here
// (versus, two players, the host plays, respawn on, no voice), the versus section's first
// mission with its clear conditions, and "作成", which hosts the session and opens the lobby.
#include <cstdint>

#include "game/menus/MenuScreen.h"
#include "game/menus/NetScreenParts.h"
#include "game/shell/CheckBox.h"
#include "game/shell/ComboBox.h"
#include "game/shell/EditBox.h"
#include "game/shell/ListBox.h"

struct HostSettings;

class CServerCreateScreen : public CMenuScreen {
public:
    static constexpr int32_t kFadeFrames = 20;
    static constexpr int32_t kVersus = 2;
    static constexpr int32_t kMaxPlayers = 2;
    static constexpr int32_t kNameBytes = 32;

    explicit CServerCreateScreen(CMenuFrontEnd* owner);
    ~CServerCreateScreen() override;

    bool Load() override;
    void Release() override;
    bool Draw() override;

    void SetGameMode(int32_t mode);
    void SelectMission(int32_t index);
    // The hosting request as the screen stands.
    HostSettings MakeHostSettings(std::vector<uint8_t>& appData) const;

    CEditBox& GetSessionName() { return m_name.box; }
    CEditBox& GetPassword() { return m_password.box; }
    CListBox& GetMissions() { return m_missions; }
    CComboBox& GetPlayerCount() { return m_playerCount.box; }

protected:
    bool FadeIn() override;
    bool Active(const MouseBlock* mouse) override;
    bool FadeOut() override;

private:
    struct Field {
        CEditBox box;
        CTextLabel caption, text;
    };
    struct Combo {
        CComboBox box;
        CTextLabel caption, list, value;
        CSpriteButton button;
    };
    struct Check {
        CCheckBox box;
        CTextLabel label;
        CSpriteButton tick;
    };
    void CreateFields();
    void CreateCombos();
    void CreateChecks();
    void CreatePanels();
    void Fade(int32_t n, bool in);
    void Host();

    netmenu::CScreenFrame m_frame;
    CSpriteButton m_back, m_create;
    CTextLabel m_backLabel, m_createLabel;
    Field m_name, m_password;
    Combo m_serverType, m_playerCount, m_gameModeList;
    Check m_respawn, m_voice;
    CListBox m_missions, m_conditions;
    CScrollBar m_missionBar;
    CTextLabel m_missionCaption, m_missionRows, m_conditionCaption, m_conditionRows;
    CSoundEffect* m_openSound = nullptr;
    CSoundEffect* m_cancelSound = nullptr;
    int32_t m_gameMode = kVersus;
    int32_t m_mission = 0;
    int32_t m_maxPlayers = kMaxPlayers;
    uint8_t m_respawnOption = 1;
};
