/*
 * Draws a round-the-player view: a piece of the overview map turned with the unit's yaw, and over
 * it dots for contacts and incoming missiles. SetRangeMode fixes m_range, the scale that
 * ScopePoint uses for the dots and TurnMapWindow for the map. Update places everything and sets
 * m_quadShown, on which Draw and AddOpaqueRects rely, so it has to run before them. Without a
 * player unit or a range, the dots and the map are left out and only the frame and the lamps
 * remain.
 */
#include "game/interface/RadarPanel.h"

#include <algorithm>
#include <cstring>

#include "engine/core/MathTable.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BattleWorld.h"
#include "game/interface/ConsoleLayout.h"
#include "game/interface/ConsoleSystem.h"
#include "game/interface/ScreenPixel.h"
#include "game/shell/SoundEffect.h"
#include "game/shell/SoundEffectMgr.h"
#include "game/units/Unit.h"
#include "platform/gfx/D3D9Types.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/VertexBuffer.h"

using namespace gfx;

namespace {

constexpr int32_t kScopeLeft = 500, kScopeTop = 8, kScopeSize = 128;  // design position of the scope
constexpr SpriteRect kScopeRect = {0, 0, kScopeSize, kScopeSize};
constexpr SpriteRect kRadarOff = {230, 160, 253, 177};
constexpr SpriteRect kRadarOn = {230, 178, 253, 195};
constexpr SpriteRect kRangeLamps[3] = {{232, 203, 241, 210}, {241, 196, 250, 203}, {232, 196, 241, 203}};
// Indexed by range mode like kRangeLamps: mode 0 shows the full range, 1 half of it and 2 a
// quarter.
constexpr float kRangeFactors[3] = {1.0f, 0.5f, 0.25f};
constexpr SpriteRect kTargetMarkRect = {185, 124, 190, 129};
constexpr SpriteRect kEnemyDot = {175, 127, 177, 129};
constexpr SpriteRect kFriendDot = {183, 127, 185, 129};
constexpr SpriteRect kMissileDotRect = {177, 127, 178, 128};
constexpr float kOverviewSize = 2048.0f;  // world units the overview image spans
constexpr uint32_t kQuadBytes = 4 * sizeof(SpriteVertex);
// Two triangles share the diagonal from corner 1 to corner 3. The corners run clockwise from the
// top left, and both triangles keep that winding.
constexpr uint16_t kQuadIndices[6] = {0, 1, 3, 1, 2, 3};
constexpr uint32_t kIndexBufferBytes = 24;  // room for twice the quad's indices

}  // namespace

