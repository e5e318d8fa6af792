/*
 * Builds, animates and tears down the squad screen and keeps its display models in step with the
 * player data. Load() creates the sprite groups, then the widgets on them, then the units and
 * their weapons, and takes the first fade step. From then on Update() advances the turn angle,
 * while FadeIn(), Active() and FadeOut() handle the screen's phases and share m_fadeCounter with
 * the tab changes. Active() hands its frame to the handler of the current tab; a tab change waits
 * in m_nextTab until the old tab has faded out.
 */
#include "game/menus/SquadScreen.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraMgr.h"
#include "engine/render/Light.h"
#include "engine/render/LightMgr.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteMgr.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/data/AiData.h"
#include "game/data/WeaponData.h"
#include "game/menus/MenuDisplayModels.h"
#include "game/menus/MenuFrontEnd.h"
#include "game/net/SessionPlayer.h"
#include "game/shell/PlayerData.h"
#include "platform/encoding/Encoding.h"

using namespace squad;

namespace {

// The screen number decides the mode: the constructor compares the owner's current screen with 17,
// so the owner must already hold that number when it creates this screen.
constexpr int32_t kSingleScreen = 4;
constexpr int32_t kNetworkScreen = 17;
constexpr gfx::RECT kHeader{1, 1, 801, 71};
constexpr gfx::RECT kBottomSingle{1, 602, 801, 655}, kBottomNetwork{1, 656, 801, 709};
constexpr gfx::RECT kSmallPortraitC{1, 1, 235, 380}, kSmallPortraitD{1, 1, 201, 380};
constexpr float kSmallPortraitScale = 0.7f;
const CVector3 kEye{-9.05f, 5.5f, -9.8f}, kTarget{-5.5f, 5.3f, -3.0f};

// One button's rectangles in the sheet: three state pictures and, as label, the area its text is
// drawn into. textX counts from the label's left edge.
struct ButtonCells {
    int32_t x;
    gfx::RECT normal, pressed, hover, label;
    const char* text;
    int32_t textX;
};
const ButtonCells kTabCells[3] = {
    {339, {531, 72, 640, 100}, {531, 130, 640, 158}, {531, 101, 640, 129}, {531, 159, 640, 187}, SJIS("機体変更"), 29},
    {447, {640, 72, 738, 100}, {640, 130, 738, 158}, {640, 101, 738, 129}, {640, 159, 738, 187}, SJIS("装備変更"), 18},
    {545, {738, 72, 846, 100}, {738, 130, 846, 158}, {738, 101, 846, 129}, {738, 159, 846, 187}, SJIS("搭乗員変更"), 10},
};
const ButtonCells kBackCells{671, {847, 72, 948, 100}, {847, 130, 948, 158}, {847, 101, 948, 129},
                             {847, 159, 948, 187}, SJIS("戻る"), 35};

// Returns null without a visual or sprite manager, or when no group can be created. A missing
// texture still gives a group. The local texture reference is dropped once the group has been
// given the texture.
CSprite* MakeGroup(CY3DVisualContext* visual, CPackFile* pack, const char* image, uint32_t count) {
    if (!visual || !visual->GetSpriteMgr()) return nullptr;
    CSprite* group = visual->GetSpriteMgr()->CreateSprite(count, 1);
    if (!group) return nullptr;
    CTexture* texture = visual->GetTextureMgr()->CreateTexture(pack, image, false, false);
    group->SetTexture(texture);
    if (texture) texture->Release();
    return group;
}

// Height factor of an appearing cell: k = 0 gives 0.1, k = 10 gives 0.55 and k = 20 gives the full
// 1.0.
float AppearScale(int32_t k) { return 0.1f + 0.045f * float(k); }

}  // namespace

// Gives the new cell's index within its group, or -1 without a group. Later calls test the group
// pointer rather than the index, so an index must always be used with the group it came from.
int32_t CSquadScreen::AddCell(CSprite* group, const gfx::RECT& r, int32_t x, int32_t y, int32_t layer, bool shown) {
    if (!group) return -1;
    const int32_t rect[4] = {r.left, r.top, r.right, r.bottom};
    return group->AddSprite(rect, x, y, uint32_t(layer), shown);
}

