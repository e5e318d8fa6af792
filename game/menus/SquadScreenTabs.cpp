// The three tabs of the squad screen: unit, equipment and crew.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/DebugLog.h"

#include "engine/render/Sprite.h"
#include "game/data/AiData.h"
#include "game/data/UnitData.h"
#include "game/data/WeaponData.h"
#include "game/menus/MenuDisplayModels.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/menus/NetSessionPort.h"
#include "game/menus/SquadScreen.h"
#include "game/shell/PlayerData.h"
#include "platform/encoding/Encoding.h"

using namespace squad;

namespace {

// Builds, fades and runs the three tabs of the squad screen. A tab passes through a fade-in, an
// active step and a fade-out, called once per frame and counted by m_fadeCounter; the last frame
// of a fade resets the counter and moves m_tabPhase on. m_member is the member on show in
// whichever tab is open, and the member list is shared by the three. The unit and equipment tabs
// also share m_infoList and m_panel, which CreateUnitTabWidgets makes. A choice runs from a list
// row or crew button to ChooseUnit, ChooseWeapon or AssignCrew, which change the player's data or,
// for units and weapons in network play, send the equipment to the session.
constexpr uint32_t kCaptionColour = 0x004D2B, kPanelColour = 0x00C475;
constexpr int32_t kCountX = 200;
constexpr gfx::RECT kLargePortraitC{1, 1, 235, 380}, kLargePortraitD{1, 1, 201, 380};

// A null weapon matches nothing. Country must be 0 because the weapon rows are built from keys
// with country 0.
bool SameWeapon(const CMenuWeapon* weapon, int32_t type, int32_t reg) {
    return weapon && weapon->GetCountry() == 0 && weapon->GetType() == type && weapon->GetReg() == reg;
}

// Crew button i's top-left corner and picture cells.
int32_t CrewX(int32_t i) { return 347 + 105 * (i % 4); }
// Buttons stand four to a row: i = 5 is column 1, row 1, so its corner is x = 347 + 105 = 452, y =
// 161 + 113 = 274.
int32_t CrewY(int32_t i) { return 161 + 113 * (i / 4); }

}  // namespace

// ---- widgets

void CSquadScreen::CreateUnitTabWidgets() {
    // The final 23 equals the height of the top frame piece (339 - 316), so the rows begin right
    // below it. The info panel follows the same rule with 19 (804 - 785). Change the rectangle and
    // the offset together.
    CreateList(m_unitList, {m_groupA, 32, 196, 1, {1, 316, 265, 339}, {1, 339, 265, 450}, {1, 450, 265, 453}, 6,
                            {266, 316, 530, 339}, {266, 339, 523, 450}, 1, 0, 4, 23});
    m_unitList.box.SetCaptionText(SJIS("機体"), 11, 5);
    FillUnitList();
    // m_panel is written by the unit tab and the equipment tab in turn, which is why
    // ShowUnitDetails and ShowWeaponDetails check m_tab before drawing.
    CreatePanelList(m_infoList, m_infoCaption, m_panel,
                    {m_groupA, 32, 343, 1, {1, 785, 265, 804}, {1, 804, 265, 974}, {1, 974, 265, 975}, 9,
                     {266, 785, 530, 804}, {266, 804, 528, 974}, 1, 0, 1, 19});
    m_infoList.SetCaptionText(SJIS("性能情報"), 8, 2);
}

// A list without rows or bars that frames a panel label written directly (dark caption,
// green text).
void CSquadScreen::CreatePanelList(CListBox& list, CTextLabel& caption, CTextLabel& panel, const ListSpec& s) {
    // Without a sprite group neither the list nor its two labels are created.
    if (!s.group) return;
    ListBoxDesc d;
    d.sprite = s.group;
    d.x = s.x, d.y = s.y, d.layer = s.layer;
    d.frameTop = s.top, d.frameMiddle = s.middle, d.frameBottom = s.bottom;
    d.visibleRows = s.rows, d.textLength = 52, d.rowPitch = 13;
    list.Create(d);
    CreateLabel(caption, {s.group, s.x, s.y, s.captionLayer, s.caption, kCaptionColour, false});
    CreateLabel(panel, {s.group, s.x + s.rowsX, s.y + s.rowsY, s.rowsLayer, s.rowsRect, kPanelColour, true});
    list.AttachCaptionLabel(&caption, 0, 0);
    // The offset repeats the one added to s.x and s.y when the panel label was created, so both
    // places must agree.
    list.AttachListLabel(&panel, s.rowsX, s.rowsY);
}

// Inserts one row per owned unit in the player's order, so row i is unit i. RefreshUnitRows relies
// on that index later. The row's data is the unit's Reg, which UnitTabActive reads back on a
// click. Without a player the list stays empty.
void CSquadScreen::FillUnitList() {
    CListBox& list = m_unitList.box;
    const UnitKey* current = m_player ? m_player->GetMemberUnit(m_member) : nullptr;
    for (uint32_t i = 0; m_player && i < m_player->GetUnitCount(); ++i) {
        const OwnedItem* entry = m_player->GetUnit(i);
        const UnitKey key{entry->Country, entry->Type, entry->Reg};
        const UnitRecord* record = m_player->GetUnitData()->GetData(&key);
        char count[16];
        std::snprintf(count, sizeof count, SJIS("×%d"), int32_t(entry->Free));
        list.InsertItem(int32_t(i), kRowColour, record ? record->Name : "", entry->Reg);
        // This is the first added column, which RefreshUnitRows rewrites as column 0.
        list.AddColumn(int32_t(i), kRowColour, count, kCountX);
        // A unit with no free copy left keeps its row but is disabled. The member's present unit
        // is still selected below, even when its last copy is in use.
        list.EnableItem(int32_t(i), entry->Free != 0);
        if (current && current->Country == key.Country && current->Type == key.Type && current->Reg == key.Reg)
            list.Select(int32_t(i));
    }
    list.DrawItems();
}

