#pragma once
// The console's waypoint marker: a small marker over the 3-D view on the screen point of the
// world point the player controller sets (the next point of the player's route), while the
// controller keeps it visible and the point lies in front of the camera. The console skips
// it in map mode, so it keeps its last state until the battle view returns.
#include <cstdint>

#include "engine/core/Vector3.h"
#include "game/interface/ConsoleBatch.h"
#include "game/interface/ConsolePanel.h"

class ConsoleSystem;

class CWaypointMarker : public CConsolePanel {
public:
    explicit CWaypointMarker(ConsoleSystem* console = nullptr) : CConsolePanel(console) {}
    ~CWaypointMarker() override { Release(); }

    bool Init(int32_t layout) override;
    void Release() override;
    bool Reset() override { return true; }
    bool Update() override;
    bool Draw() override;

    void SetPoint(const CVector3& point) { m_point = point; }
    void SetVisible(int32_t visible) { m_visible = visible != 0; }
    const CVector3& GetPoint() const { return m_point; }
    bool IsVisible() const { return m_visible; }

    const ConsoleBatch& GetBatch() const { return m_batch; }
    int32_t GetSprite() const { return m_sprite; }

private:
    CVector3 m_point;
    bool m_visible = false;
    ConsoleBatch m_batch;
    int32_t m_sprite = -1;
};
