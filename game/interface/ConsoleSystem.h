#pragma once
// The cockpit console: owner of the panels the battle feeds.
#include <memory>
#include <string>

#include "game/interface/MessageLog.h"
#include "game/interface/MissionClock.h"
#include "game/interface/ObjectivePanel.h"
#include "game/interface/RadarPanel.h"
#include "game/interface/WaypointMarker.h"

class CBattleWorld;

class ConsoleSystem {
public:
    ConsoleSystem(CBattleWorld* world, const char* baseDirectory)
        : m_world(world), m_baseDirectory(baseDirectory ? baseDirectory : "") {}
    ConsoleSystem(const ConsoleSystem&) = delete;
    ConsoleSystem& operator=(const ConsoleSystem&) = delete;

    // The battle scene's calls: set-up after the world, then once a frame (mapMode: the map
    // mode is open).
    bool Init() { return true; }
    bool Update(bool) { return true; }
    bool Draw(bool) { return true; }

    CRadarPanel* GetRadarPanel() { return &m_radar; }
    CMessageLog* GetMessageLog() { return &m_log; }
    CMissionClock* GetMissionClock() { return &m_clock; }
    CObjectivePanel* GetObjectivePanel() { return &m_objectives; }
    CWaypointMarker* GetWaypointMarker() { return &m_waypoint; }

private:
    CBattleWorld* m_world;
    std::string m_baseDirectory;
    CRadarPanel m_radar;
    CMessageLog m_log;
    CMissionClock m_clock;
    CObjectivePanel m_objectives;
    CWaypointMarker m_waypoint;
};
