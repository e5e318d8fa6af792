#pragma once
// The console's radar (top right): a 128 x 128 window of the battle map's overview image
// centred on the player's unit and turned with its heading, a dot for every unit the squad
// knows within the range, a dot for every missile flying near, a mark on the current target
// and the scope frame over all of it; two lamps beside it show whether the radar is on and
// which of the three range modes is chosen. A range of 0 (a unit with neither radar nor
// sensor) and a player without a unit show an empty scope.
#include <array>
#include <cstdint>

#include "engine/render/SpriteEntry.h"
#include "game/interface/ConsoleBatch.h"
#include "game/interface/ConsolePanel.h"
#include "game/units/UnitContact.h"

class CSoundEffect;
class CTexture;
class ConsoleSystem;
namespace gfx {
class IndexBuffer;
class VertexBuffer;
}  // namespace gfx

class CRadarPanel : public CConsolePanel {
public:
    static constexpr int kMissileDots = 16;
    // The scope's centre and its radius in pixels, which stands for the range.
    static constexpr int32_t kCentreX = 564, kCentreY = 72, kRadius = 64;

    explicit CRadarPanel(ConsoleSystem* console = nullptr) : CConsolePanel(console) {}
    ~CRadarPanel() override { Release(); }

    bool Init(int32_t layout) override;
    void Release() override;
    // Range mode 0.
    bool Reset() override;
    bool Update() override;
    bool Draw() override;
    void AddOpaqueRects(std::vector<ScreenRect>& out) const override;

    void SetRadarLamp(bool on);
    bool GetRadarLamp() const { return m_lampOn; }
    // 0 full range, 1 half, 2 quarter; the range follows the player unit's radar or sensor
    // range, whichever is greater. Other modes are ignored.
    void SetRangeMode(int32_t mode);
    int32_t GetRangeMode() const { return m_rangeMode; }
    float GetRange() const { return m_range; }

    const ConsoleBatch& GetMarks() const { return m_marks; }
    int32_t GetContactDot(int32_t i) const { return m_contactDots[size_t(i)]; }
    int32_t GetMissileDot(int32_t j) const { return m_missileDots[size_t(j)]; }
    int32_t GetTargetMark() const { return m_targetMark; }
    int32_t GetRadarLampSprite() const { return m_radarLamp; }
    int32_t GetRangeLampSprite() const { return m_rangeLamp; }
    const std::array<SpriteVertex, 4>& GetMapQuad() const { return m_quad; }
    // The map window's buffers (null without a device): the quad, refilled every update, and
    // its two triangles' indices.
    const gfx::VertexBuffer* GetMapVertices() const { return m_vertexBuffer; }
    const gfx::IndexBuffer* GetMapIndices() const { return m_indexBuffer; }

private:
    // The scope point of something at distance d in direction (dx, dz) of the unit's own
    // axes; false when the range is 0 or no pixel holds the point (not a number).
    bool ScopePoint(float dx, float dz, float d, int32_t& px, int32_t& py) const;
    void HideDots();
    void TurnMapWindow(float x, float z, int32_t yaw);
    void CreateMapBuffers();
    void ReleaseMapBuffers();
    // Copies the quad into the vertex buffer (nothing when the lock fails).
    void FillMapVertices();

    int32_t m_ox = 0, m_oy = 0;
    int32_t m_rangeMode = 0;
    float m_range = 0.0f;
    bool m_lampOn = false;
    ConsoleBatch m_frame;
    ConsoleBatch m_marks;
    int32_t m_scopeFrame = -1, m_rangeLamp = -1, m_radarLamp = -1, m_targetMark = -1;
    std::array<int32_t, kMaxUnits> m_contactDots{};
    std::array<int32_t, kMissileDots> m_missileDots{};
    CTexture* m_mapTexture = nullptr;  // the map's, not owned
    std::array<SpriteVertex, 4> m_quad{};
    gfx::VertexBuffer* m_vertexBuffer = nullptr;  // owned
    gfx::IndexBuffer* m_indexBuffer = nullptr;    // owned
    bool m_quadShown = false;
    CSoundEffect* m_rangeSound = nullptr;
    int32_t m_rangeChannel = -1;
};