CSquadScreen::CSquadScreen(CMenuFrontEnd* owner) : CMenuScreen(owner) {
    // The member initializer leaves zeros here, and 0 could be a real cell index, so the entries
    // are set to -1 for "no cell yet".
    m_unavailable.fill(-1);
    if (!owner) return;
    m_unitMgr = owner->GetMenuUnitMgr();
    m_weaponMgr = owner->GetMenuWeaponMgr();
    m_network = owner->GetScreenId() == kNetworkScreen;
    if (!m_network) {
        m_player = owner->GetPlayerData(0);
        return;
    }
    // A network squad screen without a seat of the local player changes nothing.
    const CLobbyRoster& roster = owner->GetRoster();
    // Finds the local player's seat. Without one m_ownMember stays -1, which matches no member
    // index, so IsOwnMemberOrSingle() is false in network play while m_member stays at 0.
    const int32_t squad = roster.GetLocalSquad();
    m_player = owner->GetPlayerData(squad);
    for (int32_t i = 0; i < kMembers && squad >= 0; ++i) {
        SessionPlayer* player = roster.GetSlotPlayerId(squad, i);
        if (player && player == roster.GetLocalPlayer()) {
            m_member = m_ownMember = i;
            break;
        }
    }
}

// Release() nulls the model, group, camera and light pointers it gives up, so reaching it again
// here after an explicit Release() does not give them up twice.
CSquadScreen::~CSquadScreen() { Release(); }

// Null has two meanings: the index is out of range, or no unit is built for this member. Callers
// test the pointer and skip their work.
CMenuUnit* CSquadScreen::GetDisplayUnit(int32_t member) const {
    return member >= 0 && member < kMembers ? m_units[size_t(member)] : nullptr;
}

CMenuWeapon* CSquadScreen::GetDisplayWeapon(int32_t member, int32_t slot) const {
    return member >= 0 && member < kMembers && slot >= 0 && slot < squad::kSlots ? m_weapons[size_t(member)][size_t(slot)]
                                                                          : nullptr;
}

// ---- building

void CSquadScreen::CreateLabel(CTextLabel& label, const LabelSpec& s) {
    // Without a sprite group the label is left uncreated, so a group that failed to load does not
    // stop the rest of the screen from being built.
    if (!s.group) return;
    TextLabelDesc d;
    d.sprite = s.group;
    d.x = s.x, d.y = s.y, d.layer = s.layer;
    d.rect = s.rect;
    d.fontHeight = 15;
    d.colour = s.colour;
    const char* face = SJIS("ＭＳ Ｐゴシック");
    std::strncpy(d.faceName, face, sizeof(d.faceName) - 1);
    d.shadow = s.shadow ? 1 : 0;
    label.Create(d);
}

void CSquadScreen::CreateList(ListGroup& list, const ListSpec& s) {
    if (!s.group) return;
    ListBoxDesc d;
    d.sprite = s.group;
    d.x = s.x, d.y = s.y, d.layer = s.layer;
    d.frameTop = s.top, d.frameMiddle = s.middle, d.frameBottom = s.bottom;
    d.visibleRows = s.rows;
    d.textLength = 52;
    d.rowTextY = s.textY, d.rowX = 13, d.rowPitch = 16, d.rowWidth = 248;
    d.barY = s.textY, d.barX = 7, d.barPitch = 16;
    // Both bar cells are 16 pixels high (976 to 992 and 993 to 1009), matching rowPitch and
    // barPitch, so a bar covers exactly one row. Change these values together.
    d.selectionBar = {1, 976, 253, 992};
    d.hoverBar = {1, 993, 253, 1009};
    list.box.Create(d);
    CreateLabel(list.caption, {s.group, s.x, s.y, s.captionLayer, s.caption});
    // The rows label is a separate piece of texture placed inside the box. The same rowsX and
    // rowsY go to AttachListLabel below; if the two differ, the text and its box no longer line
    // up.
    CreateLabel(list.rows, {s.group, s.x + s.rowsX, s.y + s.rowsY, s.rowsLayer, s.rowsRect});
    list.box.AttachCaptionLabel(&list.caption, 0, 0);
    list.box.AttachListLabel(&list.rows, s.rowsX, s.rowsY);
}

void CSquadScreen::CreateGroups() {
    CPackFile* pack = m_owner ? m_owner->GetSpritePack() : nullptr;
    m_groupA = MakeGroup(m_visual, pack, "Squad01.tga", 62);
    m_groupB = MakeGroup(m_visual, pack, "Squad02.tga", 34);
    m_groupC = MakeGroup(m_visual, pack, "Sq_chara01.tga", 2);
    m_groupD = MakeGroup(m_visual, pack, "Sq_chara02.tga", 2);
    m_groupE = MakeGroup(m_visual, pack, "top_kyoutuu01.bmp", 1);
    m_header = AddCell(m_groupA, kHeader, 0, 0, 1, true);
    // Both versions of the strip are 53 pixels high (602 to 655 and 656 to 709), so either one
    // placed at y 547 ends at 600.
    m_bottom = AddCell(m_groupE, m_network ? kBottomNetwork : kBottomSingle, 0, 547, 1, true);
}

