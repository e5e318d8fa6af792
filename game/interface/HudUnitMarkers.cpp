/*
 * Keeps a marker and a label sprite in one batch for each other unit that existed at Init, and
 * moves or hides them to follow the units on the screen. Init sizes the batch and fills m_records
 * through AddRecord, which settles each unit's pictures for good; Update changes only position and
 * visibility. The records hold plain unit pointers that Update calls through, so the units must
 * outlive them.
 */
#include "game/interface/HudUnitMarkers.h"

#include "engine/core/Vector3.h"
#include "game/battle/BattleWorld.h"
#include "game/battle/Squad.h"
#include "game/battle/SquadMember.h"
#include "game/interface/HudSystem.h"
#include "game/units/Unit.h"
#include "game/units/UnitMgr.h"

namespace {

constexpr const char* kMarkerImage = "Keiki02.tga";
constexpr SpriteRect kFriendMarker = {77, 178, 126, 227};
constexpr SpriteRect kEnemyMarker = {128, 178, 177, 227};
constexpr SpriteRect kMemberLabels[4] = {{1, 135, 30, 145}, {1, 146, 30, 156}, {1, 157, 30, 167}, {1, 168, 30, 178}};
constexpr SpriteRect kFriendLabel = {1, 234, 38, 244};
constexpr SpriteRect kEnemyLabel = {1, 223, 38, 233};
constexpr SpriteRect kTargetMarker = {77, 136, 116, 175};

// The country a unit fights for: its squad's, or its own side without a squad.
int32_t CountryOf(const CUnit* unit) { return unit->GetSquad() ? unit->GetSquad()->GetCountry() : unit->GetSide(); }

CUnit* NextUnit(CUnit* unit) { return static_cast<CUnit*>(unit->GetNext()); }

}  // namespace

CHudUnitMarkers::CHudUnitMarkers(HudSystem* hud) : CHudElement(hud) {}

CHudUnitMarkers::~CHudUnitMarkers() { CHudUnitMarkers::Release(); }

bool CHudUnitMarkers::Init(int32_t) {
    UnitMgr* units = m_world ? m_world->GetUnitMgr() : nullptr;
    if (!units) return false;
    // Sized by the units other than the player's, which the walk below records.
    const CUnit* player = PlayerUnit();
    // With 8 units, the player's among them, count is 7 and the batch gets 2 * 7 + 1 = 15 sprites,
    // the last for the target.
    const int32_t count = units->GetCount() - (units->IndexOf(player) >= 0 ? 1 : 0);
    if (!m_batch.Create(m_visual, m_hud->GetPack(), uint32_t(2 * count + 1), kMarkerImage)) return false;
    m_records.reserve(size_t(count));
    for (CUnit* unit = units->GetHead(); unit; unit = NextUnit(unit)) {
        if (unit != player) AddRecord(unit, player);
    }
    m_targetMarker = m_batch.Add(kTargetMarker, 0, 0, false);
    return true;
}

void CHudUnitMarkers::AddRecord(CUnit* unit, const CUnit* player) {
    const CSquad* ours = player ? player->GetSquad() : nullptr;
    // Without a player every unit gets the enemy pictures, though Update then shows none.
    const bool sameCountry = player && CountryOf(unit) == CountryOf(player);
    const SpriteRect& marker = sameCountry ? kFriendMarker : kEnemyMarker;
    const SpriteRect* label = sameCountry ? &kFriendLabel : &kEnemyLabel;
    const CSquadMember* member = unit->GetMember();
    if (sameCountry && ours && unit->GetSquad() == ours && member && member->GetSlot() >= 0 && member->GetSlot() < 4)
        label = &kMemberLabels[member->GetSlot()];
    Record record;
    record.marker = m_batch.Add(marker, 0, 0, false);
    record.label = m_batch.Add(*label, 0, 0, false);
    record.unit = unit;
    m_records.push_back(record);
}

void CHudUnitMarkers::Release() {
    m_batch.Release();
    m_records.clear();
    m_targetMarker = -1;
}

bool CHudUnitMarkers::Update() {
    if (!m_batch.Get()) return true;
    const CUnit* player = PlayerUnit();
    for (const Record& record : m_records) {
        CVector3 screen;
        // Project comes last because it fills screen, which is read only when the whole test
        // holds; the player is checked before SquadKnows is called on it. The first test covers a
        // player unit that was recorded as another unit at Init.
        const bool shown = record.unit != player && record.unit->IsAlive() && player &&
                           player->SquadKnows(record.unit) && Project(record.unit->GetCenter(), screen);
        if (shown) {
            // The marker rectangle spans 49 by 49, so 24 centres it; the label sits 12 pixels
            // higher. A centre at (400.6, 300.2) puts the marker at (376, 276) and the label at
            // (376, 264).
            m_batch.Move(record.marker, int32_t(screen.x - 24.0f), int32_t(screen.y - 24.0f));
            m_batch.Move(record.label, int32_t(screen.x - 24.0f), int32_t(screen.y - 36.0f));
        }
        m_batch.Show(record.marker, shown);
        m_batch.Show(record.label, shown);
    }
    CVector3 screen;
    const CUnit* target = player ? player->GetTarget() : nullptr;
    const bool targetShown = target && Project(target->GetCenter(), screen);
    // 19 is half of the 39 pixel target rectangle, rounded down.
    if (targetShown) m_batch.Move(m_targetMarker, int32_t(screen.x - 19.0f), int32_t(screen.y - 19.0f));
    m_batch.Show(m_targetMarker, targetShown);
    return true;
}

bool CHudUnitMarkers::Draw() {
    m_batch.Draw();
    return true;
}
