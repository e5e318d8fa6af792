/*
 * Flies a pool of bullets, draws them as a line list and sounds their hits and near passes. Update
 * packs one vertex pair per flying bullet into the front of the vertex buffer, and Draw sends
 * those pairs through an index list that CreateBuffers fills once, after the pool has its entry
 * count. The hit tests go to the base pool; the hit handlers deal damage, play a sound and finish
 * in End, which frees the entry and lowers m_activeCount. End and NearMissSound share one whiz
 * cooldown that only NearMissSound counts on, so without its calls the pool would stay silent
 * after one whiz.
 */
#include "game/weapons/RifleBullet.h"

#include <cstring>

#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleMap.h"
#include "game/battle/BuildingObject.h"
#include "game/shell/SoundEffect.h"
#include "game/units/Unit.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/VertexBuffer.h"

using namespace gfx;

namespace {

struct TracerVertex {
    float x, y, z;
    uint32_t colour;
};
// The size is also the stride given to SetStreamSource and must match kTracerFvf: 12 bytes of
// position and 4 of colour. Padding would shift every vertex after the first.
static_assert(sizeof(TracerVertex) == 16, "a tracer vertex is a position and a colour");

constexpr uint32_t kTracerFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr uint32_t kTextureStages = 4;

void PlayAt(CSoundEffect* sound, const CVector3& at) {
    if (sound) {
        sound->Play3D(-1, at);
    }
}

template <class T>
void ReleaseAndClear(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

}  // namespace

CRifleBullet::CRifleBullet(CY3DVisualContext* context) : CBullet(kBulletRifle, context) {}

CRifleBullet::~CRifleBullet() {
    ReleaseBuffers();
    ReleaseAndClear(m_hitSound);
    ReleaseAndClear(m_groundSound);
    for (CSoundEffect*& whiz : m_whizSounds) {
        ReleaseAndClear(whiz);
    }
}

// A failed index buffer also gives back the vertex buffer, so a false return leaves neither. With
// no device or an empty pool both stay null, which counts as success: Update then flies the
// bullets without tracers and Draw does nothing.
bool CRifleBullet::CreateBuffers() {
    Device* device = m_context ? m_context->GetDevice() : nullptr;
    if (!device || m_entryCount == 0) {
        return true;
    }
    const uint32_t vertexCount = 2 * m_entryCount;
    if (FAILED(device->CreateVertexBuffer(vertexCount * sizeof(TracerVertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                          &m_vertices))) {
        m_vertices = nullptr;
        return false;
    }
    void* bytes = nullptr;
    if (SUCCEEDED(m_vertices->Lock(0, 0, &bytes, 0))) {
        auto* vertex = static_cast<TracerVertex*>(bytes);
        for (uint32_t k = 0; k < vertexCount; ++k) {
            vertex[k] = TracerVertex{0.0f, 0.0f, 0.0f, kTracerColour};
        }
        m_vertices->Unlock();
    }
    if (FAILED(device->CreateIndexBuffer(vertexCount * sizeof(uint16_t), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                         D3DPOOL_DEFAULT, &m_indices))) {
        m_indices = nullptr;
        ReleaseBuffers();
        return false;
    }
    if (SUCCEEDED(m_indices->Lock(0, 0, &bytes, 0))) {
        auto* index = static_cast<uint16_t*>(bytes);
        for (uint32_t k = 0; k < vertexCount; ++k) {
            // The highest index is twice the entry count less one, so 32768 entries end at 65535,
            // the last value that fits 16 bits; a larger pool would wrap round to the first
            // vertices.
            index[k] = uint16_t(k);
        }
        m_indices->Unlock();
    }
    return true;
}

void CRifleBullet::ReleaseBuffers() {
    ReleaseAndClear(m_vertices);
    ReleaseAndClear(m_indices);
}

// Old references are released before the new ones are stored, so passing a sound the pool already
// holds needs a further reference for it.
void CRifleBullet::SetSounds(CSoundEffect* hit, CSoundEffect* ground, CSoundEffect* const (&whiz)[kWhizSounds]) {
    ReleaseAndClear(m_hitSound);
    ReleaseAndClear(m_groundSound);
    m_hitSound = hit;
    m_groundSound = ground;
    for (int32_t k = 0; k < kWhizSounds; ++k) {
        ReleaseAndClear(m_whizSounds[k]);
        m_whizSounds[k] = whiz[k];
    }
}

bool CRifleBullet::Fire(CFrame* muzzle, CUnit*) { return LaunchEntry(muzzle, nullptr) >= 0; }

bool CRifleBullet::Update() {
    if (m_activeCount <= 0) {
        return true;
    }
    // Without a device there are no tracers to write, but the bullets still fly.
    TracerVertex* tracer = nullptr;
    if (m_vertices) {
        void* bytes = nullptr;
        // Locked before any entry is touched: a failed lock skips the whole frame, so no bullet
        // moves without its tracer.
        if (FAILED(m_vertices->Lock(0, 0, &bytes, 0))) {
            return true;  // the bullets wait for the next frame
        }
        tracer = static_cast<TracerVertex*>(bytes);
    }
    // Counts flying bullets, not entries, so the pairs are packed without gaps: entries 0, 3 and 5
    // in flight fill vertices 0-1, 2-3 and 4-5.
    int32_t n = 0;
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        ProjectileEntry& entry = m_entries[i];
        if (entry.State != kProjectileFlying) {
            continue;
        }
        // Tested before the step, so a bullet that reaches the range in one Update can still hit
        // something that frame and is dropped in the next. This path bypasses End, which might
        // whiz.
        if (entry.Distance >= m_range) {
            entry.State = kProjectileFree;  // out of range: gone without a sound
            --m_activeCount;
            continue;
        }
        StepEntry(int32_t(i));
        if (tracer) {
            const CVector3& p = m_current[i];
            const float fx = entry.Matrix.Get(3, 1), fy = entry.Matrix.Get(3, 2), fz = entry.Matrix.Get(3, 3);
            // The head is the position after the step and the tail lies kTracerLength behind it
            // along row 3, the flight direction: a head at z 20 flying along +z has its tail at z
            // 17.
            tracer[2 * n] = TracerVertex{p.x, p.y, p.z, kTracerColour};
            tracer[2 * n + 1] = TracerVertex{p.x - fx * kTracerLength, p.y - fy * kTracerLength,
                                             p.z - fz * kTracerLength, kTracerColour};
        }
        ++n;
    }
    if (m_vertices) {
        m_vertices->Unlock();
    }
    m_tracers = n;
    return true;
}

bool CRifleBullet::Draw() {
    Device* device = m_context ? m_context->GetDevice() : nullptr;
    if (m_activeCount < 1 || !device || !m_vertices || !m_indices) {
        return true;
    }
    // Textures are unbound so that the vertex colour alone shows.
    for (uint32_t stage = 0; stage < kTextureStages; ++stage) {
        m_context->SetTexture(stage, nullptr);
    }
    m_context->SetVertexShader(nullptr);
    m_context->SetFVF(kTracerFvf);
    CMatrix identity;
    identity.Identity();
    // The vertices are already in world space, so any transform left by an earlier draw would move
    // the tracers.
    m_context->SetTransform(D3DTS_WORLD, identity);
    // The vertices carry no normals, so lighting must be off to keep their colour; it is switched
    // on again below for whatever is drawn next.
    m_context->SetRenderState(D3DRS_LIGHTING, 0);
    m_context->SetStreamSource(m_vertices, sizeof(TracerVertex));
    m_context->SetIndices(m_indices);
    device->DrawIndexedPrimitive(D3DPT_LINELIST, 0, 0, 2 * m_entryCount, 0, uint32_t(m_activeCount));
    m_context->SetRenderState(D3DRS_LIGHTING, 1);
    return true;
}

bool CRifleBullet::HitTestUnit(CUnit* unit, uint8_t damage) { return TestUnitEntries(unit, damage); }

bool CRifleBullet::HitTestPassing(const UnitTarget* targets, size_t count, uint8_t damage) {
    return TestPassingEntries(targets, count, damage);
}

bool CRifleBullet::HitTestMap(CBattleMap* map) { return TestMapEntries(map); }

// A bullet that ended inside the unit strikes from where it was before its step and is heard
// where it is; one that passed right through strikes and is heard where it met the box.
void CRifleBullet::OnUnitHit(int32_t index, CUnit* unit, uint8_t damage, const CVector3* through) {
    // The damage argument is only a switch: any nonzero value deals the pool's own m_damage, so 1
    // with an m_damage of 40 deals 40. At zero the bullet is still heard and still ends.
    if (damage != 0) {
        unit->Damage(m_damage, through ? through : &m_previous[size_t(index)], this);
    }
    PlayAt(m_hitSound, through ? *through : m_current[size_t(index)]);
    End(index);
}

void CRifleBullet::OnGroundHit(int32_t index, CBattleMap* map, const CVector3& point) {
    if (HasLandingSound(*map, point.x, point.z)) {
        PlayAt(m_groundSound, point);
    }
    End(index);
}

void CRifleBullet::OnObjectHit(int32_t index, CBuildingObject* object) {
    object->Damage(m_damage);
    // Sounded from the position before the step, since the current one may already be inside the
    // object.
    PlayAt(m_groundSound, m_previous[size_t(index)]);
    End(index);
}

// Call it once for a flying entry: the count drops without a look at the state, so a second call
// would make m_activeCount too low and Update would stop early. A bullet that has not had its near
// pass may whiz here, where it ended.
void CRifleBullet::End(int32_t index) {
    ProjectileEntry& entry = m_entries[size_t(index)];
    entry.State = kProjectileFree;
    if (m_whizCooldown < 0 && entry.WhizDone == 0) {
        Whiz(m_current[size_t(index)]);
    }
    --m_activeCount;
}

void CRifleBullet::Whiz(const CVector3& at) {
    // Advances before playing, so the first whiz uses slot 1 and slot 0 follows slot 5. An empty
    // slot is passed over in silence and starts no cooldown.
    m_whizIndex = m_whizIndex + 1 >= kWhizSounds ? 0 : m_whizIndex + 1;
    if (m_whizSounds[m_whizIndex]) {
        m_whizSounds[m_whizIndex]->Play3D(-1, at);
        m_whizCooldown = 0;
    }
}

bool CRifleBullet::NearMissSound(const CVector3& listener) {
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        ProjectileEntry& entry = m_entries[i];
        if (entry.State != kProjectileFlying || entry.WhizDone != 0) {
            continue;
        }
        const float d2 = (listener - m_current[i]).LengthSq();
        // ListenerDistance is the squared distance from the previous call; a negative value, which
        // no squared length gives, means there is nothing to compare yet. The bullet must be
        // coming closer and be within about 8.4 units: 100 followed by 64 passes, as 64 is below
        // both 100 and 70.
        if (entry.ListenerDistance >= 0.0f && d2 < entry.ListenerDistance && d2 < kWhizDistanceSq) {
            if (m_whizCooldown < 0) {
                Whiz(m_current[i]);
            }
            // Set even when the cooldown kept the pool silent, so a bullet has one chance and does
            // not whiz late, when it is already past.
            entry.WhizDone = 1;
        }
        entry.ListenerDistance = d2;
    }
    // A whiz started above is counted in the same call, from 0 to 1; 30 calls later the count
    // reaches 31 and the pool may whiz again.
    if (m_whizCooldown >= 0 && ++m_whizCooldown > kWhizCooldown) {
        m_whizCooldown = -1;
    }
    return true;
}