void CSquadScreen::CreateSharedWidgets() {
    // Builds a button and its text label from one table entry. The label is created, written and
    // drawn before it is attached, and both live in group A, so CreateGroups() has to run first.
    auto makeButton = [&](CSpriteButton& button, CTextLabel& label, const ButtonCells& c, int32_t type) {
        if (!m_groupA) return;
        SpriteButtonDesc d;
        d.type = type;
        d.sprite = m_groupA;
        d.layer = 1;
        d.x = c.x, d.y = 86;
        d.normal = c.normal;
        d.hasPressed = 1, d.pressed = c.pressed;
        d.hasHover = 1, d.hover = c.hover;
        button.Create(d);
        CreateLabel(label, {m_groupA, c.x, 86, 0, c.label});
        label.SetText(c.textX, 7, c.text);
        label.UpdateTexture();
        button.AttachLabel(&label);
    };
    makeButton(m_back, m_backLabel, kBackCells, CSpriteButton::kPush);
    // The tabs are toggles because Active() reads their pressed state to tell which one is chosen;
    // the back button only reports a click.
    for (int i = 0; i < 3; ++i) makeButton(m_tabButtons[size_t(i)], m_tabLabels[size_t(i)], kTabCells[i], CSpriteButton::kToggle);
    // The caption strip is 23 pixels high (210 to 233), which is why the rows label starts at y
    // 23. The default textY of 31 puts the first row 8 pixels below that.
    CreateList(m_memberList, {m_groupA, 32, 86, 1, {1, 210, 265, 233}, {1, 233, 265, 312}, {1, 312, 265, 315}, 4,
                              {266, 210, 530, 233}, {266, 233, 523, 312}, 1, 0, 4, 23});
    m_memberList.box.SetCaptionText(SJIS("機体変更"), 8, 4);
    FillMemberList();
    // The portraits are spread over two sheets, so each size has one cell in group C and one in
    // group D at the same place. Both start hidden, and ShowPortrait() shows the one whose sheet
    // holds the picture.
    m_smallPortrait[0] = AddCell(m_groupC, kSmallPortraitC, 610, 224, 1, false);
    m_smallPortrait[1] = AddCell(m_groupD, kSmallPortraitD, 610, 224, 1, false);
    for (int side = 0; side < 2; ++side) {
        CSprite* group = side ? m_groupD : m_groupC;
        if (group) group->SetScale(m_smallPortrait[side], kSmallPortraitScale, kSmallPortraitScale);
    }
}

void CSquadScreen::FillMemberList() {
    CListBox& list = m_memberList.box;
    list.Clear();
    for (int32_t m = 0; m < kMembers; ++m) {
        // An empty row is inserted first because WriteMemberRow() only replaces the text of an
        // existing row, which lets it also refresh a single row later.
        list.InsertItem(m, kRowColour, "", m);
        WriteMemberRow(m);
    }
    list.DrawItems();
    list.Select(m_member);
}

// The member's row: its crew's name in single play, the seat's player in network play.
void CSquadScreen::WriteMemberRow(int32_t member) {
    char text[sizeof(AiRecord::Name) + 32];  // the longest crew name after "Fox %d : "
    if (m_network) {
        // Looks the seat up anew at each call, so the row shows whoever sits there now. No owner
        // or no player in the seat gives the row with the vacant text.
        const SessionPlayer* player =
            m_owner ? m_owner->GetRoster().GetSlotPlayerId(m_owner->GetRoster().GetLocalSquad(), member) : nullptr;
        if (player)
            std::snprintf(text, sizeof text, "%s %d : %s", m_squadName, member + 1, player->name);
        else
            std::snprintf(text, sizeof text, SJIS("%s %d : 空き"), m_squadName, member + 1);
    } else {
        // Members count from 0 but are shown from 1. CrewName() gives an empty string for a
        // missing crew, so member 1 without one reads "Fox 2 : ".
        std::snprintf(text, sizeof text, "Fox %d : %s", member + 1, CrewName(member));
    }
    m_memberList.box.SetItem(member, kRowColour, text);
}

void CSquadScreen::CreateView() {
    if (!m_visual) return;
    if (CameraMgr* cameras = m_visual->GetCameraMgr()) {
        // Created only once, but the projection, position and selection below are applied at each
        // call, so calling this again restores the view.
        if (!m_camera) m_camera = cameras->CreateCamera();
        if (m_camera) {
            m_camera->SetPerspective(60.0f, 1.0f, 500.0f, 0.0f);
            m_camera->ResetOrientation();
            const CVector3 up{0, 1, 0};
            m_camera->LookAt(&kEye, &kTarget, &up);
            m_camera->Update();
            cameras->SetCamera(m_camera);
        }
    }
    // The m_light test also covers the ambient colour: both are set up once, together with the
    // light's creation.
    if (LightMgr* lights = m_visual->GetLightMgr(); lights && !m_light) {
        lights->SetAmbient(0x202020);
        m_light = lights->CreateLight(3);
        if (m_light) {
            const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            m_light->SetDiffuse(white);
            CVector3 direction{1.0f, -1.0f, 1.0f};
            m_light->SetDirection(&direction);
            m_light->SetEnable(1);
        }
    }
}