bool CRadarPanel::Init(int32_t layout) {
    const LayoutOffset o = PickLayout(kTopRightLayouts, layout);
    m_ox = o.x, m_oy = o.y;
    // Cleared first, so that no old sprite numbers remain if the batch below can't be created.
    m_contactDots.fill(-1);
    m_missileDots.fill(-1);
    CBattleWorld* world = World();
    if (m_frame.Create(m_console, 1, "Keiki03.tga"))
        m_scopeFrame = m_frame.Add(kScopeRect, kScopeLeft + m_ox, kScopeTop + m_oy, true);
    // The three extra sprites are the radar lamp, the range lamp and the target mark.
    if (m_marks.Create(m_console, 3 + kMaxUnits + kMissileDots, "Keiki02.tga")) {
        m_radarLamp = m_marks.Add(m_lampOn ? kRadarOn : kRadarOff, 602 + m_ox, 116 + m_oy, true);
        m_rangeLamp = m_marks.Add(kRangeLamps[2], 614 + m_ox, 118 + m_oy, true);
        m_targetMark = m_marks.Add(kTargetMarkRect, 504 + m_ox, 8 + m_oy, true);
        for (int32_t& dot : m_contactDots) dot = m_marks.Add(kEnemyDot, 504 + m_ox, 8 + m_oy, false);
        for (int32_t& dot : m_missileDots) dot = m_marks.Add(kMissileDotRect, 504 + m_ox, 8 + m_oy, false);
    }
    CBattleMap* map = world ? world->GetMap() : nullptr;
    // Without an overview texture the map isn't drawn, but the dots still work.
    m_mapTexture = map && map->GetOverviewSprite() ? map->GetOverviewSprite()->GetTexture() : nullptr;
    CY3DVisualContext* context = m_console ? m_console->GetVisualContext() : nullptr;
    // Direct3D 9 has its pixel centres at whole coordinates, so moving the quad back by half a
    // pixel lines texels up with pixels. That is the value used when there is no texture manager
    // to ask.
    const float p = context && context->GetTextureMgr() ? context->GetTextureMgr()->GetPixelBias() : -0.5f;
    const float b = context && context->GetTextureMgr() ? context->GetTextureMgr()->GetUVBias() : 0.0f;
    const float x0 = float(kScopeLeft + m_ox) + p, y0 = float(kScopeTop + m_oy) + p, s = float(kScopeSize);
    const float xs[4] = {x0, x0 + s, x0 + s, x0}, ys[4] = {y0, y0, y0 + s, y0 + s};
    const float us[4] = {b, 1 - b, 1 - b, b}, vs[4] = {b, b, 1 - b, 1 - b};
    for (int i = 0; i < 4; ++i) m_quad[size_t(i)] = {xs[i], ys[i], 1.52587890625e-05f, 1.0f, 0xFFFFFFFF, us[i], vs[i]};
    // Needs m_quad filled in, because it copies the vertices into the new buffer.
    CreateMapBuffers();
    // Runs before the range sound is created, so on a released panel the choice of the first range
    // is silent. It must come after the marks, whose range lamp it sets.
    Reset();
    SoundEffectMgr* sounds = world ? world->GetSoundEffectMgr() : nullptr;
    m_rangeSound = sounds ? sounds->CreateSoundEffect({4, 9, 0}) : nullptr;
    m_rangeChannel = -1;
    return true;
}

void CRadarPanel::Release() {
    m_frame.Release();
    m_marks.Release();
    m_scopeFrame = m_rangeLamp = m_radarLamp = m_targetMark = -1;
    m_contactDots.fill(-1);
    m_missileDots.fill(-1);
    // Only forgotten, not released: the texture was taken from the map's sprite without a
    // reference being added here.
    m_mapTexture = nullptr;
    ReleaseMapBuffers();
    if (m_rangeSound) m_rangeSound->Release();
    m_rangeSound = nullptr;
}

// The map window is one indexed quad in write-only buffers: the vertices are written again
// every update with a discarding lock.
void CRadarPanel::CreateMapBuffers() {
    // Releases what an earlier call made, so calling this twice leaks nothing. Buffers in the
    // default pool must be released before a device reset and created again after it.
    ReleaseMapBuffers();
    CY3DVisualContext* context = m_console ? m_console->GetVisualContext() : nullptr;
    Device* device = context ? context->GetDevice() : nullptr;
    if (!device) return;
    constexpr uint32_t usage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    if (FAILED(device->CreateVertexBuffer(kQuadBytes, usage, CSprite::kFVF, D3DPOOL_DEFAULT, &m_vertexBuffer)))
        m_vertexBuffer = nullptr;
    if (FAILED(device->CreateIndexBuffer(kIndexBufferBytes, usage, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &m_indexBuffer)))
        m_indexBuffer = nullptr;
    FillMapVertices();
    void* indices = nullptr;
    if (m_indexBuffer && SUCCEEDED(m_indexBuffer->Lock(0, sizeof kQuadIndices, &indices, D3DLOCK_DISCARD))) {
        // The indices are written just this once; only the vertices change later.
        std::memcpy(indices, kQuadIndices, sizeof kQuadIndices);
        m_indexBuffer->Unlock();
    }
}

