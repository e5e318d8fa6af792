/*
 * Chooses a HUD element for each weapon slot of the player's unit and passes each frame's calls to
 * the selected one. Init must run first, as it opens the pack and makes the elements; Update then
 * follows the unit's selected weapon into m_currentSlot, which Draw relies on. An element whose
 * Init fails is destroyed at once, so a stored element is one whose Init succeeded.
 */
#include "game/interface/HudSystem.h"

#include "engine/core/DebugLog.h"
#include "engine/core/PackFile.h"
#include "engine/render/Y3DVisualContext.h"
#include "platform/gfx/D3D9Constants.h"
#include "game/battle/BattleWorld.h"
#include "game/interface/HudReticle.h"
#include "game/interface/HudSight.h"
#include "game/interface/HudUnitMarkers.h"
#include "game/interface/HudZoom.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"

namespace {

// Weapon types with an element of their own; the others below 11 get the reticle, the hand
// sensor (3) and every type from 11 on (sensors, equipment) get none.
constexpr int32_t kSniperRifle = 4;
constexpr int32_t kHandSensor = 3;
constexpr int32_t kMissileLauncher = 7;
constexpr int32_t kLastAimedType = 10;

}  // namespace

HudSystem::HudSystem(CBattleWorld* world, const char* baseDirectory)
    : m_baseDirectory(baseDirectory ? baseDirectory : ""),
      m_visual(world ? world->GetVisualContext() : nullptr),
      m_world(world) {
    DebugPrint("Initialize HudSystem\n");
}

HudSystem::~HudSystem() {
    DebugPrint("Release HudSystem\n");
    // Elements go before the pack they can reach through GetPack, and while this object, which
    // they point to, is still whole.
    m_markers.reset();
    for (auto& element : m_weapons) element.reset();
    m_pack.reset();
}

bool HudSystem::Init(int32_t) {
    m_pack = std::make_unique<CPackFile>();
    // An unopened pack does not stop Init: m_pack stays set, and each element's own Init decides
    // whether it can work.
    if (!m_pack->Open((m_baseDirectory + "\\Data\\Console.dat").c_str()))
        DebugPrint("HudSystem: Console.dat cannot be opened\n");
    auto markers = std::make_unique<CHudUnitMarkers>(this);
    if (markers->Init(kLayout)) m_markers = std::move(markers);
    // Without a player unit (a host with no local player) there are no weapon elements.
    const CUnit* player = GetPlayerUnit();
    for (int32_t slot = 0; player && slot < kWeaponSlots; ++slot) {
        std::unique_ptr<CHudElement> element = MakeWeaponElement(slot);
        if (element && element->Init(kLayout)) m_weapons[size_t(slot)] = std::move(element);
    }
    return true;
}

std::unique_ptr<CHudElement> HudSystem::MakeWeaponElement(int32_t slot) {
    // Calls through the player unit unchecked; Init's loop runs only when there is one.
    CWeapon* weapon = GetPlayerUnit()->GetWeapon(slot);
    if (!weapon) return nullptr;
    const int32_t type = weapon->GetType();
    if (type == kSniperRifle) return std::make_unique<CHudZoom>(this, weapon);
    if (type == kMissileLauncher) return std::make_unique<CHudSight>(this, weapon);
    // The types that pass on to the reticle are 0, 1, 2, 5, 6 and 8 to 10.
    if (type == kHandSensor || type < 0 || type > kLastAimedType) return nullptr;
    return std::make_unique<CHudReticle>(this, weapon);
}

CUnit* HudSystem::GetPlayerUnit() const { return m_world ? m_world->GetPlayerUnit() : nullptr; }

CHudElement* HudSystem::GetElement(int32_t slot) const {
    // Answers null for -1 and any other slot outside the array, so Update and Draw need no range
    // check.
    return slot >= 0 && slot < kWeaponSlots ? m_weapons[size_t(slot)].get() : nullptr;
}

bool HudSystem::Update() {
    if (m_markers) m_markers->Update();
    const CUnit* player = GetPlayerUnit();
    const int32_t selected = player ? player->GetSelectedWeapon() : -1;
    if (selected != m_currentSlot) {
        // The element being left is told once, before the new slot is stored; the new element
        // updates in the same frame.
        if (CHudElement* leaving = GetElement(m_currentSlot)) leaving->Deactivate();
        m_currentSlot = selected;
    }
    if (CHudElement* active = GetElement(m_currentSlot)) active->Update();
    return true;
}

bool HudSystem::Draw() {
    if (m_visual) m_visual->SetRenderState(gfx::D3DRS_ALPHATESTENABLE, 0);
    if (m_markers) m_markers->Draw();
    // The weapon's element lies over the markers.
    if (CHudElement* active = GetElement(m_currentSlot)) active->Draw();
    return true;
}

bool HudSystem::Reset() {
    if (m_markers) m_markers->Reset();
    for (auto& element : m_weapons)
        if (element) element->Reset();
    return true;
}