bool CSquadScreen::Load() {
    CreateView();
    // Must come before CreateSharedWidgets(), which fills the member list and writes the squad
    // name into its rows. "Hound" with its terminator takes 6 of the 8 bytes in m_squadName.
    if (m_network && m_owner && m_owner->GetRoster().GetLocalSquad() == 1) std::strcpy(m_squadName, "Hound");
    CreateGroups();
    CreateSharedWidgets();
    CreateUnitTabWidgets();
    CreateEquipmentTabWidgets();
    CreateLabel(m_help, {m_groupB, 550, 47, 0, {1, 1, 265, 19}});
    m_help.SetText(0, 0, SJIS("機体、装備、搭乗員の変更を行います"));
    m_help.UpdateTexture();
    CreateLabel(m_title, {m_groupB, 42, 556, 0, {1, 20, 265, 38}});
    CreateLabel(m_weight, {m_groupA, 310, 514, 0, {531, 957, 674, 975}});
    CreateCrewTabWidgets();
    m_portrait = 0;
    if (m_owner) {
        m_openSound = m_owner->GetOpenSound();
        m_decideSound = m_owner->GetDecideSound();
        m_hoverSound = m_owner->GetHoverSound();
        m_cancelSound = m_owner->GetCancelSound();
    }
    // Starts as this screen's own number; a click on the back button in Active() replaces it with
    // the real destination.
    m_nextScreen = m_network ? kNetworkScreen : kSingleScreen;
    m_phase = kFadeIn;
    m_nextTab = m_tab = kUnitTab;
    m_tabPhase = kTabActive;
    // The button states have to agree with m_tab: Active() gives no input to the current tab's
    // button, so it would not correct a wrong state itself.
    m_tabButtons[0].SetState(CSpriteButton::kPressed);
    m_tabButtons[1].SetState(CSpriteButton::kNormal);
    m_tabButtons[2].SetState(CSpriteButton::kNormal);
    // The stored squad; only the two-handed rule may change the player data here, in network
    // play as in single play.
    for (int32_t m = 0; m < kMembers && m_player; ++m) {
        // The unit is built before its weapons because ChangeMemberWeapon() attaches each weapon
        // to the unit it finds in m_units. Each slot is read from the player data only when its
        // turn comes, since the two-handed rule may change that data in the middle of the loop.
        ChangeMemberUnit(m, *m_player->GetMemberUnit(m), false);
        for (int32_t s = 0; s < squad::kSlots; ++s) ChangeMemberWeapon(m, s, *m_player->GetMemberWeapon(m, s), false);
    }
    TurnCurrent();
    // Runs step 1 of the fade at once, so the lists are shown flat and transparent, the top row is
    // at alpha 0.05 and the opening sound has started before the first Update().
    m_fadeCounter = 0;
    FadeIn();
    return true;
}

void CSquadScreen::Release() {
    // Widgets go first because they were created on the sprite groups, which are released further
    // down.
    for (CSpriteButton* b : {&m_back, &m_tabButtons[0], &m_tabButtons[1], &m_tabButtons[2], &m_weaponClose}) b->Release();
    for (CSpriteButton& b : m_crewButtons) b.Release();
    m_weaponBar.Release();
    for (ListGroup* l : {&m_memberList, &m_unitList, &m_slotList, &m_weaponList}) {
        l->box.Release();
        l->caption.Release();
        l->rows.Release();
    }
    for (CListBox* l : {&m_infoList, &m_paramList}) l->Release();
    for (CTextLabel* l : {&m_backLabel, &m_tabLabels[0], &m_tabLabels[1], &m_tabLabels[2], &m_help, &m_title, &m_weight,
                          &m_infoCaption, &m_panel, &m_paramCaption, &m_paramPanel})
        l->Release();
    for (auto& member : m_weapons) {
        for (CMenuWeapon*& weapon : member) {
            if (weapon) weapon->Release();
            weapon = nullptr;
        }
    }
    for (CMenuUnit*& unit : m_units) {
        if (unit) unit->Release();
        unit = nullptr;
    }
    for (CSprite** group : {&m_groupA, &m_groupB, &m_groupC, &m_groupD, &m_groupE}) {
        if (*group) (*group)->Release();
        *group = nullptr;
    }
    if (m_camera) m_camera->Release();
    m_camera = nullptr;
    // The light is returned through the manager that created it, unlike the camera, which is
    // released directly.
    if (m_light && m_visual && m_visual->GetLightMgr()) m_visual->GetLightMgr()->ReleaseLight(m_light);
    m_light = nullptr;
}