// Makes the slot list and, over the same area, the weapon list that replaces its rows while a slot
// is being filled. OpenWeaponList switches between them.
void CSquadScreen::CreateEquipmentTabWidgets() {
    CreateList(m_slotList, {m_groupA, 32, 196, 3, {1, 72, 265, 95}, {1, 95, 265, 206}, {1, 206, 265, 209}, 6,
                            {531, 681, 795, 704}, {531, 704, 788, 815}, 2, 2, 4, 23, 32});
    m_slotList.box.SetCaptionText(SJIS("装備位置"), 8, 4);
    m_slotList.box.Show(false);
    CreateList(m_weaponList, {m_groupA, 36, 200, 1, {1, 316, 265, 339}, {1, 339, 265, 450}, {1, 450, 265, 453}, 6,
                              {531, 819, 796, 852}, {531, 842, 789, 953}, 0, 0, 4, 23});
    m_weaponList.box.SetCaptionText(SJIS("武器"), 8, 4);
    // The backdrop, scroll bar and close button all draw from group A, so none of them is made
    // without it.
    if (!m_groupA) return;
    m_weaponPanel = AddCell(m_groupA, {531, 499, 788, 610}, 40, 223, 2, true);
    // Attachment offsets are relative to the list's corner at (36, 200) and match the absolute
    // positions: 36 + 4 = 40 and 200 + 23 = 223 here, 36 + 261 = 297 for the scroll bar, 36 + 244
    // = 280 for the button.
    m_weaponList.box.AttachSprite(m_weaponPanel, 4, 23);
    ScrollBarDesc s;
    s.sprite = s.up.sprite = s.down.sprite = m_groupA;
    s.x = 297, s.y = 200, s.layer = 1;
    s.up.x = 297, s.up.y = 223, s.up.layer = 1, s.up.normal = {794, 211, 811, 226};
    s.up.hasPressed = 1, s.up.pressed = {815, 211, 832, 226};
    s.down.x = 297, s.down.y = 319, s.down.layer = 1, s.down.normal = {794, 307, 811, 322};
    s.down.hasPressed = 1, s.down.pressed = {815, 307, 832, 322};
    s.track = {794, 188, 814, 325};
    s.thumbTop = {815, 226, 828, 228}, s.thumbMiddle = {815, 228, 828, 305}, s.thumbBottom = {815, 305, 828, 307};
    // The page size equals the six visible rows given to CreateList for this list.
    s.page = 6, s.thumbX = 2, s.trackTop = 38, s.columnRight = 20, s.trackBottom = 119;
    m_weaponBar.Create(s);
    m_weaponList.box.AttachScrollBar(&m_weaponBar, 261, 0);
    SpriteButtonDesc b;
    b.sprite = m_groupA;
    b.x = 280, b.y = 204;
    b.normal = {848, 17, 871, 32};
    b.hasHover = 1, b.hover = {848, 1, 871, 16};
    m_weaponClose.Create(b);
    // Index 2 is what EquipmentTabActive tests for as kButton + 2; the two must stay the same.
    m_weaponList.box.AttachButton(2, &m_weaponClose, 244, 4);
    m_weaponList.box.Show(false);
}

void CSquadScreen::CreateCrewTabWidgets() {
    for (int32_t i = 0; i < kCrew && m_groupB; ++i) {
        SpriteButtonDesc d;
        d.type = CSpriteButton::kToggle;
        d.sprite = m_groupB;
        d.layer = 1;
        d.startState = CSpriteButton::kHidden;
        d.x = CrewX(i), d.y = CrewY(i);
        // The sheet holds the pictures six to a row, unlike the four to a row on screen. For i =
        // 7, left = 1 + 103 = 104 and top = 39 + 109 = 148. The pressed picture lies 218 lower,
        // which is two picture rows.
        const int32_t left = 1 + 103 * (i % 6), top = 39 + 109 * (i / 6);
        d.normal = {left, top, left + 102, top + 108};
        d.hasPressed = 1, d.pressed = {left, top + 218, left + 102, top + 218 + 108};
        m_crewButtons[size_t(i)].Create(d);
        m_crewButtons[size_t(i)].SetState(CSpriteButton::kHidden);
    }
    // The selection tag and the member badges start hidden at (0, 0). AssignCrew places them, and
    // ShowCrewTags makes them visible once the fade-in is over.
    m_selectionTag = AddCell(m_groupB, {619, 39, 650, 75}, 0, 0, 0, false);
    for (int32_t k = 0; k < kMembers; ++k)
        m_badges[size_t(k)] = AddCell(m_groupB, {619, 76 + 16 * k, 695, 92 + 16 * k}, 0, 0, 0, false);
    // These markers keep a fixed place, 13 right and 88 down from the button's corner (360 - 347,
    // 249 - 161). AssignCrew puts a rider's badge at the same spot.
    for (int32_t i = 0; i < kCrew; ++i)
        m_unavailable[size_t(i)] = AddCell(m_groupB, {619, 204, 695, 220}, 360 + 105 * (i % 4), 249 + 113 * (i / 4), 0, false);
    if (m_groupA) {
        CreatePanelList(m_paramList, m_paramCaption, m_paramPanel,
                        {m_groupA, 32, 201, 1, {1, 454, 265, 473}, {1, 473, 265, 783}, {1, 783, 265, 785}, 12,
                         {266, 454, 530, 473}, {266, 473, 528, 783}, 1, 0, 1, 19});
        m_paramList.SetCaptionText(SJIS("パラメータ"), 8, 2);
        m_paramBackdrop = AddCell(m_groupA, {531, 188, 793, 498}, 33, 220, 1, true);
        m_paramList.AttachSprite(m_paramBackdrop, 1, 19);
        m_paramList.Show(false);
    }
    m_largePortrait[0] = AddCell(m_groupC, kLargePortraitC, 0, 221, 1, false);
    m_largePortrait[1] = AddCell(m_groupD, kLargePortraitD, 0, 221, 1, false);
}

