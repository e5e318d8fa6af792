#pragma once
// The console's waypoint marker: a world point shown on screen, on or off. It keeps the
// point and the flag the player controller gives it; its picture over the battle view is
// still to come.
#include <cstdint>

#include "engine/core/Vector3.h"
#include "game/interface/ConsolePanel.h"

class ConsoleSystem;

class CWaypointMarker : public CConsolePanel {
public:
    explicit CWaypointMarker(ConsoleSystem* console = nullptr) : m_console(console) {}

    bool Init(int32_t) override { return Reset(); }
    void Release() override {}
    bool Reset() override { return true; }
    bool Update() override { return true; }
    bool Draw() override { return true; }

    void SetPoint(const CVector3& point) { m_point = point; }
    void SetVisible(int32_t visible) { m_visible = visible != 0; }
    const CVector3& GetPoint() const { return m_point; }
    bool IsVisible() const { return m_visible; }

private:
    [[maybe_unused]] ConsoleSystem* m_console;
    CVector3 m_point;
    bool m_visible = false;
};