bool CSquadScreen::Draw() {
    // The crew tab shows no machine. On the other tabs only the current member's model and weapons
    // are drawn, before the sprites, so the menu lies over them.
    if (m_tab != kCrewTab) {
        if (CMenuUnit* unit = GetDisplayUnit(m_member)) {
            unit->Draw();
            for (int32_t s = 0; s < squad::kSlots; ++s) {
                if (CMenuWeapon* weapon = GetDisplayWeapon(m_member, s)) weapon->Draw();
            }
        }
    }
    // Each pair is a group and the last layer to draw, starting from 0. The order matters where
    // groups overlap: the bottom strip comes first, then the main widgets, the two portrait
    // sheets, and the help and title texts last.
    const std::pair<CSprite*, int32_t> order[] = {{m_groupE, 1}, {m_groupA, 3}, {m_groupC, 1}, {m_groupD, 1}, {m_groupB, 1}};
    for (const auto& [group, last] : order) {
        if (group) group->Draw(0, last);
    }
    return true;
}

// ---- member operations

bool CSquadScreen::ChangeMemberUnit(int32_t member, const UnitKey& key, bool commit) {
    if (member < 0 || member >= kMembers) return false;
    CMenuUnit*& unit = m_units[size_t(member)];
    // The model on display already matches, so nothing is rebuilt or written, even with commit
    // set; only the details are refreshed.
    if (unit && unit->GetCountry() == key.Country && unit->GetType() == key.Type && unit->GetReg() == key.Reg) {
        if (member == m_member) ShowUnitDetails();
        return true;
    }
    // The player data is asked before the old model is released, so a refusal leaves the display
    // as it was.
    if (commit && (!m_player || !m_player->SetMemberUnit(member, key))) return false;
    if (unit) unit->Release();
    // unit is a reference to the array element, so a failed creation stores null there instead of
    // leaving the released pointer behind.
    unit = m_unitMgr ? m_unitMgr->CreateUnit(key) : nullptr;
    if (!unit) return false;
    if (member == m_member) {
        // A new model takes over the running angle; otherwise the machine would jump back to its
        // starting direction on each change.
        unit->SetTurn(m_turn);
        ShowUnitDetails();
    }
    return true;
}

bool CSquadScreen::ChangeMemberWeapon(int32_t member, int32_t slot, const WeaponKey& key, bool commit) {
    if (member < 0 || member >= kMembers || slot < 0 || slot >= squad::kSlots) return false;
    CMenuWeapon*& weapon = m_weapons[size_t(member)][size_t(slot)];
    CMenuUnit* unit = m_units[size_t(member)];
    if (weapon) {
        // An equal key ends here, before any write to the player data and before the two-handed
        // rule is looked at.
        if (weapon->GetCountry() == key.Country && weapon->GetType() == key.Type && weapon->GetReg() == key.Reg) {
            if (member == m_member) ShowWeaponDetails();
            return true;
        }
        weapon->Release();
        weapon = nullptr;
        if (unit) unit->AttachWeapon(slot, nullptr);
    }
    if (commit && (!m_player || !m_player->SetMemberWeapon(member, slot, key))) return false;
    // Type -1 stands for an empty slot: no weapon object is made, and the unit is told to carry
    // nothing there.
    if (key.Type == -1) {
        if (unit) unit->AttachWeapon(slot, nullptr);
    } else {
        weapon = m_weaponMgr ? m_weaponMgr->CreateWeapon({key.Country, key.Type, key.Reg, uint8_t(IsLeftSlot(slot))})
                             : nullptr;
        if (unit && weapon) unit->AttachWeapon(slot, weapon);
    }
    // Two-handed weapons: the other hand is always emptied in the player data, also while the
    // screen loads.
    if (IsTwoHanded(key.Type)) ChangeMemberWeapon(member, kLH, WeaponKey{0, -1, -1}, true);
    CMenuWeapon* right = m_weapons[size_t(member)][kRH];
    // The reverse case: filling the left hand while the right holds a two-handed weapon empties
    // the right. The nested call has Type -1 and the right slot, so it cannot trigger this branch
    // again.
    if (slot == kLH && key.Type != -1 && right && IsTwoHanded(right->GetType()))
        ChangeMemberWeapon(member, kRH, WeaponKey{0, -1, -1}, true);
    if (member == m_member) ShowWeaponDetails();
    return true;
}