// ---- unit tab

void CSquadScreen::RefreshUnitRows(bool select) {
    // Rewrites the rows in place, so FillUnitList must have inserted them already in the same
    // order. With select set it also selects the member's unit and passes it to ChooseUnit.
    CListBox& list = m_unitList.box;
    const UnitKey* current = m_player ? m_player->GetMemberUnit(m_member) : nullptr;
    for (uint32_t i = 0; m_player && i < m_player->GetUnitCount(); ++i) {
        const OwnedItem* entry = m_player->GetUnit(i);
        const UnitKey key{entry->Country, entry->Type, entry->Reg};
        if (select && current && current->Country == key.Country && current->Type == key.Type &&
            current->Reg == key.Reg) {
            list.Select(int32_t(i));
            // When the displayed unit already matches, ChooseUnit leads to ShowUnitDetails, which
            // calls RefreshUnitRows again with select false. That false is what stops the two from
            // calling each other without end.
            ChooseUnit(entry->Reg);
        }
        const UnitRecord* record = m_player->GetUnitData()->GetData(&key);
        char count[16];
        std::snprintf(count, sizeof count, SJIS("×%d"), int32_t(entry->Free));
        list.SetItem(int32_t(i), kRowColour, record ? record->Name : "");
        list.SetColumn(int32_t(i), 0, kRowColour, count);
        list.EnableItem(int32_t(i), entry->Free != 0);
    }
    list.DrawItems();
}

void CSquadScreen::ShowUnitTab(int32_t member) {
    RefreshUnitRows(true);
    ShowPortrait(CrewOf(member), false);
    ShowWeight(member);
    SetTitle(SJIS("小隊編成－機体変更－%s %d"), member);
}

void CSquadScreen::ShowUnitDetails() {
    // The panel belongs to whichever tab is open, so a call made while another tab is up must not
    // overwrite it.
    if (m_tab != kUnitTab || !m_player) return;
    RefreshUnitRows(false);
    const UnitRecord* record = m_player->GetUnitData()->GetData(m_player->GetMemberUnit(m_member));
    // Cleared before the record is tested, so an unknown unit leaves an empty panel instead of the
    // last one's figures.
    m_panel.Clear();
    if (record) {
        char text[320];
        m_panel.DrawText(16, 10, record->Name);
        std::snprintf(text, sizeof text, SJIS("搭乗員 : %s"), CrewName(m_member));
        m_panel.DrawText(16, 26, text);
        // Figures start at y = 42 and step by 16, while the slot line is fixed at 122. That leaves
        // room for five (42, 58, 74, 90, 106); a sixth from UnitFigures would land on the slot
        // line.
        int32_t y = 42;
        for (const auto& [format, value] : UnitFigures(*record)) {
            std::snprintf(text, sizeof text, format, value);
            m_panel.DrawText(16, y, text);
            y += 16;
        }
        std::string slots = SJIS("武装可能位置 : ");
        bool first = true;
        for (int32_t s = 0; s < squad::kSlots; ++s) {
            if (record->SlotModes[s] != kSlotSelectable) continue;
            if (!first) slots += ",";
            slots += SlotShortName(s);
            first = false;
        }
        m_panel.DrawText(16, 122, slots.c_str());
        std::snprintf(text, sizeof text, SJIS("説明 : %s"), record->Description);
        m_panel.DrawText(16, 138, text);
    }
    m_panel.UpdateTexture();
}

// Picking the unit already on show just redraws its details, so the member's weapons stay. A real
// change in single play swaps the unit first and then empties the slots one by one; if
// ChangeMemberUnit refuses, the weapons are left alone.
void CSquadScreen::ChooseUnit(int32_t reg) {
    const UnitKey key{0, 0, reg};
    CMenuUnit* unit = GetDisplayUnit(m_member);
    if (unit && unit->GetCountry() == 0 && unit->GetType() == 0 && unit->GetReg() == reg) {
        ShowUnitDetails();
        return;
    }
    // Network play: the choice goes to the session, for the player's own member only; nothing
    // is changed here.
    if (m_network) {
        // Type and Reg of -1 stand for an empty slot, so the session receives the new unit with no
        // weapons, as in single play.
        WeaponKey empty[squad::kSlots];
        for (WeaponKey& weapon : empty) weapon = WeaponKey{0, -1, -1};
        SendOwnEquipment(key, empty);
        return;
    }
    if (!ChangeMemberUnit(m_member, key, true)) return;
    for (int32_t s = 0; s < squad::kSlots; ++s) ChangeMemberWeapon(m_member, s, WeaponKey{0, -1, -1}, true);
    // The weapons are back in stock: the weight shown is that of the empty slots.
    ShowWeight(m_member);
}

void CSquadScreen::BeginTabFadeIn(const char* caption) {
    ShowList(m_memberList.box);
    m_memberList.box.SetCaptionText(caption, 11, 5);
}

