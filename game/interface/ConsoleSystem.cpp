/*
 * Builds the console's panels, feeds them from one image pack and runs them as a group. The
 * constructor fills each slot, Init opens the pack and then initialises the panels, and Update and
 * Draw walk the slots in order each time they are called. Panels reach the world, the render
 * context and the pack through the console pointer they are given. The typed getters return the
 * same panel objects by slot.
 */
#include "game/interface/ConsoleSystem.h"

#include "engine/core/DebugLog.h"
#include "engine/core/PackFile.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleWorld.h"
#include "game/interface/CompassTape.h"
#include "game/interface/DigitReadout.h"
#include "game/interface/MessageLog.h"
#include "game/interface/MissionClock.h"
#include "game/interface/ObjectivePanel.h"
#include "game/interface/RadarPanel.h"
#include "game/interface/TargetPanel.h"
#include "game/interface/WarningLamps.h"
#include "game/interface/WeaponListPanel.h"
#include "game/interface/WaypointMarker.h"
#include "platform/gfx/D3D9Types.h"

using namespace gfx;

ConsoleSystem::ConsoleSystem(CBattleWorld* world, const char* baseDirectory)
    : m_world(world),
      m_visual(world ? world->GetVisualContext() : nullptr),
      m_baseDirectory(baseDirectory ? baseDirectory : "") {
    DebugPrint("Initialize ConsoleSystem");
    // Each panel stores the console's raw pointer, so the console must outlive its panels. The
    // class made for a slot must match the one its getter casts to.
    m_panels[kClockSlot] = std::make_unique<CMissionClock>(this);
    m_panels[kCompassSlot] = std::make_unique<CCompassTape>(this);
    m_panels[kReadoutSlot] = std::make_unique<CDigitReadout>(this);
    m_panels[kTargetSlot] = std::make_unique<CTargetPanel>(this);
    m_panels[kRadarSlot] = std::make_unique<CRadarPanel>(this);
    m_panels[kMemberSlot] = std::make_unique<CMemberStatusPanel>(this);
    m_panels[kWeaponListSlot] = std::make_unique<CWeaponListPanel>(this);
    m_panels[kLogSlot] = std::make_unique<CMessageLog>(this);
    m_panels[kObjectiveSlot] = std::make_unique<CObjectivePanel>(this);
    m_panels[kWaypointSlot] = std::make_unique<CWaypointMarker>(this);
    m_panels[kLampSlot] = std::make_unique<CWarningLamps>(this);
}

ConsoleSystem::~ConsoleSystem() {
    DebugPrint("Release ConsoleSystem");
    // The panels go before the pack and while the console's other members still exist, since their
    // destructors run Release.
    for (auto& panel : m_panels) panel.reset();
    m_pack.reset();
}

bool ConsoleSystem::Init() {
    m_pack = std::make_unique<CPackFile>();
    const std::string path = m_baseDirectory + "\\Data\\Console.dat";
    if (!m_pack->Open(path.c_str())) {
        DebugPrint("ConsoleSystem: %s cannot be opened", path.c_str());
        // Dropping the unopened pack makes GetImagePack return null, which ConsoleBatch::Create
        // turns into a panel without sprites.
        m_pack.reset();
    }
    for (auto& panel : m_panels) {
        // Runs even without a pack, because panels also take their layout offset here. With layout
        // 1 the compass window moves from x 232 to 312. The result is ignored, so one failing
        // panel does not stop the rest.
        if (panel) panel->Init(kLayout);
    }
    return true;
}

bool ConsoleSystem::Update(bool mapMode) {
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        // In map mode the waypoint marker is not refreshed and keeps the state of its last Update.
        if (m_panels[size_t(slot)] && !(mapMode && slot == kWaypointSlot)) m_panels[size_t(slot)]->Update();
    }
    return true;
}

bool ConsoleSystem::Draw(bool mapMode) {
    if (m_visual && m_visual->GetDevice()) {
        // These states hold for all panels, so a panel that changes one affects the panels in
        // later slots.
        m_visual->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        m_visual->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        // Flat on the screen: no depth test and no fog from the battle view.
        m_visual->SetRenderState(D3DRS_ZENABLE, 0);
        m_visual->SetRenderState(D3DRS_FOGENABLE, 0);
    }
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (m_panels[size_t(slot)] && !(mapMode && slot == kWaypointSlot)) m_panels[size_t(slot)]->Draw();
    }
    if (m_visual && m_visual->GetDevice()) {
        // Depth test and fog are set to 1 whatever they were before; blending stays on and alpha
        // test off for whatever draws next.
        m_visual->SetRenderState(D3DRS_ZENABLE, 1);
        m_visual->SetRenderState(D3DRS_FOGENABLE, 1);
    }
    return true;
}

std::vector<ScreenRect> ConsoleSystem::OpaqueRects() const {
    std::vector<ScreenRect> rects;
    for (const auto& panel : m_panels) {
        // Goes through all slots, the waypoint marker too, so the result does not fit a Draw in
        // map mode.
        if (panel) panel->AddOpaqueRects(rects);
    }
    return rects;
}

CConsolePanel* ConsoleSystem::GetPanel(int32_t slot) const {
    // An index outside 0-10 gives null instead of reading past the array.
    return slot >= 0 && slot < kSlots ? m_panels[size_t(slot)].get() : nullptr;
}

// PanelAt casts without a type check, so these getters rely on the slot assignments in the
// constructor.
CMissionClock* ConsoleSystem::GetMissionClock() const { return PanelAt<CMissionClock>(kClockSlot); }
CDigitReadout* ConsoleSystem::GetDigitReadout() const { return PanelAt<CDigitReadout>(kReadoutSlot); }
CTargetPanel* ConsoleSystem::GetTargetPanel() const { return PanelAt<CTargetPanel>(kTargetSlot); }
CRadarPanel* ConsoleSystem::GetRadarPanel() const { return PanelAt<CRadarPanel>(kRadarSlot); }
CMemberStatusPanel* ConsoleSystem::GetMemberStatusPanel() const { return PanelAt<CMemberStatusPanel>(kMemberSlot); }
CWeaponListPanel* ConsoleSystem::GetWeaponListPanel() const { return PanelAt<CWeaponListPanel>(kWeaponListSlot); }
CMessageLog* ConsoleSystem::GetMessageLog() const { return PanelAt<CMessageLog>(kLogSlot); }
CObjectivePanel* ConsoleSystem::GetObjectivePanel() const { return PanelAt<CObjectivePanel>(kObjectiveSlot); }
CWaypointMarker* ConsoleSystem::GetWaypointMarker() const { return PanelAt<CWaypointMarker>(kWaypointSlot); }
CWarningLamps* ConsoleSystem::GetWarningLamps() const { return PanelAt<CWarningLamps>(kLampSlot); }
