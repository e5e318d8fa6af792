#pragma once
// The squad formation screen (screens 4 and 17): the four squad members' machines, weapons
// and crews, in three tabs (unit, equipment, crew) over a turning model of the current
// member's machine with its weapons. Single play writes every choice into the player data
// at once. Network play works on the local player's squad: machine and weapon choices go to
// the session, crews change here, and the two-handed rule, applied while the screen loads,
// writes the squad's player data as in single play.
#include <array>
#include <cstdint>

#include "game/data/ListKey.h"
#include "game/menus/MenuScreen.h"
#include "game/menus/SquadTables.h"
#include "game/shell/ListBox.h"
#include "game/shell/ScrollBar.h"
#include "game/shell/SpriteButton.h"
#include "game/shell/TextLabel.h"

class CCamera;
class CLight;
class CMenuUnit;
class CMenuWeapon;
class CPlayerData;
class CSprite;
class MenuUnitMgr;
class MenuWeaponMgr;
struct AiRecord;

class CSquadScreen : public CMenuScreen {
public:
    enum Tab : int32_t { kUnitTab = 0, kEquipmentTab = 1, kCrewTab = 2 };
    enum TabPhase : int32_t { kTabFadeIn = 0, kTabActive = 1, kTabFadeOut = 2, kTabFadedOut = 3 };
    static constexpr int32_t kTurnStep = 100;
    static constexpr int32_t kFadeFrames = 41;

    explicit CSquadScreen(CMenuFrontEnd* owner);
    ~CSquadScreen() override;

    bool Load() override;
    void Release() override;
    bool Update(const MouseBlock* mouse) override;
    bool Draw() override;

    // The member's machine: with commit the player data takes it from stock (false when it
    // refuses); the display unit is rebuilt.
    bool ChangeMemberUnit(int32_t member, const UnitKey& key, bool commit);
    // The member's weapon in a slot (Type -1 empties it), with the two-handed rule.
    bool ChangeMemberWeapon(int32_t member, int32_t slot, const WeaponKey& key, bool commit);
    void SwitchTab(int32_t tab);
    bool AssignCrew(int32_t member, int32_t crew);
    void SelectCrewMember(int32_t member);
    void ChooseUnit(int32_t reg);
    void ChooseWeapon(int32_t type, int32_t reg);

    // What tests and pictures look at.
    int32_t GetTab() const { return m_tab; }
    int32_t GetTabPhase() const { return m_tabPhase; }
    int32_t GetCounter() const { return m_fadeCounter; }
    int32_t GetCurrentMember() const { return m_member; }
    int32_t GetCurrentSlot() const { return m_slot; }
    int32_t GetOwnMember() const { return m_ownMember; }
    int32_t GetTurn() const { return m_turn; }
    void SetTurn(int32_t angle) { m_turn = angle; }
    int32_t GetPortrait() const { return m_portrait; }
    bool IsNetwork() const { return m_network; }
    const char* GetSquadName() const { return m_squadName; }
    CPlayerData* GetPlayerData() const { return m_player; }
    CMenuUnit* GetDisplayUnit(int32_t member) const;
    CMenuWeapon* GetDisplayWeapon(int32_t member, int32_t slot) const;
    const CListBox& GetMemberList() const { return m_memberList.box; }
    const CListBox& GetUnitList() const { return m_unitList.box; }
    const CListBox& GetSlotList() const { return m_slotList.box; }
    const CListBox& GetWeaponList() const { return m_weaponList.box; }
    const CSprite* GetMainGroup() const { return m_groupA; }
    const CSpriteButton& GetTabButton(int32_t tab) const { return m_tabButtons[tab]; }
    const CSpriteButton& GetCrewButton(int32_t crew) const { return m_crewButtons[crew]; }
    // Where the badge of member k stands (its crew button's lower part).
    void GetBadgePosition(int32_t member, int32_t* x, int32_t* y) const;
    // The title label's text as last written.
    const char* GetTitleText() const { return m_titleText; }
    const char* GetWeightText() const { return m_weightText; }

protected:
    bool FadeIn() override;
    bool Active(const MouseBlock* mouse) override;
    bool FadeOut() override;

private:
    // A list box with its caption and rows labels.
    struct ListGroup {
        CListBox box;
        CTextLabel caption;
        CTextLabel rows;
    };
    struct LabelSpec {
        CSprite* group;
        int32_t x, y, layer;
        gfx::RECT rect;
        uint32_t colour = 0xFFFFFF;
        bool shadow = true;
    };
    struct ListSpec {
        CSprite* group;
        int32_t x, y, layer;
        gfx::RECT top, middle, bottom;
        int32_t rows;
        gfx::RECT caption, rowsRect;
        int32_t captionLayer, rowsLayer;
        int32_t rowsX, rowsY;
        int32_t textY = 31;  // rows' text and bars from the box's top
    };

    static int32_t AddCell(CSprite* group, const gfx::RECT& r, int32_t x, int32_t y, int32_t layer, bool shown);

    void CreateGroups();
    void CreateLabel(CTextLabel& label, const LabelSpec& spec);
    void CreateList(ListGroup& list, const ListSpec& spec);
    void CreatePanelList(CListBox& list, CTextLabel& caption, CTextLabel& panel, const ListSpec& spec);
    void CreateSharedWidgets();
    void CreateUnitTabWidgets();
    void CreateEquipmentTabWidgets();
    void CreateCrewTabWidgets();
    void CreateView();
    void FillMemberList();
    void FillUnitList();

