#pragma once
// The missile launcher's sight: a dotted green circle round the aim point, and a lock marker
// that travels from the aim point to the player's target once the target is in reach, then
// locks onto it (green square while seeking, red diamond once locked), with a looping seeking
// tone and a lock tone. Drawn as untextured pre-transformed points and lines.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Vector3.h"
#include "engine/render/ScreenVertex.h"
#include "game/interface/HudElement.h"

class CSoundEffect;
class CUnit;
class CWeapon;

class CHudSight : public CHudElement {
public:
    static constexpr float kBaseRadius = 170.0f;
    static constexpr float kReachSq = 28900.0f;  // 170 pixels, whatever the scale
    static constexpr float kMarkerHalf = 15.0f;
    static constexpr float kMarkerSpeed = 2.0f;
    static constexpr uint32_t kGreen = 0xFF00FF00, kRed = 0xFFFF0000;

    CHudSight(HudSystem* hud, CWeapon* weapon);
    ~CHudSight() override;

    bool Init(int32_t layout) override;
    void Release() override;
    bool Update() override;
    bool Draw() override;
    // Stops the seeking tone.
    bool Deactivate() override;

    // The points of the midpoint circle of a radius, in the order they are drawn, about (0, 0).
    static std::vector<ScreenVertex> MidpointCircle(int32_t radius);

    float GetScale() const { return m_scale; }
    int32_t GetRadius() const { return m_radius; }
    bool IsMarkerShown() const { return m_markerShown; }
    bool IsCircleShown() const { return m_circleShown; }
    bool IsLocked() const { return m_locked; }
    bool IsSeekingTonePlaying() const { return m_seekPlaying; }
    float GetMarkerX() const { return m_markerX; }
    float GetMarkerY() const { return m_markerY; }
    std::span<const ScreenVertex> GetMarkerVertices() const { return m_marker; }
    std::span<const ScreenVertex> GetCircleVertices() const { return m_circle; }

private:
    // The target's centre on the screen when the target is in reach of the aim point.
    bool TargetInReach(const CUnit* player, const CVector3& aim, CVector3& target) const;
    void BuildMarker(int32_t cx, int32_t cy);
    void BuildCircle(int32_t cx, int32_t cy);
    void StopSeekingTone();
    void StartSeekingTone();

    CWeapon* m_weapon;
    CSoundEffect* m_seekTone = nullptr;
    CSoundEffect* m_lockTone = nullptr;
    float m_scale = 1.25f;
    bool m_markerShown = false;
    bool m_circleShown = false;
    bool m_locked = false;
    float m_markerX = 400.0f, m_markerY = 300.0f;
    CVector3 m_aim;
    int32_t m_radius = 0;
    std::vector<ScreenVertex> m_marker;
    std::vector<ScreenVertex> m_circleShape;  // about (0, 0), made once
    std::vector<ScreenVertex> m_circle;
    bool m_seekPlaying = false;
    int32_t m_seekChannel = -1;
};
