#pragma once
// The cockpit console: the instrument panels drawn over the battle view (and, but for the
// waypoint marker, over the map mode). Owned by the battle scene; owns the image pack
// "Data\Console.dat" and its panels, which it updates and draws in slot order, the later
// panel on top.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/interface/ConsolePanel.h"
// The panels other subsystems reach through the console.
#include "game/interface/MemberStatusPanel.h"
#include "game/interface/MessageLog.h"
#include "game/interface/MissionClock.h"
#include "game/interface/ObjectivePanel.h"
#include "game/interface/RadarPanel.h"
#include "game/interface/WaypointMarker.h"

class CBattleWorld;
class CDigitReadout;
class CPackFile;
class CTargetPanel;
class CWeaponListPanel;
class CWarningLamps;
class CY3DVisualContext;

class ConsoleSystem {
public:
    enum Slot : int32_t {
        kClockSlot = 0,
        kCompassSlot = 1,
        kReadoutSlot = 2,
        kTargetSlot = 3,
        kRadarSlot = 4,
        kMemberSlot = 5,
        kWeaponListSlot = 6,
        kLogSlot = 7,
        kObjectiveSlot = 8,
        kWaypointSlot = 9,
        kLampSlot = 10,
        kSlots = 11,
    };
    static constexpr int32_t kLayout = 1;

    // The panels exist from here on (without images until Init), so the world, the player
    // controller and the mission script may reach them at any time.
    ConsoleSystem(CBattleWorld* world, const char* baseDirectory);
    ~ConsoleSystem();
    ConsoleSystem(const ConsoleSystem&) = delete;
    ConsoleSystem& operator=(const ConsoleSystem&) = delete;

    // Opens the pack and gives every panel its images (layout 1). A missing pack or image
    // leaves the panels it feeds undrawn. Always true.
    bool Init();
    // Every panel in slot order; the waypoint marker is skipped in map mode.
    bool Update(bool mapMode);
    bool Draw(bool mapMode);
    // The screen rectangles the panels' next Draw(false) paints fully opaque.
    std::vector<ScreenRect> OpaqueRects() const;

    CBattleWorld* GetWorld() const { return m_world; }
    CY3DVisualContext* GetVisualContext() const { return m_visual; }
    // Null before Init or when the pack could not be opened.
    CPackFile* GetImagePack() const { return m_pack.get(); }

    CConsolePanel* GetPanel(int32_t slot) const;
    CMissionClock* GetMissionClock() const;
    CDigitReadout* GetDigitReadout() const;
    CTargetPanel* GetTargetPanel() const;
    CRadarPanel* GetRadarPanel() const;
    CMemberStatusPanel* GetMemberStatusPanel() const;
    CWeaponListPanel* GetWeaponListPanel() const;
    CMessageLog* GetMessageLog() const;
    CObjectivePanel* GetObjectivePanel() const;
    CWaypointMarker* GetWaypointMarker() const;
    CWarningLamps* GetWarningLamps() const;

private:
    template <class Panel>
    Panel* PanelAt(int32_t slot) const {
        return static_cast<Panel*>(m_panels[size_t(slot)].get());
    }

    CBattleWorld* m_world;
    CY3DVisualContext* m_visual;
    std::string m_baseDirectory;
    std::unique_ptr<CPackFile> m_pack;
    std::array<std::unique_ptr<CConsolePanel>, kSlots> m_panels;
};
