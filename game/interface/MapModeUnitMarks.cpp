/*
 * Gives each unit five pictures in one shared batch and keeps their handles in a Mark. Init builds
 * the list and picks the pictures, and Update then moves, shows or hides them and records the
 * screen position. The hit tests use that recorded position, so they answer for the last Update
 * and not for the unit's present place. SetSelected swaps pictures using the rectangles that Init
 * stored.
 */
#include "game/interface/MapModeUnitMarks.h"

#include "engine/render/Sprite.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/DurabilityBar.h"
#include "game/interface/MapMode.h"
#include "game/units/Unit.h"
#include "game/units/UnitContact.h"
#include "game/units/UnitMgr.h"

namespace {

constexpr SpriteRect kFriendSymbol = {1, 1, 20, 24};
constexpr SpriteRect kFoeSymbol = {21, 1, 40, 24};
// One label for each member slot, stacked 11 pixels apart in the image.
constexpr SpriteRect kMarkLabels[4] = {{1, 69, 30, 79}, {1, 80, 30, 90}, {1, 91, 30, 101}, {1, 102, 30, 112}};
constexpr SpriteRect kFoeLabel = {201, 1, 238, 11};
constexpr SpriteRect kNoName = {1, 245, 27, 251};
constexpr SpriteRect kBarFrame = {108, 28, 150, 33};
constexpr DurabilityBar kMarkBar = {108, 40, 3, 33, 36, 39, 39};
constexpr int32_t kSelectedLabelShift = 44;  // the selected label lies this much lower
constexpr int32_t kSelectedNameShift = 33;   // the selected name this much to the right
constexpr int32_t kScanned = 1000;

struct NameEntry {
    int32_t country, type, reg;
    SpriteRect rect;
};

// Looked up by the exact country, type and reg together; a triple that is not listed gets kNoName.
constexpr NameEntry kNames[] = {
    {0, 0, 0, {79, 69, 100, 79}},    {0, 0, 1, {79, 80, 108, 90}},    {0, 0, 2, {79, 91, 108, 101}},
    {0, 0, 3, {79, 102, 110, 112}},  {0, 0, 4, {79, 113, 110, 123}},  {0, 5, 0, {79, 124, 107, 134}},
    {0, 17, 0, {79, 135, 111, 145}}, {1, 0, 0, {145, 69, 167, 79}},   {1, 0, 1, {145, 80, 174, 90}},
    {1, 0, 2, {145, 91, 181, 101}},  {1, 0, 3, {145, 102, 174, 112}}, {1, 1, 0, {145, 113, 178, 123}},
    {1, 1, 1, {145, 124, 172, 134}}, {1, 2, 0, {145, 135, 173, 145}}, {1, 3, 0, {145, 146, 177, 156}},
    {1, 4, 0, {145, 157, 177, 167}}, {1, 8, 0, {145, 168, 179, 178}}, {1, 13, 0, {145, 179, 177, 189}},
    {1, 17, 0, {145, 190, 180, 200}}, {1, 18, 0, {145, 201, 173, 211}}, {1, 18, 1, {145, 212, 173, 222}},
};

SpriteRect Shifted(SpriteRect r, int32_t dx, int32_t dy) { return {r[0] + dx, r[1] + dy, r[2] + dx, r[3] + dy}; }

// False without a player, so Init then gives all units the foe symbol and label.
bool SameSide(const CUnit* unit, const CUnit* player) { return player && unit->GetSide() == player->GetSide(); }

// Compares squads as well as slots, since units of other squads can hold the same slot number.
bool IsMemberInSlot(const CUnit* unit, const CUnit* player, int32_t slot) {
    const CSquad* squad = player ? player->GetSquad() : nullptr;
    return squad && unit->GetSquad() == squad && unit->GetMember() && unit->GetMember()->GetSlot() == slot;
}

// Needs its own player test, because SameSide is also false when there is no player. The unused
// last parameter keeps the signature that Find expects.
bool IsEnemy(const CUnit* unit, const CUnit* player, int32_t) { return player && !SameSide(unit, player); }
bool IsFriend(const CUnit* unit, const CUnit* player, int32_t) { return SameSide(unit, player); }

}  // namespace