// Coming from the crew tab, the weight label and the small portrait appear with the list.
void CSquadScreen::FadeInMemberList(int32_t n) {
    if (n == 1 && m_previousTab == kCrewTab) {
        ShowSmallPortrait(true);
        m_weight.Show(true);
    }
    // The fade takes 20 frames at 0.05 each: frame 10 gives alpha 0.5 and frame 20 gives 1.0.
    // Returning after that keeps alpha from passing 1.
    if (n > 20) return;
    Fade(m_memberList.box, n, true);
    if (m_previousTab == kCrewTab) {
        SetSmallPortraitAlpha(0.05f * float(n));
        m_weight.SetAlpha(0.05f * float(n));
    }
}

// Towards the crew tab, the weight label and the small portrait fade out first.
void CSquadScreen::FadeOutMemberList(int32_t n) {
    if (n <= 20 && m_nextTab == kCrewTab) {
        SetSmallPortraitAlpha(1.0f - 0.05f * float(n));
        m_weight.SetAlpha(1.0f - 0.05f * float(n));
    }
    // The member list waits for frame 20, after the label and portrait are gone, and counts its
    // own steps from 0: frame 30 is step 10.
    if (n >= 20) Fade(m_memberList.box, n - 20, false);
}

// Shared last step of the unit and equipment fade-outs. The weight label and small portrait are
// hidden just for the crew tab, since the other two tabs both use them and they stay up between
// those.
void CSquadScreen::EndTabFadeOut() {
    m_memberList.box.Show(false);
    m_infoList.Show(false);
    if (m_nextTab == kCrewTab) {
        ShowSmallPortrait(false);
        m_weight.Show(false);
    }
    // The next fade increments the counter before reading it, so it must start from 0 for its
    // frame 1 setup to run.
    m_fadeCounter = 0;
    m_tabPhase = kTabFadedOut;
}

// Frame 1 fills and shows the widgets; the later frames stagger them, with the unit list over
// frames 10 to 30 and the info panel over 20 to 40. Frame 40 does the panel's last step and then
// makes the tab active.
void CSquadScreen::UnitTabFadeIn() {
    const int32_t n = ++m_fadeCounter;
    if (n == 1) {
        BeginTabFadeIn(SJIS("機体変更"));
        ShowUnitTab(m_member);
        ShowList(m_unitList.box);
        ShowList(m_infoList);
        CreateView();
    }
    FadeInMemberList(n);
    if (n >= 10 && n <= 30) Fade(m_unitList.box, n - 10, true);
    if (n >= 20 && n <= 40) Fade(m_infoList, n - 20, true);
    if (n >= 40) {
        m_fadeCounter = 0;
        m_tabPhase = kTabActive;
    }
    TurnCurrent();
}

void CSquadScreen::UnitTabActive(const MouseBlock* mouse) {
    if (m_memberList.box.Input(mouse) == CListBox::kSelected) {
        // The row's data is the member number and is written straight into m_member, so it must
        // come before ShowUnitTab, whose row refresh reads m_member.
        m_memberList.box.GetItemData(m_memberList.box.GetSelected(), &m_member);
        ShowUnitTab(m_member);
        PlaySound(m_hoverSound);
    }
    m_infoList.Input(mouse);
    TurnCurrent();
    // Past this point the unit can be changed. Looking through members, using the info panel and
    // turning the view stay possible when this check fails.
    if (!IsOwnMemberOrSingle()) return;
    if (m_unitList.box.Input(mouse) == CListBox::kSelected) {
        int32_t reg = 0;
        m_unitList.box.GetItemData(m_unitList.box.GetSelected(), &reg);
        ChooseUnit(reg);
        PlaySound(m_hoverSound);
    }
}

// Runs the fade-in's order backwards: info panel first, then the unit list, then the member list.
// The final frame hides them and returns before any further fading.
void CSquadScreen::UnitTabFadeOut() {
    const int32_t n = ++m_fadeCounter;
    if (n >= kFadeFrames) {
        m_unitList.box.Show(false);
        EndTabFadeOut();
        return;
    }
    if (n <= 20) Fade(m_infoList, n, false);
    if (n >= 10 && n <= 30) Fade(m_unitList.box, n - 10, false);
    if (n >= 20) {
        m_unitList.box.SetScale(1.0f, 0.0f);
        m_infoList.SetScale(1.0f, 0.0f);
    }
    FadeOutMemberList(n);
    TurnCurrent();
}

// ---- equipment tab

void CSquadScreen::ShowEquipmentTab(int32_t member) {
    CMenuUnit* unit = GetDisplayUnit(member);
    const UnitKey key = unit ? UnitKey{unit->GetCountry(), unit->GetType(), unit->GetReg()} : UnitKey{};
    const UnitRecord* record = unit && m_unitMgr ? m_unitMgr->GetUnitData()->GetData(&key) : nullptr;
    if (record) {
        CListBox& slots = m_slotList.box;
        slots.Select(-1);
        slots.Clear();
        for (int32_t s = 0; s < squad::kSlots; ++s) {
            // The row carries the slot number as data because row and slot can differ: if slot 0
            // is not selectable, slot 1 becomes row 0.
            if (record->SlotModes[s] == kSlotSelectable) slots.InsertItem(slots.GetCount(), kRowColour, SlotLongName(s), s);
        }
        slots.DrawItems();
        char text[320];
        m_panel.Clear();
        std::snprintf(text, sizeof text, SJIS("機体 : %s"), record->Name);
        m_panel.DrawText(16, 15, text);
        std::snprintf(text, sizeof text, SJIS("搭乗員 : %s"), CrewName(member));
        m_panel.DrawText(16, 31, text);
        m_panel.DrawText(16, 47, SJIS("装備"));
        for (int32_t s = 0; s < kCarriedSlots; ++s) {
            const int32_t y = 63 + 16 * s;
            m_panel.DrawText(24, y, SlotShortName(s));
            m_panel.DrawText(40, y, " : ");
            const CMenuWeapon* weapon = GetDisplayWeapon(member, s);
            const CMenuWeapon* right = GetDisplayWeapon(member, kRH);
            // The text is picked in order: a slot the unit cannot use, then the weapon in it, then
            // for an empty left hand the two-handed weapon held in the right. This default remains
            // if none applies.
            const char* state = SJIS("未装備");
            if (record->SlotModes[s] != kSlotSelectable)
                state = SJIS("装備不可");
            else if (weapon)
                state = weapon->GetLabel();
            else if (s == kLH && right && IsTwoHanded(right->GetType()))
                state = right->GetLabel();
            m_panel.DrawText(53, y, state);
        }
        m_panel.UpdateTexture();
    }
    ShowPortrait(CrewOf(member), false);
    ShowWeight(member);
    SetTitle(SJIS("小隊編成－装備変更－%s %d"), member);
}