    // One fade step of a list box or button: k = 0..20 frames into appearing or disappearing.
    template <class Widget>
    static void Fade(Widget& widget, int32_t k, bool appear) {
        widget.SetScale(1.0f, appear ? 0.1f + 0.045f * float(k) : 1.0f - 0.045f * float(k));
        widget.SetAlpha(appear ? 0.05f * float(k) : 1.0f - 0.05f * float(k));
    }
    void AppearCell(CSprite* group, int32_t cell, int32_t k, bool appear);
    void ShowList(CListBox& list);  // shown at scale (1, 0) and alpha 0
    void SetSmallPortraitAlpha(float alpha);
    void SetLargePortraitAlpha(float alpha);
    void ShowSmallPortrait(bool shown);
    void ShowLargePortrait(bool shown);
    void SetTitle(const char* format, int32_t member);
    void FadeTopRow(int32_t k, bool appear);
    // What the unit and equipment tabs share in their fades: the member list, and towards or
    // from the crew tab the weight label and the small portrait.
    void BeginTabFadeIn(const char* caption);
    void FadeInMemberList(int32_t n);
    void FadeOutMemberList(int32_t n);
    void EndTabFadeOut();

    // Shared operations of the tabs.
    void ShowPortrait(int32_t n, bool large);
    void ShowWeight(int32_t member);
    const AiRecord* CrewAi(int32_t member) const;
    const char* CrewName(int32_t member) const;
    void TurnCurrent();
    bool IsOwnMemberOrSingle() const { return !m_network || m_member == m_ownMember; }
    // Network play: the machine and eleven slots to the session, when the current member is
    // the player's own.
    void SendOwnEquipment(const UnitKey& machine, const WeaponKey (&slots)[squad::kSlots]);
    int32_t CrewOf(int32_t member) const;

    void UpdateTab(const MouseBlock* mouse);
    // Unit tab.
    void ShowUnitTab(int32_t member);
    void ShowUnitDetails();
    void RefreshUnitRows(bool select);
    void UnitTabFadeIn();
    void UnitTabActive(const MouseBlock* mouse);
    void UnitTabFadeOut();
    // Equipment tab.
    void ShowEquipmentTab(int32_t member);
    void FillWeaponList();
    void ShowWeaponDetails();
    void OpenWeaponList(bool open);
    void EquipmentTabFadeIn();
    void EquipmentTabActive(const MouseBlock* mouse);
    void EquipmentTabFadeOut();
    // Crew tab.
    void WriteMemberRow(int32_t member);
    void CrewTabFadeIn();
    void CrewTabActive(const MouseBlock* mouse);
    void CrewTabFadeOut();
    void ShowCrewTags(bool shown);

    int32_t m_tab = kUnitTab, m_previousTab = kUnitTab, m_nextTab = kUnitTab, m_tabPhase = kTabFadeIn;
    CCamera* m_camera = nullptr;
    CLight* m_light = nullptr;
    MenuUnitMgr* m_unitMgr = nullptr;
    MenuWeaponMgr* m_weaponMgr = nullptr;
    CPlayerData* m_player = nullptr;
    int32_t m_member = 0, m_slot = 0;
    bool m_network = false;
    bool m_weaponListOpen = false;
    CSprite* m_groupA = nullptr;
    CSprite* m_groupB = nullptr;
    CSprite* m_groupC = nullptr;
    CSprite* m_groupD = nullptr;
    CSprite* m_groupE = nullptr;
    CSpriteButton m_back;
    CTextLabel m_backLabel;
    std::array<CSpriteButton, 3> m_tabButtons;
    std::array<CTextLabel, 3> m_tabLabels;
    CTextLabel m_help, m_title, m_weight;
    ListGroup m_memberList;
    int32_t m_smallPortrait[2] = {-1, -1};  // groups C and D
    int32_t m_header = -1, m_bottom = -1;
    std::array<CMenuUnit*, squad::kMembers> m_units{};
    std::array<std::array<CMenuWeapon*, squad::kSlots>, squad::kMembers> m_weapons{};
    int32_t m_turn = 0;
    ListGroup m_unitList;
    CListBox m_infoList;
    CTextLabel m_infoCaption, m_panel;
    ListGroup m_slotList;
    ListGroup m_weaponList;
    CScrollBar m_weaponBar;
    CSpriteButton m_weaponClose;
    int32_t m_weaponPanel = -1;
    std::array<CSpriteButton, squad::kCrew> m_crewButtons;
    CListBox m_paramList;
    CTextLabel m_paramCaption, m_paramPanel;
    int32_t m_paramBackdrop = -1;
    int32_t m_largePortrait[2] = {-1, -1};
    int32_t m_selectionTag = -1;
    std::array<int32_t, squad::kMembers> m_badges{-1, -1, -1, -1};
    std::array<int32_t, squad::kCrew> m_unavailable{};
    int32_t m_portrait = 0;
    CSoundEffect* m_openSound = nullptr;
    CSoundEffect* m_decideSound = nullptr;
    CSoundEffect* m_hoverSound = nullptr;
    CSoundEffect* m_cancelSound = nullptr;
    char m_squadName[8] = "Fox";
    int32_t m_ownMember = -1;
    char m_titleText[128] = {};
    char m_weightText[64] = {};
};