SpriteRect CMapModeUnitMarks::BarRect(float r) { return DurabilityBarRect<float>(kMarkBar, r); }

SpriteRect CMapModeUnitMarks::NameRect(int32_t country, int32_t type, int32_t reg) {
    for (const NameEntry& entry : kNames) {
        if (entry.country == country && entry.type == type && entry.reg == reg) return entry.rect;
    }
    return kNoName;
}

bool CMapModeUnitMarks::Init(int32_t) {
    CBattleWorld* world = m_owner ? m_owner->GetWorld() : nullptr;
    UnitMgr* units = world ? world->GetUnitMgr() : nullptr;
    if (!units) return true;
    m_marks.clear();
    // The marks keep plain pointers to the units, and Update reads through them without a null
    // check, so the units must outlive the marks.
    for (CUnit* unit = units->GetHead(); unit; unit = static_cast<CUnit*>(unit->GetNext())) {
        Mark mark;
        mark.unit = unit;
        m_marks.push_back(mark);
    }
    // The batch needs its size up front, five pictures for each mark, which is why the units are
    // collected in a first pass.
    m_batch.Create(m_owner->GetVisualContext(), m_owner->GetImagePack(), uint32_t(5 * m_marks.size()), "MapMode03.tga");
    const CUnit* player = Player();
    for (Mark& mark : m_marks) {
        const CUnit* unit = mark.unit;
        const bool friendly = SameSide(unit, player);
        const CSquadMember* member = unit->GetMember();
        const int32_t slot = member ? member->GetSlot() : -1;
        // The slot is checked before it indexes the four labels; a unit without a member has slot
        // -1 and takes kFoeLabel.
        mark.labelRect = friendly && slot >= 0 && slot < 4 ? kMarkLabels[slot] : kFoeLabel;
        mark.nameRect = NameRect(unit->GetCountry(), unit->GetType(), unit->GetReg());
        mark.symbol = m_batch.Add(friendly ? kFriendSymbol : kFoeSymbol, 0, 0, false);
        mark.label = m_batch.Add(mark.labelRect, 0, 0, false);
        mark.name = m_batch.Add(mark.nameRect, 0, 0, false);
        mark.barFrame = m_batch.Add(kBarFrame, 0, 0, false);
        mark.bar = m_batch.Add(BarRect(1.0f), 0, 0, false);
    }
    return true;
}

const CUnit* CMapModeUnitMarks::Player() const {
    const CBattleWorld* world = m_owner ? m_owner->GetWorld() : nullptr;
    return world ? world->GetPlayerUnit() : nullptr;
}

bool CMapModeUnitMarks::Update(const int32_t scroll[2], float zoom) {
    m_shownCount = 0;
    const CUnit* player = Player();
    for (Mark& mark : m_marks) {
        const CUnit* unit = mark.unit;
        // A unit whose position is not a number has no mark.
        int32_t at[2];
        // Order matters: the player is tested before SquadKnows is called on it, and the
        // conversion comes last. The coordinates in at are used only when all of this holds.
        mark.shown = unit->IsAlive() && player && (unit == player || player->SquadKnows(unit)) &&
                     MapMode::WorldToScreen(scroll, zoom, unit->GetPosition().x, unit->GetPosition().z, at);
        // Runs for hidden marks too, so the pictures of a unit that died or is no longer known
        // disappear.
        for (int32_t part : {mark.symbol, mark.label, mark.name, mark.barFrame, mark.bar}) m_batch.Show(part, mark.shown);
        if (!mark.shown) continue;
        // Kept for Hit, which builds its box from these values.
        mark.x = at[0], mark.y = at[1];
        m_batch.Move(mark.symbol, at[0] - 9, at[1] - 13);
        // Turns only the symbol to the unit's heading; the other parts stay upright.
        if (m_batch.Get()) m_batch.Get()->SetAngle(mark.symbol, unit->GetYaw());
        m_batch.Move(mark.label, at[0] - 18, at[1] - 43);
        m_batch.Move(mark.name, at[0] - 18, at[1] - 32);
        m_batch.Move(mark.barFrame, at[0] - 18, at[1] - 21);
        // One pixel right of and below the frame's position, so the bar lies inside its border.
        m_batch.Move(mark.bar, at[0] - 17, at[1] - 20);
        // The picture is chosen anew on each update so that the bar follows the unit's remaining
        // life.
        m_batch.SetRect(mark.bar, BarRect(unit->GetLifeRatio()));
        ++m_shownCount;
    }
    return true;
}