// Lists what m_slot can take: a "なし" row with data 0, then the records of the offered types that
// fit the member's unit. m_member and m_slot must be set beforehand. With no unit or weapon
// manager the list is left empty.
void CSquadScreen::FillWeaponList() {
    CListBox& list = m_weaponList.box;
    list.Select(-1);
    list.Clear();
    CMenuUnit* unit = GetDisplayUnit(m_member);
    if (!unit || !m_weaponMgr) {
        list.DrawItems();
        return;
    }
    list.InsertItem(0, kRowColour, SJIS("なし"), 0);
    const CMenuWeapon* current = GetDisplayWeapon(m_member, m_slot);
    if (!current) {
        list.Select(0);
        // An empty slot goes through ChooseWeapon just as a click on "なし" would, so filling the
        // list is more than drawing.
        ChooseWeapon(-1, -1);
    }
    int32_t remembered = -1;
    for (const OfferedType& offered : OfferedTypes(m_slot)) {
        // Here slot is the weapon data's entry for the type, not an equipment slot. It may be
        // null, and the loop condition then skips the type.
        const auto slot = m_weaponMgr->GetWeaponData()->FindType(0, offered.type);
        for (int32_t r = 0; slot && r < slot->Count; ++r) {
            const WeaponRecord& record = slot->Records[r];
            // A record names the units that may carry it; country, type and reg must all match one
            // of them.
            bool fits = false;
            for (const UnitKey& carrier : record.Units) {
                fits = fits || (carrier.Country == unit->GetCountry() && carrier.Type == unit->GetType() &&
                                carrier.Reg == unit->GetReg());
            }
            if (!fits) continue;
            const int32_t value = WeaponRowValue(offered.type, r);
            // The row has to carry type and record in a single number. A negative value means that
            // was not possible, so the weapon is logged and left out instead of giving a row that
            // picks something else.
            if (value < 0) {
                DebugPrint("squad screen: weapon record %d of type %d cannot be listed", r, offered.type);
                continue;
            }
            char text[160], count[16];
            std::snprintf(text, sizeof text, SJIS("%s（%s）"), record.Name, offered.rowName);
            const uint32_t free = m_player ? m_player->GetFreeWeaponCount(WeaponKey{0, offered.type, r}) : 0;
            std::snprintf(count, sizeof count, SJIS("×%d"), int32_t(free));
            // Records can be skipped, so the row number comes from the list's present length and
            // not from r.
            const int32_t row = list.GetCount();
            list.InsertItem(row, kRowColour, text, value);
            list.AddColumn(row, kRowColour, count, kCountX);
            list.EnableItem(row, free != 0);
            if (SameWeapon(current, offered.type, r)) {
                ChooseWeapon(offered.type, r);
                remembered = row;
                if (m_slot == kLP || m_slot == kRP) list.Select(row);
            }
        }
    }
    // For slots up to kRS some row is selected: the fitted weapon's, or "なし" when the fitted
    // weapon was not among the rows. kLP and kRP are selected inside the loop instead, when a
    // match is found.
    if (m_slot <= kRS) list.Select(remembered >= 0 ? remembered : 0);
    list.DrawItems();
}

// A type of -1 empties the slot. Single play changes that one slot; network play has to rebuild
// the complete set, because SendEquipment takes the unit with its slots together.
void CSquadScreen::ChooseWeapon(int32_t type, int32_t reg) {
    if (!m_network) {
        ChangeMemberWeapon(m_member, m_slot, WeaponKey{0, type, reg}, true);
        return;
    }
    // Network play: the member's machine and slots as shown, with the chosen slot changed,
    // go to the session; nothing is changed here.
    const CMenuUnit* unit = GetDisplayUnit(m_member);
    if (!unit) return;
    WeaponKey slots[squad::kSlots];
    for (int32_t s = 0; s < squad::kSlots; ++s) {
        const CMenuWeapon* weapon = GetDisplayWeapon(m_member, s);
        slots[s] = weapon ? WeaponKey{weapon->GetCountry(), weapon->GetType(), weapon->GetReg()} : WeaponKey{0, -1, -1};
    }
    if (m_slot >= 0 && m_slot < squad::kSlots) {
        // A click on "なし" arrives as type -1 with record 0. It is turned into -1, -1 so that it
        // equals the empty key used for the other slots.
        slots[m_slot] = type == -1 ? WeaponKey{0, -1, -1} : WeaponKey{0, type, reg};
    }
    SendOwnEquipment(UnitKey{unit->GetCountry(), unit->GetType(), unit->GetReg()}, slots);
}