void CRadarPanel::ReleaseMapBuffers() {
    if (m_vertexBuffer) m_vertexBuffer->Release();
    if (m_indexBuffer) m_indexBuffer->Release();
    m_vertexBuffer = nullptr;
    m_indexBuffer = nullptr;
}

void CRadarPanel::FillMapVertices() {
    void* vertices = nullptr;
    // A discarding lock gives up the old contents, so all four vertices are copied even if only
    // their texture coordinates changed.
    if (!m_vertexBuffer || FAILED(m_vertexBuffer->Lock(0, kQuadBytes, &vertices, D3DLOCK_DISCARD))) return;
    std::memcpy(vertices, m_quad.data(), kQuadBytes);
    m_vertexBuffer->Unlock();
}

bool CRadarPanel::Reset() {
    SetRangeMode(0);
    return true;
}

void CRadarPanel::SetRadarLamp(bool on) {
    // Remembered apart from the sprite, so Init can add the lamp in the right state.
    m_lampOn = on;
    m_marks.SetRect(m_radarLamp, on ? kRadarOn : kRadarOff);
}

void CRadarPanel::SetRangeMode(int32_t mode) {
    if (mode < 0 || mode > 2) return;
    m_rangeMode = mode;
    m_marks.SetRect(m_rangeLamp, kRangeLamps[mode]);
    const CUnit* unit = PlayerUnit();
    // Takes the longer of radar and sensor range: with 800 and 600, mode 1 gives 400. Update
    // doesn't work this out again, so after a change of unit or of its ranges this method has to
    // be called once more. Without a unit the range is 0, which blanks the scope.
    m_range = unit ? kRangeFactors[mode] * std::max(unit->GetParam()->RadarRange, unit->GetParam()->SensorRange) : 0.0f;
    if (m_rangeSound) m_rangeChannel = m_rangeSound->Play(-1);
}

bool CRadarPanel::ScopePoint(float dx, float dz, float d, int32_t& px, int32_t& py) const {
    // Keeps the divisions below from a zero range; written this way, the test refuses a range that
    // is not a number as well.
    if (!(m_range > 0.0f)) return false;
    // Scales the distance so that m_range falls on kRadius. A contact straight ahead at 200 with a
    // range of 400 lies half of kRadius above the centre.
    const float x = dx * d / m_range * float(kRadius) + float(m_ox);
    const float y = dz * d / m_range * float(kRadius);
    // A unit whose position is not a number has no point on the scope.
    int32_t ix = 0, iy = 0;
    if (!ToPixel(x, ix) || !ToPixel(y, iy)) return false;
    px = ix + kCentreX;
    // Screen y grows downwards, so a point ahead of the unit is subtracted. Both results are
    // written only on success.
    py = m_oy + kCentreY - iy;
    return true;
}

void CRadarPanel::HideDots() {
    for (int32_t dot : m_contactDots) m_marks.Show(dot, false);
    for (int32_t dot : m_missileDots) m_marks.Show(dot, false);
    m_marks.Show(m_targetMark, false);
}