void CSquadScreen::SwitchTab(int32_t tab) {
    // The tab being left is remembered so that a fade can depend on where it came from. The
    // counter restarts at 0, as the fades add one before they use it.
    m_previousTab = m_tab;
    m_tab = tab;
    m_tabPhase = kTabFadeIn;
    m_fadeCounter = 0;
}

// ---- shared displays

const AiRecord* CSquadScreen::CrewAi(int32_t member) const {
    // Null covers no player data, no crew for the member and no AI data, so callers need only one
    // test on the result.
    const ListKey* crew = m_player ? m_player->GetMemberCrew(member) : nullptr;
    return crew && m_player->GetAiData() ? m_player->GetAiData()->GetData(*crew) : nullptr;
}

const char* CSquadScreen::CrewName(int32_t member) const {
    const AiRecord* record = CrewAi(member);
    return record ? record->Name : "";
}

int32_t CSquadScreen::CrewOf(int32_t member) const {
    const ListKey* crew = m_player ? m_player->GetMemberCrew(member) : nullptr;
    return crew ? crew->index : -1;
}

void CSquadScreen::ShowPortrait(int32_t n, bool large) {
    // An index out of range keeps the present picture and m_portrait, which the alpha and
    // visibility helpers use to find the right sheet.
    if (n < 0 || n >= kPortraits) return;
    const PortraitCell& cell = Portrait(n);
    const int32_t* cells = large ? m_largePortrait : m_smallPortrait;
    CSprite* groups[2] = {m_groupC, m_groupD};
    const int side = cell.secondSheet ? 1 : 0;
    if (groups[side]) {
        groups[side]->SetRect(cells[side], cell.rect);
        groups[side]->SetAlpha(cells[side], 1.0f);
        groups[side]->SetVisible(cells[side], true);
    }
    // The previous picture may have come from the other sheet, so that cell is hidden; otherwise
    // two portraits could lie on top of each other.
    if (groups[1 - side]) groups[1 - side]->SetVisible(cells[1 - side], false);
    m_portrait = n;
}

void CSquadScreen::ShowWeight(int32_t member) {
    float sum = 0.0f;
    // Adds up only the first kCarriedSlots slots, skipping empty ones and weapons without a
    // record. Weights are summed as floats and converted once at the end, so fractions of single
    // weapons still count. Without player data the sum is 0.
    for (int32_t s = 0; s < kCarriedSlots && m_player; ++s) {
        const WeaponKey* key = m_player->GetMemberWeapon(member, s);
        if (!key || key->Type == -1) continue;
        if (const WeaponRecord* record = m_player->GetWeaponData()->GetData(*key)) sum += record->Weight;
    }
    std::snprintf(m_weightText, sizeof m_weightText, SJIS("装備重量：%d"), Truncated(sum));
    m_weight.SetText(0, 0, m_weightText);
    m_weight.UpdateTexture();
}

void CSquadScreen::SetTitle(const char* format, int32_t member) {
    // format must take a string and then an integer, in that order. For member 0 of squad "Fox"
    // the values are "Fox" and 1.
    std::snprintf(m_titleText, sizeof m_titleText, format, m_squadName, member + 1);
    m_title.SetText(0, 0, m_titleText);
    m_title.UpdateTexture();
}

void CSquadScreen::TurnCurrent() {
    // Only the current member's model is drawn, so the others are not turned here and keep their
    // last angle.
    if (CMenuUnit* unit = GetDisplayUnit(m_member)) unit->SetTurn(m_turn);
}

void CSquadScreen::GetBadgePosition(int32_t member, int32_t* x, int32_t* y) const {
    *x = *y = -1;
    if (m_groupB && member >= 0 && member < kMembers) m_groupB->GetPosition(m_badges[size_t(member)], x, y);
}

// ---- fades

void CSquadScreen::AppearCell(CSprite* group, int32_t cell, int32_t k, bool appear) {
    if (!group) return;
    // A disappearing cell ends at height 0.1 for k = 20, not at zero; it is the alpha below, 0 at
    // that step, that makes it vanish.
    group->SetScale(cell, 1.0f, appear ? AppearScale(k) : 1.0f - 0.045f * float(k));
    group->SetAlpha(cell, appear ? 0.05f * float(k) : 1.0f - 0.05f * float(k));
}

void CSquadScreen::ShowList(CListBox& list) {
    list.Show(true);
    list.SetScale(1.0f, 0.0f);
    list.SetAlpha(0.0f);
}

void CSquadScreen::SetSmallPortraitAlpha(float alpha) {
    CSprite* group = Portrait(m_portrait).secondSheet ? m_groupD : m_groupC;
    if (group) group->SetAlpha(m_smallPortrait[Portrait(m_portrait).secondSheet ? 1 : 0], alpha);
}