// Both network paths, from ChooseUnit and ChooseWeapon, pass through here. Nothing is sent when
// another member is on show or no net port exists. The array reference makes the compiler insist
// on exactly kSlots entries.
void CSquadScreen::SendOwnEquipment(const UnitKey& machine, const WeaponKey (&slots)[squad::kSlots]) {
    if (m_member != m_ownMember) return;
    if (CNetSessionPort* net = m_owner->GetNetPort()) net->SendEquipment(&machine, slots);
}

// Brings the stock counts in the open weapon list up to date and describes the weapon now in
// m_slot on the shared panel.
void CSquadScreen::ShowWeaponDetails() {
    if (m_tab != kEquipmentTab || !m_player) return;
    CListBox& list = m_weaponList.box;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        int32_t value = 0;
        list.GetItemData(i, &value);
        // The "なし" row has data 0 and was given no count column, so it must be passed over before
        // column 0 is written.
        if (value <= 255) continue;
        const uint32_t free = m_player->GetFreeWeaponCount(WeaponKey{0, RowType(value), RowReg(value)});
        char count[16];
        std::snprintf(count, sizeof count, SJIS("×%d"), int32_t(free));
        list.SetColumn(i, 0, kRowColour, count);
        list.EnableItem(i, free > 0);
    }
    list.DrawItems();
    // The weapon is read from the player's data, not from the selected row. A missing key, a type
    // of -1 or a negative reg gives no record, and the panel then says "なし".
    const WeaponKey* key = m_player->GetMemberWeapon(m_member, m_slot);
    const WeaponRecord* record = key && key->Type != -1 && key->Reg >= 0 && m_weaponMgr
                                     ? m_weaponMgr->GetWeaponData()->GetData(WeaponKey{0, key->Type, key->Reg})
                                     : nullptr;
    m_panel.Clear();
    if (!record) {
        m_panel.DrawText(16, 15, SJIS("なし"));
    } else {
        char text[320];
        std::snprintf(text, sizeof text, SJIS("%s（%s）"), record->Name, PanelTypeName(key->Type));
        m_panel.DrawText(16, 15, text);
        std::snprintf(text, sizeof text, SJIS("重量 : %d"), Truncated(record->Weight));
        m_panel.DrawText(16, 31, text);
        std::vector<std::string> lines;
        // The text buffer is used again for each line, so a copy is stored. Collecting the lines
        // first lets the loop below place them whatever their number.
        auto line = [&](const char* format, auto value) {
            std::snprintf(text, sizeof text, format, value);
            lines.emplace_back(text);
        };
        const int32_t t = key->Type;
        // The type decides what the figures mean: for 3, 11, 12 and 13 Range is shown as a search
        // distance, for 15 Ammo is a percentage bonus, and other types get range, attack and ammo.
        // The description follows at y = 63 after one line or y = 95 after three.
        if (t == 3 || t == 11 || t == 12 || t == 13) {
            line(SJIS("索敵距離 : %d"), Truncated(record->Range));
        } else if (t == 15) {
            line(SJIS("弾数 : ＋%d％"), record->Ammo);
        } else {
            line(SJIS("射程距離 : %d"), Truncated(record->Range));
            line(SJIS("攻撃力 : %d"), record->Attack);
            line(SJIS("弾数 : %d"), record->Ammo);
        }
        line(SJIS("説明 : %s"), record->Description);
        for (size_t i = 0; i < lines.size(); ++i) m_panel.DrawText(16, 47 + 16 * int32_t(i), lines[i].c_str());
    }
    m_panel.UpdateTexture();
    ShowWeight(m_member);
}

// Just the rows of the slot list are switched, not its box, so its frame and caption remain around
// the weapon list.
void CSquadScreen::OpenWeaponList(bool open) {
    m_weaponListOpen = open;
    m_weaponList.box.Show(open);
    m_slotList.rows.Show(!open);
}

void CSquadScreen::EquipmentTabFadeIn() {
    const int32_t n = ++m_fadeCounter;
    if (n == 1) {
        BeginTabFadeIn(SJIS("装備変更"));
        ShowEquipmentTab(m_member);
        m_slotList.box.Select(-1);
        ShowList(m_slotList.box);
        ShowList(m_infoList);
    }
    FadeInMemberList(n);
    if (n >= 10 && n <= 30) {
        Fade(m_slotList.box, n - 10, true);
        // The weapon list is still hidden here but takes the same steps as the slot list, so the
        // two are in the same state when it is opened later.
        Fade(m_weaponList.box, n - 10, true);
    }
    if (n >= 20 && n <= 40) Fade(m_infoList, n - 20, true);
    if (n >= kFadeFrames) {
        m_fadeCounter = 0;
        m_tabPhase = kTabActive;
    }
    TurnCurrent();
}

void CSquadScreen::EquipmentTabActive(const MouseBlock* mouse) {
    if (m_memberList.box.Input(mouse) == CListBox::kSelected) {
        m_memberList.box.GetItemData(m_memberList.box.GetSelected(), &m_member);
        ShowEquipmentTab(m_member);
        PlaySound(m_hoverSound);
        // The open list was built for the previous member's unit and slot, so it is closed rather
        // than left showing another member's choices.
        if (m_weaponListOpen) OpenWeaponList(false);
    }
    if (IsOwnMemberOrSingle()) {
        if (m_weaponListOpen) {
            const int32_t result = m_weaponList.box.Input(mouse);
            if (result == CListBox::kSelected) {
                int32_t value = 0;
                m_weaponList.box.GetItemData(m_weaponList.box.GetSelected(), &value);
                ChooseWeapon(RowType(value), RowReg(value));  // "なし" (0) gives type -1, record 0
                PlaySound(m_hoverSound);
            } else if (result == CListBox::kButton + 2) {
                OpenWeaponList(false);
                // While the list was open the panel described a weapon; this brings back the
                // overview of the slots, including the change just made in single play.
                ShowEquipmentTab(m_member);
                PlaySound(m_cancelSound);
            }
        } else if (m_slotList.box.Input(mouse) == CListBox::kSelected) {
            // Must come before FillWeaponList, which reads m_slot, and before the selection is
            // cleared below, which would lose the row.
            m_slotList.box.GetItemData(m_slotList.box.GetSelected(), &m_slot);
            FillWeaponList();
            m_slotList.box.Select(-1);
            m_slotList.box.ClearSelection(-1);
            OpenWeaponList(true);
            PlaySound(m_hoverSound);
        }
    }
    TurnCurrent();
}