bool CRadarPanel::Update() {
    CUnit* unit = PlayerUnit();
    m_quadShown = unit && m_range > 0.0f;
    if (!m_quadShown) {
        HideDots();
        return true;
    }
    bool targetShown = false;
    const UnitContact* contacts = unit->GetContacts();
    for (int32_t i = 0; i < kMaxUnits; ++i) {
        const UnitContact& c = contacts[i];
        const int32_t dot = m_contactDots[size_t(i)];
        int32_t px = 0, py = 0;
        // A contact exactly at m_range is still shown. ScopePoint comes last, so it runs only for
        // contacts that passed the cheaper tests.
        if (!c.Unit || !c.KnownToSquad || c.Distance < 0.0f || c.Distance > m_range ||
            !ScopePoint(c.LocalDir.x, c.LocalDir.z, c.Distance, px, py)) {
            m_marks.Show(dot, false);
            continue;
        }
        if (!m_marks.IsShown(dot)) {
            // The picture for enemy or friend is chosen as the dot appears; a dot already visible
            // is only moved.
            m_marks.SetRect(dot, c.Unit->GetSide() != unit->GetSide() ? kEnemyDot : kFriendDot);
            m_marks.Show(dot, true);
        }
        // The dot is 2 pixels wide and the target mark below 5, so steps back of 1 and 2 centre
        // them on the point.
        m_marks.Move(dot, px - 1, py - 1);
        if (c.Unit == unit->GetTarget()) {
            m_marks.Move(m_targetMark, px - 2, py - 2);
            m_marks.Show(m_targetMark, true);
            targetShown = true;
        }
    }
    // The target may have left the range or the squad's knowledge, and the mark would otherwise
    // stay at its last place.
    if (!targetShown) m_marks.Show(m_targetMark, false);
    const IncomingMissile* missiles = unit->GetIncomingMissiles();
    for (int32_t j = 0; j < kMissileDots; ++j) {
        const IncomingMissile& m = missiles[j];
        int32_t px = 0, py = 0;
        const bool shown = m.Pool && m.InRange && ScopePoint(m.LocalDir.x, m.LocalDir.z, m.Distance, px, py);
        if (shown) m_marks.Move(m_missileDots[size_t(j)], px - 1, py - 1);
        m_marks.Show(m_missileDots[size_t(j)], shown);
    }
    TurnMapWindow(unit->GetPosition().x, unit->GetPosition().z, unit->GetYaw());
    return true;
}

void CRadarPanel::TurnMapWindow(float x, float z, int32_t yaw) {
    // The image's top edge is z 2048, so v runs against z. At x 512, z 512 and range 256 the
    // centre is u 0.25, v 0.75 and the half width 0.125.
    const float cu = x / kOverviewSize, cv = (kOverviewSize - z) / kOverviewSize, h = m_range / kOverviewSize;
    const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (size_t i = 0; i < 4; ++i) {
        float du = corners[i][0], dv = corners[i][1];
        // Only the texture corners turn while the quad stays put, so the map rotates inside a
        // fixed scope. The corners must stand in the same order as the vertices made in Init.
        RotateXY(&du, &dv, yaw);
        m_quad[i].u = cu + du;
        m_quad[i].v = cv + dv;
    }
    FillMapVertices();
}

// The map is drawn over the whole scope, blended by the alpha of its texture.
void CRadarPanel::AddOpaqueRects(std::vector<ScreenRect>& out) const {
    // Reported only when the map really covers the scope: a texture with alpha lets the scene
    // behind show through.
    if (!m_mapTexture || !m_quadShown || m_mapTexture->HasAlpha()) return;
    const int32_t left = kScopeLeft + m_ox, top = kScopeTop + m_oy;
    out.push_back({left, top, left + kScopeSize, top + kScopeSize});
}

bool CRadarPanel::Draw() {
    CY3DVisualContext* context = m_console ? m_console->GetVisualContext() : nullptr;
    Device* device = context ? context->GetDevice() : nullptr;
    if (device && m_mapTexture && m_quadShown && m_vertexBuffer && m_indexBuffer) {
        device->SetVertexShader(nullptr);
        device->SetFVF(CSprite::kFVF);
        context->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        // The colour is the texture's alone. The alpha is multiplied by the vertex colour, which
        // Init sets to full white, so the texture's own alpha decides.
        context->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        context->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        context->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        context->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        context->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        context->SetTexture(0, m_mapTexture);
        context->SetBlendMode(1);
        device->SetStreamSource(0, m_vertexBuffer, 0, sizeof(SpriteVertex));
        device->SetIndices(m_indexBuffer);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    }
    // The marks go over the map, and the scope's frame is drawn last, over both.
    m_marks.Draw();
    m_frame.Draw();
    return true;
}