void CSquadScreen::SetLargePortraitAlpha(float alpha) {
    CSprite* group = Portrait(m_portrait).secondSheet ? m_groupD : m_groupC;
    if (group) group->SetAlpha(m_largePortrait[Portrait(m_portrait).secondSheet ? 1 : 0], alpha);
}

void CSquadScreen::ShowSmallPortrait(bool shown) {
    const int side = Portrait(m_portrait).secondSheet ? 1 : 0;
    CSprite* groups[2] = {m_groupC, m_groupD};
    if (groups[side]) groups[side]->SetVisible(m_smallPortrait[side], shown);
    // The other sheet's cell is hidden whatever shown says, so at most one small portrait is
    // visible after this call.
    if (groups[1 - side]) groups[1 - side]->SetVisible(m_smallPortrait[1 - side], false);
}

void CSquadScreen::ShowLargePortrait(bool shown) {
    const int side = Portrait(m_portrait).secondSheet ? 1 : 0;
    CSprite* groups[2] = {m_groupC, m_groupD};
    if (groups[side]) groups[side]->SetVisible(m_largePortrait[side], shown);
    if (groups[1 - side]) groups[1 - side]->SetVisible(m_largePortrait[1 - side], false);
}

// Header and bottom strips, back and tab buttons and the member list.
void CSquadScreen::FadeTopRow(int32_t k, bool appear) {
    AppearCell(m_groupA, m_header, k, appear);
    AppearCell(m_groupE, m_bottom, k, appear);
    for (CSpriteButton* b : {&m_back, &m_tabButtons[0], &m_tabButtons[1], &m_tabButtons[2]}) Fade(*b, k, appear);
    Fade(m_memberList.box, k, appear);
}

bool CSquadScreen::Update(const MouseBlock* mouse) {
    m_turn += kTurnStep;
    // A full turn is 65536 units, so 100 per update takes about 655 updates. Subtracting keeps the
    // remainder: 65500 + 100 wraps to 64, and the rotation does not jerk.
    if (m_turn >= 65536) m_turn -= 65536;
    return CMenuScreen::Update(mouse);
}

bool CSquadScreen::FadeIn() {
    const int32_t n = ++m_fadeCounter;
    // One-time setup of the fade. The lists are made visible at zero height here, so that the
    // later steps have something to open.
    if (n == 1) {
        m_memberList.box.Show(true);
        ShowList(m_unitList.box);
        ShowList(m_infoList);
        ShowUnitTab(m_member);
        SetSmallPortraitAlpha(0.0f);
        PlaySound(m_openSound);
    }
    if (n >= 1 && n <= 20) {
        FadeTopRow(n, true);
        // Holds both lists closed while the top row appears. This must stay above the Fade() calls
        // below: from n = 10 the unit list is already opening, and the later call has to win.
        m_unitList.box.SetScale(1.0f, 0.0f);
        m_infoList.SetScale(1.0f, 0.0f);
        m_weight.SetAlpha(0.05f * float(n));
        SetSmallPortraitAlpha(0.05f * float(n));
        m_help.SetAlpha(0.05f * float(n));
        // Slides in from the right by 14 pixels a step: x is 816 at n = 1 and 550 at n = 20, the
        // place where Load() created the label. The title mirrors this from the left, from -224 to
        // 42.
        m_help.SetPosition(830 - 14 * n, 47);
        m_title.SetAlpha(0.05f * float(n));
        m_title.SetPosition(14 * n - 238, 556);
    }
    // The lists follow the top row in overlapping 20-step stretches: n - 10 and n - 20 turn the
    // shared counter into each list's own k of 0 to 20.
    if (n >= 10 && n <= 30) Fade(m_unitList.box, n - 10, true);
    if (n >= 20 && n <= 40) Fade(m_infoList, n - 20, true);
    // The info list reaches full size at n = 40, so frame 41 only resets the counter and hands
    // over to Active().
    if (n >= kFadeFrames) {
        m_fadeCounter = 0;
        m_phase = kActive;
    }
    TurnCurrent();
    return true;
}