void CSquadScreen::EquipmentTabFadeOut() {
    const int32_t n = ++m_fadeCounter;
    if (n >= kFadeFrames) {
        m_slotList.box.Show(false);
        m_weaponList.box.Show(false);
        // Closing the list and showing the slot rows again makes the next visit to the tab start
        // at the slot choice.
        m_weaponListOpen = false;
        m_slotList.rows.Show(true);
        EndTabFadeOut();
        return;
    }
    if (n <= 20) Fade(m_infoList, n, false);
    if (n >= 10 && n <= 30) {
        Fade(m_slotList.box, n - 10, false);
        Fade(m_weaponList.box, n - 10, false);
    }
    FadeOutMemberList(n);
    TurnCurrent();
}

// ---- crew tab

bool CSquadScreen::AssignCrew(int32_t member, int32_t a) {
    // Out-of-range numbers change nothing and return false. That covers a CrewOf result that names
    // no crew button, since callers pass it on unchecked.
    if (a < 0 || a >= kCrew || member < 0 || member >= kMembers) return false;
    if (m_player) m_player->SetMemberCrew(member, uint32_t(a));
    // The member on show gets the full update: portrait, parameters, tag and a button in the
    // normal state. Another member gets a pressed button and a new row text. The badge below moves
    // in both cases.
    if (member == m_member) {
        ShowPortrait(a, true);
        const CrewRecord* crew = m_player ? m_player->GetCrew(uint32_t(a)) : nullptr;
        const AiRecord* record = crew && m_player->GetAiData() ? m_player->GetAiData()->GetData(crew->Key) : nullptr;
        m_paramPanel.Clear();
        if (record) {
            const size_t length = std::strlen(record->Name);
            // Shifts long names left to keep them roughly centred. Up to 18 bytes start at x =
            // 133; 24 bytes give h = 3 and x = 133 - 39 = 94. Testing the length first also keeps
            // the unsigned subtraction from wrapping.
            const int32_t h = length < 19 ? 0 : int32_t(length - 18) / 2;
            m_paramPanel.DrawText(133 - 13 * h, 10, record->Name);
            m_paramPanel.DrawText(150, 26, record->Rank);
        }
        if (m_groupB) m_groupB->SetPosition(m_selectionTag, 349 + 105 * (a % 4), 163 + 113 * (a / 4));
        m_crewButtons[size_t(a)].SetState(CSpriteButton::kNormal);
        static const char* const kSkills[kSkillCount] = {SJIS("移動補正"), SJIS("対地補正"), SJIS("対空補正"),
                                                         SJIS("狙撃補正"), SJIS("防御補正"), SJIS("索敵補正")};
        for (int32_t j = 0; j < kSkillCount; ++j) {
            char text[64];
            // Skills read as 0 in network play and when there is no record. Otherwise the format
            // adds the plus sign itself, since %d gives just the minus: 5 becomes "+5" and -3
            // stays "-3".
            const int32_t v = m_network || !record ? 0 : record->Skills[j];
            if (m_network)
                std::snprintf(text, sizeof text, "%s : 0", kSkills[j]);
            else
                std::snprintf(text, sizeof text, v >= 0 ? "%s : +%d" : "%s : %d", kSkills[j], v);
            m_paramPanel.DrawText(150, 58 + 16 * j, text);
        }
        WriteMemberRow(member);
        m_memberList.box.DrawItems();
        m_paramPanel.UpdateTexture();
    } else {
        m_crewButtons[size_t(a)].SetState(CSpriteButton::kPressed);
        WriteMemberRow(member);
        m_memberList.box.DrawItems();
    }
    if (m_groupB) m_groupB->SetPosition(m_badges[size_t(member)], 360 + 105 * (a % 4), 249 + 113 * (a / 4));
    return true;
}

// m_member is set first because AssignCrew compares against it to choose between the full and the
// short update. Assigning the crew the member already has serves here as a redraw.
void CSquadScreen::SelectCrewMember(int32_t member) {
    m_member = member;
    AssignCrew(member, CrewOf(member));
    // The crew of the member shown before still has a normal button from its own AssignCrew call,
    // so the other members' buttons are set to pressed again.
    for (int32_t m = 0; m < kMembers; ++m) {
        const int32_t crew = CrewOf(m);
        if (m != member && crew >= 0 && crew < kCrew) m_crewButtons[size_t(crew)].SetState(CSpriteButton::kPressed);
    }
    std::snprintf(m_titleText, sizeof m_titleText, SJIS("小隊編成－搭乗員変更－Fox %d"), member + 1);
    m_title.SetText(0, 0, m_titleText);
    m_title.UpdateTexture();
}

void CSquadScreen::ShowCrewTags(bool shown) {
    if (!m_groupB) return;
    m_groupB->SetVisible(m_selectionTag, shown);
    for (int32_t badge : m_badges) m_groupB->SetVisible(badge, shown);
    for (int32_t i = 0; i < kCrew; ++i) {
        const CrewRecord* crew = m_player ? m_player->GetCrew(uint32_t(i)) : nullptr;
        // Hidden when tags are off, and otherwise shown just for crew whose Status is above 0; a
        // missing crew entry gets no marker.
        m_groupB->SetVisible(m_unavailable[size_t(i)], shown && crew && crew->Status > 0);
    }
}

