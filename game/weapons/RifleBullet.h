#pragma once
// The pool of rifle and machine-gun bullets. A bullet has no model: each flying bullet is drawn
// as a short tracer line, all of a pool's tracers in one draw from buffers made once. A bullet
// that ends is free at once. Hits play the pool's hit or ground sound, and bullets passing
// close to the listener whiz, at most one whiz per pool in any 30 frames.
#include "game/weapons/Bullet.h"

class CSoundEffect;

namespace gfx {
class IndexBuffer;
class VertexBuffer;
}  // namespace gfx

class CRifleBullet : public CBullet {
public:
    static constexpr uint32_t kTracerColour = 0xFFFFC67B;
    static constexpr float kTracerLength = 3.0f;
    static constexpr float kWhizDistanceSq = 70.0f;
    static constexpr int32_t kWhizCooldown = 30;
    static constexpr int32_t kWhizSounds = 6;
    static constexpr int32_t kFirstWhizSound = 109;
    // The tracers are drawn through 16-bit indices, two a bullet.
    static constexpr uint32_t kMostEntries = 65536 / 2;
    // An entry, its two 16-byte tracer vertices and their two indices.
    static constexpr size_t kEntryBytes = kProjectileEntryBytes + 2 * 16 + 2 * sizeof(uint16_t);

    explicit CRifleBullet(CY3DVisualContext* context);
    ~CRifleBullet() override;

    // The tracer buffers, sized for the configured pool; nothing to make without a device.
    // False when the device refuses them.
    bool CreateBuffers();
    // Takes over the references of the sounds (any may be null).
    void SetSounds(CSoundEffect* hit, CSoundEffect* ground, CSoundEffect* const (&whiz)[kWhizSounds]);

    bool Init() override { return true; }
    // The target is not used.
    bool Fire(CFrame* muzzle, CUnit* target) override;
    bool Update() override;
    bool Draw() override;
    bool HitTestUnit(CUnit* unit, uint8_t damage) override;
    bool HitTestPassing(const UnitTarget* targets, size_t count, uint8_t damage) override;
    bool HitTestMap(CBattleMap* map) override;
    bool NearMissSound(const CVector3& listener) override;

    int32_t GetWhizIndex() const { return m_whizIndex; }
    // -1 while a whiz may play, else the frames counted since the last one.
    int32_t GetWhizCooldown() const { return m_whizCooldown; }
    // Tracers written by the last Update.
    int32_t GetTracerCount() const { return m_tracers; }
    gfx::VertexBuffer* GetVertexBuffer() const { return m_vertices; }

private:
    void OnUnitHit(int32_t index, CUnit* unit, uint8_t damage, const CVector3* through) override;
    void OnGroundHit(int32_t index, CBattleMap* map, const CVector3& point) override;
    void OnObjectHit(int32_t index, CBuildingObject* object) override;
    // Ends the bullet with the whiz it may still make.
    void End(int32_t index);
    // The next whiz sound, when the pool is not cooling down.
    void Whiz(const CVector3& at);
    void ReleaseBuffers();

    gfx::VertexBuffer* m_vertices = nullptr;
    gfx::IndexBuffer* m_indices = nullptr;
    CSoundEffect* m_hitSound = nullptr;
    CSoundEffect* m_groundSound = nullptr;
    CSoundEffect* m_whizSounds[kWhizSounds] = {};
    int32_t m_whizIndex = 0;
    int32_t m_whizCooldown = -1;
    int32_t m_tracers = 0;
};
