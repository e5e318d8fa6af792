/*
 * Steers a lock marker across the screen from a launcher's aim point to the player's target. Init
 * builds the circle shape and takes the two tones; each Update projects the aim point, asks
 * TargetInReach about the target and rebuilds the marker and circle vertices, which Draw sends to
 * the device as they stand. An empty m_marker means that Init has not run or Release has, and
 * Update then does nothing.
 */
#include "game/interface/HudSight.h"

#include <cmath>

#include "engine/core/MathTable.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleWorld.h"
#include "game/interface/HudSystem.h"
#include "game/shell/SoundEffect.h"
#include "game/shell/SoundEffectMgr.h"
#include "game/units/Unit.h"
#include "game/weapons/Weapon.h"
#include "platform/gfx/D3D9Constants.h"
#include "platform/gfx/Device.h"

namespace {

constexpr float kSightScales[] = {1.0f, 1.25f, 1.6f, 2.0f};
constexpr SoundKey kSeekKey{4, 6, -1};
constexpr SoundKey kLockKey{4, 7, 0};

ScreenVertex SightPoint(float x, float y, uint32_t colour) { return ScreenVertex{x, y, 0.99999f, 0.01f, colour}; }

}  // namespace

CHudSight::CHudSight(HudSystem* hud, CWeapon* weapon) : CHudElement(hud), m_weapon(weapon) {}

CHudSight::~CHudSight() { CHudSight::Release(); }

// Walks one eighth of the circle from (0, radius) to the diagonal and mirrors each step into eight
// points. For radius 2, d starts at -1: the steps (0, 2) and (1, 2) give 16 points, then x = 2
// exceeds y = 1 and the loop ends. Points on the axes come out twice.
std::vector<ScreenVertex> CHudSight::MidpointCircle(int32_t radius) {
    std::vector<ScreenVertex> points;
    int32_t x = 0, y = radius, d = 3 - 2 * radius;
    while (x <= y) {
        for (const auto& [px, py] : {std::pair{x, y}, {x, -y}, {-x, y}, {-x, -y}, {y, x}, {y, -x}, {-y, x}, {-y, -x}})
            points.push_back(SightPoint(float(px), float(py), kGreen));
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            d += 4 * (x - y) + 10;
            --y;
        }
        ++x;
    }
    return points;
}

bool CHudSight::Init(int32_t layout) {
    // Layouts without a scale of their own take layout 1's.
    m_scale = layout >= 0 && layout < int32_t(std::size(kSightScales)) ? kSightScales[layout] : kSightScales[1];
    m_marker.assign(8, SightPoint(0, 0, kGreen));
    // Truncated: layout 1 gives 170 * 1.25 = 212.5, so a radius of 212 pixels.
    m_radius = int32_t(kBaseRadius * m_scale);
    m_circleShape = MidpointCircle(m_radius);
    m_circle = m_circleShape;
    if (SoundEffectMgr* sounds = m_world ? m_world->GetSoundEffectMgr() : nullptr) {
        m_seekTone = sounds->CreateSoundEffect(kSeekKey);
        m_lockTone = sounds->CreateSoundEffect(kLockKey);
    }
    return m_visual != nullptr;
}

void CHudSight::Release() {
    // Stopped first, while m_seekTone still points to the sound; the loop then nulls both
    // pointers, so a second call finds nothing to release.
    StopSeekingTone();
    for (CSoundEffect** tone : {&m_seekTone, &m_lockTone}) {
        if (*tone) (*tone)->Release();
        *tone = nullptr;
    }
    m_marker.clear();
    m_circle.clear();
    m_circleShape.clear();
}

bool CHudSight::TargetInReach(const CUnit* player, const CVector3& aim, CVector3& target) const {
    const CUnit* unit = player ? player->GetTarget() : nullptr;
    if (!unit) return false;
    // A target the player has no contact entry for counts as out of range; the weapon's data sets
    // the limit.
    const UnitContact* entry = player->ContactOf(unit);
    const bool inRange = entry && entry->Distance <= m_weapon->GetData().Range;
    if (!inRange || !Project(unit->GetCenter(), target)) return false;
    const float dx = target.x - aim.x, dy = target.y - aim.y;
    return dx * dx + dy * dy <= kReachSq;
}