bool CMapModeUnitMarks::Draw() {
    // m_shownCount comes from the last Update; at zero the batch is skipped altogether.
    if (m_shownCount > 0) m_batch.Draw();
    return true;
}

void CMapModeUnitMarks::SetSelected(CUnit* unit, bool selected) {
    for (Mark& mark : m_marks) {
        if (mark.unit != unit) continue;
        mark.selected = selected;
        // Shifts always start from the stored rectangle, so selecting twice does not move the
        // picture twice. The first member's label goes from rows 69-79 to 113-123, and back when
        // deselected.
        m_batch.SetRect(mark.label, selected ? Shifted(mark.labelRect, 0, kSelectedLabelShift) : mark.labelRect);
        m_batch.SetRect(mark.name, selected ? Shifted(mark.nameRect, kSelectedNameShift, 0) : mark.nameRect);
    }
    ConsoleSystem* console = m_owner ? m_owner->GetConsole() : nullptr;
    if (console && unit) console->GetMemberStatusPanel()->SetSelected(unit->GetMember(), selected);
}

const CMapModeUnitMarks::Mark* CMapModeUnitMarks::FindMark(const CUnit* unit) const {
    for (const Mark& mark : m_marks) {
        if (mark.unit == unit) return &mark;
    }
    return nullptr;
}

// For a mark at (100, 100) the box spans x 91 to 110 and y 87 to 106. The offsets match those
// Update uses for the symbol and must change together with them. The alive test rejects a unit
// that died after the last Update.
bool CMapModeUnitMarks::Hit(const Mark& mark, int32_t x, int32_t y) const {
    const int32_t left = mark.x - 9, top = mark.y - 13;
    return mark.shown && mark.unit->IsAlive() && x >= left && x <= left + kSymbolSize && y >= top &&
           y <= top + kSymbolSize;
}

// Where marks overlap, the earliest in the list wins. The wanted test receives the player's unit,
// which can be null, so each test has to cope with that.
CUnit* CMapModeUnitMarks::Find(int32_t x, int32_t y, bool (*wanted)(const CUnit*, const CUnit*, int32_t),
                               int32_t slot) const {
    const CUnit* player = Player();
    for (const Mark& mark : m_marks) {
        if (Hit(mark, x, y) && wanted(mark.unit, player, slot)) return mark.unit;
    }
    return nullptr;
}

CUnit* CMapModeUnitMarks::FindMemberAt(int32_t slot, int32_t x, int32_t y) const { return Find(x, y, IsMemberInSlot, slot); }
CUnit* CMapModeUnitMarks::FindEnemyAt(int32_t x, int32_t y) const { return Find(x, y, IsEnemy, 0); }
CUnit* CMapModeUnitMarks::FindFriendAt(int32_t x, int32_t y) const { return Find(x, y, IsFriend, 0); }

CUnit* CMapModeUnitMarks::FindScanTargetAt(int32_t x, int32_t y) const {
    const CUnit* player = Player();
    if (!player) return nullptr;
    for (const Mark& mark : m_marks) {
        // Uses the contact entry instead of a side test, which is why it does not go through Find.
        // A unit without an entry is passed over; progress 999 still qualifies and 1000 does not.
        const UnitContact* entry = player->ContactOf(mark.unit);
        if (entry && entry->ScanProgress < kScanned && Hit(mark, x, y)) return mark.unit;
    }
    return nullptr;
}
