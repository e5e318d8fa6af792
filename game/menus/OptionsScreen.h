#pragma once
// The options screen (screens 6 and 18): shadows, sound effects, music, sound-effect quality
// and the twelve key bindings, in three tabs over one list of settings. Every change goes
// into the front end's settings at once and takes effect where it can; Config.dat is written
// when the player leaves by the back button.
#include <array>
#include <cstdint>

#include "game/menus/MenuScreen.h"
#include "game/shell/ListBox.h"
#include "game/shell/SpriteButton.h"
#include "game/shell/TextLabel.h"

class BgmMgr;
class CConfig;
class CSprite;

class COptionsScreen : public CMenuScreen {
public:
    enum Tab : int32_t { kGraphicsTab = 0, kSoundTab = 1, kKeyTab = 2 };
    enum TabPhase : int32_t { kTabFadeIn = 0, kTabActive = 1, kTabFadeOut = 2, kTabFadedOut = 3 };
    static constexpr int32_t kFadeFrames = 20;
    static constexpr int32_t kKeySlots = 12;

    explicit COptionsScreen(CMenuFrontEnd* owner);
    ~COptionsScreen() override;

    bool Load() override;
    void Release() override;
    bool Draw() override;

    void SetShadow(uint8_t on);
    void SetSoundEffect(uint8_t on);
    void SetBgm(uint8_t on);
    void SetSoundQuality(int32_t quality);
    void SetKeyBinding(int32_t slot, int32_t code);

    // What tests and pictures look at.
    int32_t GetTab() const { return m_tab; }
    int32_t GetTabPhase() const { return m_tabPhase; }
    int32_t GetRow() const { return m_row; }
    int32_t GetCounter() const { return m_fadeCounter; }
    int32_t GetBottomStripTop() const { return m_stripTop; }
    const CSpriteButton& GetArrow(int side) const { return m_arrows[size_t(side)]; }
    const CListBox& GetList() const { return m_list; }
    // The text last drawn into a row's value cell ("" when the cell is empty).
    const char* GetValueText(int32_t row) const;

protected:
    bool FadeIn() override;
    bool Active(const MouseBlock* mouse) override;
    bool FadeOut() override;

private:
    enum Button { kBack, kDefaults, kGraphicsButton, kSoundButton, kKeyButton, kButtons };

    void CreateWidgets();
    void CreateLabel(CTextLabel& label, int32_t x, int32_t y, int32_t layer, const gfx::RECT& rect);
    void FadeScreen(int32_t n, bool appear);
    void SetTitle(const char* text);
    // Clears a row's value cell of the row label (label coordinates).
    void ClearCell(int32_t left, int32_t row);
    void DrawValue(int32_t x, int32_t row, const char* text);

    void BuildTab(int32_t tab);
    void BuildGraphicsTab();
    void BuildSoundTab();
    void BuildKeyTab();
    void ResetTab();
    void ResetKeys();
    void HideArrows();
    void TabFadeIn();
    void TabFadeOut();
    void TabActive(const MouseBlock* mouse, bool buttonClicked);
    void FadeTab(int32_t n, bool appear);
    // Row selection of the graphics and sound tabs; the clicked arrow: -1 left, 1 right, 0 none.
    int32_t SelectRowAndArrows(const MouseBlock* mouse);
    void KeyTabActive(const MouseBlock* mouse);
    int32_t TakeBindingInput() const;

    BgmMgr* m_bgmMgr = nullptr;
    CConfig* m_config = nullptr;
    int32_t m_tab = kGraphicsTab, m_nextTab = kGraphicsTab, m_tabPhase = kTabActive;
    int32_t m_row = -1;
    bool m_network = false;
    CSprite* m_main = nullptr;
    CSprite* m_strip = nullptr;
    std::array<CSpriteButton, kButtons> m_buttons;
    std::array<CTextLabel, kButtons> m_buttonLabels;
    std::array<CSpriteButton, 2> m_arrows;
    CListBox m_list;
    CTextLabel m_caption, m_rows;
    CTextLabel m_help, m_title;
    int32_t m_header = -1, m_bottom = -1, m_panel = -1;
    int32_t m_stripTop = 0;
    std::array<std::array<char, 40>, 20> m_values{};
    CSoundEffect* m_openSound = nullptr;
    CSoundEffect* m_decideSound = nullptr;
    CSoundEffect* m_hoverSound = nullptr;
    CSoundEffect* m_cancelSound = nullptr;
};