bool CHudSight::Update() {
    if (m_marker.empty()) return true;
    if (!Project(*m_weapon->GetAimPoint(), m_aim)) {
        // Behind the camera: nothing drawn, the lock and the tone kept.
        m_markerShown = m_circleShown = false;
        return true;
    }
    CVector3 target;
    if (!TargetInReach(PlayerUnit(), m_aim, target)) {
        // The marker waits on the aim point, so the next target in reach is approached from there.
        m_markerX = m_aim.x, m_markerY = m_aim.y;
        m_markerShown = m_locked = false;
        StopSeekingTone();
    } else if (m_locked) {
        // Shown again after a frame whose aim point did not project.
        BuildMarker(int32_t(target.x), int32_t(target.y));
        m_markerShown = true;
    } else {
        const float dx = target.x - m_markerX, dy = target.y - m_markerY;
        const float dist = FastSqrt(dx * dx + dy * dy);
        // A distance under one step snaps to the target, so the other branch never divides by 0.
        // From 5 pixels off a still target, two steps leave 1 and the third Update locks.
        if (dist < kMarkerSpeed) {
            // Arrived: this frame still shows the square on the target, the diamond from the next.
            m_markerX = target.x, m_markerY = target.y;
            // BuildMarker reads m_locked, so it has to run before the flag is set to give the
            // square.
            BuildMarker(int32_t(m_markerX), int32_t(m_markerY));
            m_locked = true;
            StopSeekingTone();
            if (m_lockTone) m_lockTone->Play(-1);
        } else {
            m_markerX += kMarkerSpeed * dx / dist;
            m_markerY += kMarkerSpeed * dy / dist;
            BuildMarker(int32_t(m_markerX), int32_t(m_markerY));
            StartSeekingTone();
        }
        m_markerShown = true;
    }
    BuildCircle(int32_t(m_aim.x), int32_t(m_aim.y));
    m_circleShown = true;
    return true;
}

void CHudSight::BuildMarker(int32_t cx, int32_t cy) {
    // At layout 1 h is 15 * 1.25 = 18.75, so round (400, 300) the square runs from 381.25 to
    // 418.75 across, and the diamond's tips touch the middles of the square's sides.
    const float x = float(cx), y = float(cy), h = kMarkerHalf * m_scale;
    // Four segments: a square while seeking, a diamond once locked.
    const float square[8][2] = {{x - h, y - h}, {x + h, y - h}, {x + h, y - h}, {x + h, y + h},
                                {x + h, y + h}, {x - h, y + h}, {x - h, y + h}, {x - h, y - h}};
    const float diamond[8][2] = {{x, y - h}, {x + h, y}, {x + h, y}, {x, y + h},
                                 {x, y + h}, {x - h, y}, {x - h, y}, {x, y - h}};
    const auto& shape = m_locked ? diamond : square;
    for (size_t i = 0; i < 8; ++i) m_marker[i] = SightPoint(shape[i][0], shape[i][1], m_locked ? kRed : kGreen);
}

void CHudSight::BuildCircle(int32_t cx, int32_t cy) {
    // Adds the centre to the untouched shape each time, so moves do not pile up in m_circle.
    for (size_t i = 0; i < m_circle.size(); ++i) {
        m_circle[i].x = m_circleShape[i].x + float(cx);
        m_circle[i].y = m_circleShape[i].y + float(cy);
    }
}

void CHudSight::StartSeekingTone() {
    // Update calls this in every seeking frame; the flag keeps the tone from starting again and
    // losing the channel that Stop needs.
    if (!m_seekTone || m_seekPlaying) return;
    m_seekChannel = m_seekTone->Play(-1);
    m_seekPlaying = true;
}

void CHudSight::StopSeekingTone() {
    if (!m_seekTone || !m_seekPlaying) return;
    m_seekTone->Stop(m_seekChannel);
    m_seekPlaying = false;
}

bool CHudSight::Deactivate() {
    StopSeekingTone();
    return true;
}

bool CHudSight::Draw() {
    gfx::Device* device = m_visual ? m_visual->GetDevice() : nullptr;
    if (!device || (!m_markerShown && !m_circleShown)) return true;
    // The vertices bring their own colour and screen position, so textures, lighting, depth test
    // and vertex shader left from other drawing are switched off first.
    for (uint32_t stage = 0; stage < CY3DVisualContext::kStages; ++stage) m_visual->SetTexture(stage, nullptr);
    m_visual->SetRenderState(gfx::D3DRS_LIGHTING, 0);
    m_visual->SetRenderState(gfx::D3DRS_ZENABLE, 0);
    m_visual->SetVertexShader(nullptr);
    m_visual->SetFVF(kScreenFvf);
    if (m_markerShown) device->DrawPrimitiveUP(gfx::D3DPT_LINELIST, 4, m_marker.data(), sizeof(ScreenVertex));
    if (m_circleShown)
        device->DrawPrimitiveUP(gfx::D3DPT_POINTLIST, uint32_t(m_circle.size()), m_circle.data(), sizeof(ScreenVertex));
    return true;
}