void CSquadScreen::CrewTabFadeIn() {
    const int32_t n = ++m_fadeCounter;
    if (n == 1) {
        ShowList(m_memberList.box);
        m_memberList.box.SetCaptionText(SJIS("搭乗員変更"), 11, 5);
        ShowList(m_paramList);
        ShowLargePortrait(true);
        for (int32_t a = 0; a < kCrew; ++a) {
            // Finds the member who has crew a, or -1 if nobody does. Should two members share one,
            // the later member wins.
            int32_t rider = -1;
            for (int32_t m = 0; m < kMembers; ++m) rider = CrewOf(m) == a ? m : rider;
            m_crewButtons[size_t(a)].SetState(rider >= 0 ? CSpriteButton::kPressed : CSpriteButton::kNormal);
            if (rider >= 0 && m_groupB)
                m_groupB->SetPosition(m_badges[size_t(rider)], 360 + 105 * (a % 4), 249 + 113 * (a / 4));
            // Starts the button flat and fully transparent, whatever an earlier fade left behind,
            // before frame 1 is applied.
            m_crewButtons[size_t(a)].SetScale(1.0f, 0.0f);
            m_crewButtons[size_t(a)].SetAlpha(0.0f);
        }
        // Has to follow the loop, which sets the ridden buttons to pressed; this puts the chosen
        // member's own button back to normal.
        SelectCrewMember(m_member);
    }
    if (n <= 20) {
        Fade(m_memberList.box, n, true);
        Fade(m_paramList, n, true);
        for (CSpriteButton& b : m_crewButtons) Fade(b, n, true);
        SetLargePortraitAlpha(0.05f * float(n));
    }
    if (n >= kFadeFrames) {
        // Tags have no fade of their own, so they appear in one go when the buttons are fully up.
        ShowCrewTags(true);
        for (int32_t i = 0; i < kCrew; ++i) {
            const CrewRecord* crew = m_player ? m_player->GetCrew(uint32_t(i)) : nullptr;
            if (crew && crew->Status > 0) m_crewButtons[size_t(i)].SetState(CSpriteButton::kPressed);
        }
        m_fadeCounter = 0;
        m_tabPhase = kTabActive;
    }
    TurnCurrent();
}

void CSquadScreen::CrewTabActive(const MouseBlock* mouse) {
    if (m_memberList.box.Input(mouse) == CListBox::kSelected) {
        int32_t member = 0;
        m_memberList.box.GetItemData(m_memberList.box.GetSelected(), &member);
        SelectCrewMember(member);
        PlaySound(m_hoverSound);
    }
    TurnCurrent();
    // In single play the first member's crew is fixed, and crew who cannot serve stay out.
    if (!m_network && m_member == 0) return;
    // Crew 0 is not offered in single play, and a missing entry or a Status other than 0 is passed
    // over. Network play accepts a click on any of the buttons.
    for (int32_t j = m_network ? 0 : 1; j < kCrew; ++j) {
        const CrewRecord* crew = m_player ? m_player->GetCrew(uint32_t(j)) : nullptr;
        if (!m_network && (!crew || crew->Status != 0)) continue;
        CSpriteButton& button = m_crewButtons[size_t(j)];
        if (button.Input(mouse) != CSpriteButton::kClicked) continue;
        const int32_t own = CrewOf(m_member);
        if (j == own) {
            // The member already has this crew, so no data changes; just the button state altered
            // by the click is put right.
            button.SetState(CSpriteButton::kHover);
            return;
        }
        int32_t rider = -1;
        for (int32_t m = 0; m < kMembers; ++m) rider = m != m_member && CrewOf(m) == j ? m : rider;
        if (rider >= 0) {
            // Taken crew are swapped, so nobody is left without one. If member 1 has crew 3 and
            // picks crew 5 from member 2, member 2 gets 3 and member 1 gets 5. own was read
            // beforehand, so the first assignment cannot disturb the second.
            AssignCrew(rider, own);
            AssignCrew(m_member, j);
            PlaySound(m_hoverSound);
            return;
        }
        // AssignCrew touches the button of the new crew but not of the one given up, so the old
        // button is released here.
        if (own >= 0 && own < kCrew) m_crewButtons[size_t(own)].SetState(CSpriteButton::kNormal);
        AssignCrew(m_member, j);
        PlaySound(m_hoverSound);
    }
}

void CSquadScreen::CrewTabFadeOut() {
    const int32_t n = ++m_fadeCounter;
    if (n >= kFadeFrames) {
        m_memberList.box.Show(false);
        m_paramList.Show(false);
        ShowLargePortrait(false);
        for (CSpriteButton& b : m_crewButtons) b.SetState(CSpriteButton::kHidden);
        m_fadeCounter = 0;
        m_tabPhase = kTabFadedOut;
        return;
    }
    // The tags cannot fade, so they go before the buttons beneath them start to do so at frame 20.
    if (n <= 20) ShowCrewTags(false);
    if (n >= 20) {
        // Steps count from 0 again: at frame 30, k is 10 and the large portrait's alpha is 1.0 -
        // 0.5 = 0.5.
        const int32_t k = n - 20;
        Fade(m_memberList.box, k, false);
        Fade(m_paramList, k, false);
        for (CSpriteButton& b : m_crewButtons) Fade(b, k, false);
        SetLargePortraitAlpha(1.0f - 0.05f * float(k));
    }
    TurnCurrent();
}