bool CSquadScreen::Active(const MouseBlock* mouse) {
    // While a tab fades, the back and tab buttons get no input, so a second change cannot start
    // and reset the counter halfway through.
    if (m_tabPhase == kTabActive) {
        if (m_back.Input(mouse) == CSpriteButton::kClicked) {
            m_nextScreen = m_network ? CMenuFrontEnd::kLobby : CMenuFrontEnd::kSingleTop;
            m_fadeCounter = 0;
            m_phase = kFadeOut;
            PlaySound(m_cancelSound);
        }
        for (int32_t t = 0; t < 3; ++t) {
            // The current tab's button is skipped, since a click would toggle it off and leave no
            // tab pressed.
            if (t == m_tab) continue;
            CSpriteButton& button = m_tabButtons[size_t(t)];
            if (button.Input(mouse) != CSpriteButton::kClicked || button.GetState() != CSpriteButton::kPressed) continue;
            // Makes the three separate toggles act as one choice: the clicked tab stays pressed
            // and the others are raised.
            for (int32_t o = 0; o < 3; ++o) m_tabButtons[size_t(o)].SetState(o == t ? CSpriteButton::kPressed : CSpriteButton::kNormal);
            m_nextTab = t;
            m_fadeCounter = 0;
            m_tabPhase = kTabFadeOut;
            PlaySound(m_decideSound);
            break;
        }
    }
    UpdateTab(mouse);
    // Checked after the handler has run, so m_tab does not change under it. The new tab's fade-in
    // therefore starts with the next frame.
    if (m_tabPhase == kTabFadedOut) SwitchTab(m_nextTab);
    return true;
}

void CSquadScreen::UpdateTab(const MouseBlock* mouse) {
    using Handler = void (CSquadScreen::*)();
    // All three tables are indexed by m_tab, so their entries must stay in the order of the Tab
    // enum: unit, equipment, crew.
    static constexpr Handler kFadeIns[3] = {&CSquadScreen::UnitTabFadeIn, &CSquadScreen::EquipmentTabFadeIn,
                                            &CSquadScreen::CrewTabFadeIn};
    static constexpr Handler kFadeOuts[3] = {&CSquadScreen::UnitTabFadeOut, &CSquadScreen::EquipmentTabFadeOut,
                                             &CSquadScreen::CrewTabFadeOut};
    using ActiveHandler = void (CSquadScreen::*)(const MouseBlock*);
    static constexpr ActiveHandler kActives[3] = {&CSquadScreen::UnitTabActive, &CSquadScreen::EquipmentTabActive,
                                                  &CSquadScreen::CrewTabActive};
    switch (m_tabPhase) {
    case kTabFadeIn: (this->*kFadeIns[m_tab])(); break;
    case kTabActive: (this->*kActives[m_tab])(mouse); break;
    case kTabFadeOut: (this->*kFadeOuts[m_tab])(); break;
    // Reached for kTabFadedOut, which needs no handler because Active() answers it by switching
    // tabs.
    default: break;
    }
}

bool CSquadScreen::FadeOut() {
    const int32_t n = ++m_fadeCounter;
    // Runs the opening in reverse: the info list closes first, the unit or slot list follows from
    // n = 10, and the top row goes last from n = 20. The crew tab has tags to hide instead of an
    // info list.
    if (n <= 20) {
        if (m_tab == kCrewTab)
            ShowCrewTags(false);
        else
            Fade(m_infoList, n, false);
    }
    if (n >= 10 && n <= 30) {
        if (m_tab == kUnitTab) Fade(m_unitList.box, n - 10, false);
        if (m_tab == kEquipmentTab) Fade(m_slotList.box, n - 10, false);
    }
    if (n >= 20 && n <= 40) {
        const int32_t k = n - 20;
        const float alpha = 1.0f - 0.05f * float(k);
        FadeTopRow(k, false);
        m_help.SetAlpha(alpha);
        m_help.SetPosition(550 + 14 * n, 47);
        m_title.SetAlpha(alpha);
        m_title.SetPosition(42 - 14 * n, 556);
        // What fades with the top row depends on the tab: the crew tab has its parameters, buttons
        // and large portrait, the other two share the weight text and small portrait.
        if (m_tab == kCrewTab) {
            Fade(m_paramList, k, false);
            for (CSpriteButton& b : m_crewButtons) Fade(b, k, false);
            SetLargePortraitAlpha(alpha);
        } else {
            m_weight.SetAlpha(alpha);
            SetSmallPortraitAlpha(alpha);
            if (m_tab == kUnitTab) {
                m_unitList.box.SetScale(1.0f, 0.0f);
                m_infoList.SetScale(1.0f, 0.0f);
            }
        }
    }
    // Step 40 was the last visible one (k = 20). Frame 41 hides what is left of the current tab
    // and marks the screen finished; m_nextScreen was already chosen when the back button was
    // clicked.
    if (n >= kFadeFrames) {
        m_memberList.box.Show(false);
        if (m_tab == kEquipmentTab) {
            m_slotList.box.Show(false);
            m_infoList.Show(false);
        }
        if (m_tab == kCrewTab) {
            m_paramList.Show(false);
            ShowLargePortrait(false);
            for (CSpriteButton& b : m_crewButtons) b.SetState(CSpriteButton::kHidden);
        }
        m_fadeCounter = 0;
        m_phase = kFinished;
    }
    // Applied in each frame of the fade, so the machine goes on turning while the menu closes.
    TurnCurrent();
    return true;
}
