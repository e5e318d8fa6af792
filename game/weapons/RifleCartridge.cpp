/*
 * Throws empty cases from a frame and lets them fall until they are under the ground. Emit copies
 * the frame's matrix into the first free entry, Update moves the case and poses its model, and
 * HitTestMap frees it. Nothing else frees an entry, so without HitTestMap the pool fills up and
 * Emit refuses further cases. m_activeCount goes up in Emit and down in HitTestMap, and must match
 * the flying entries, because Update and Draw skip all work when it is zero.
 */
#include "game/weapons/RifleCartridge.h"

#include "engine/render/Frame.h"
#include "engine/render/Model.h"
#include "game/battle/BattleMap.h"
#include "game/shell/SoundEffect.h"
#include "game/weapons/Bullet.h"

CRifleCartridge::CRifleCartridge(uint32_t entryCount, CWeapon* owner)
    : m_entryCount(entryCount),
      m_owner(owner),
      m_previous(entryCount),
      m_current(entryCount),
      m_models(entryCount, nullptr),
      m_entries(entryCount) {
    for (CaseEntry& entry : m_entries) {
        entry.Matrix.Identity();
    }
}

CRifleCartridge::~CRifleCartridge() {
    for (CModel* model : m_models) {
        if (model) {
            model->Release();
        }
    }
    for (CSoundEffect* sound : m_landingSounds) {
        if (sound) {
            sound->Release();
        }
    }
}

// The caller has given up its reference even when the index is bad, so the model is released there
// rather than leaked. A null model empties the slot; its case then flies unseen but still lands
// with a sound.
void CRifleCartridge::SetModel(uint32_t index, CModel* model) {
    if (index >= m_entryCount) {
        if (model) {
            model->Release();
        }
        return;
    }
    if (m_models[index]) {
        m_models[index]->Release();
    }
    m_models[index] = model;
}

// Only slot 0 is ever filled or played here; the destructor still walks all the slots.
void CRifleCartridge::SetLandingSound(CSoundEffect* sound) {
    if (m_landingSounds[0]) {
        m_landingSounds[0]->Release();
    }
    m_landingSounds[0] = sound;
}

bool CRifleCartridge::Emit(CFrame* frame) {
    if (!frame || m_activeCount >= int32_t(m_entryCount)) {
        return false;
    }
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        CaseEntry& entry = m_entries[i];
        if (entry.State != kCaseFree) {
            continue;
        }
        // A copy, so the case keeps its course when the weapon moves on. The fall speed and spin
        // are cleared because the entry may have served an earlier case.
        entry.Matrix = frame->GetWorldMatrix();
        entry.State = kCaseFlying;
        entry.FallSpeed = 0.0f;
        entry.Spin = 0;
        // Until its first move the case is where it was thrown, not where the last one landed.
        m_current[i] = CVector3(entry.Matrix.Get(4, 1), entry.Matrix.Get(4, 2), entry.Matrix.Get(4, 3));
        ++m_activeCount;
        return true;
    }
    return false;
}

bool CRifleCartridge::Update() {
    if (m_activeCount == 0) {
        return true;
    }
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        CaseEntry& entry = m_entries[i];
        if (entry.State != kCaseFlying) {
            continue;
        }
        CMatrix& m = entry.Matrix;
        const CVector3 previous(m.Get(4, 1), m.Get(4, 2), m.Get(4, 3));
        m_previous[i] = previous;
        CVector3 next(previous.x + m.Get(3, 1) * m_throwSpeed, previous.y + m.Get(3, 2) * m_throwSpeed,
                      previous.z + m.Get(3, 3) * m_throwSpeed);
        // The speed changes before it is used, so a case thrown level drops 0.02, then 0.04, then
        // 0.06: 0.12 in three frames, while it travels 0.9 forward.
        entry.FallSpeed -= kGravity;
        next.y += entry.FallSpeed;
        // Only row 4 changes. Row 3 has to stay as thrown, because the next frame takes its
        // direction from it.
        m.Set(4, 1, next.x);
        m.Set(4, 2, next.y);
        m.Set(4, 3, next.z);
        m_current[i] = next;
        entry.Spin += kSpin;
        if (CModel* model = m_models[i]) {
            // The tumble goes into a matrix of its own, since turning the entry's matrix would
            // bend the flight path. At 65536 to the turn, 3500 is about 19 degrees a frame.
            CMatrix tumble;
            tumble.RotationX(entry.Spin);
            tumble.Set(4, 1, next.x);
            tumble.Set(4, 2, next.y);
            tumble.Set(4, 3, next.z);
            model->SetFromMatrix(&tumble);
            model->UpdateAnimation();
        }
    }
    return true;
}

bool CRifleCartridge::Draw() {
    if (m_activeCount == 0) {
        return true;
    }
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        if (m_entries[i].State == kCaseFlying && m_models[i]) {
            m_models[i]->Draw(true);
        }
    }
    return true;
}

bool CRifleCartridge::HitTestMap(CBattleMap* map) {
    if (!map) {
        return false;
    }
    bool landed = false;
    for (uint32_t i = 0; i < m_entryCount; ++i) {
        CaseEntry& entry = m_entries[i];
        if (entry.State != kCaseFlying) {
            continue;
        }
        const CVector3& at = m_current[i];
        const float ground = map->GetGroundHeight(at.x, at.z);
        // A case exactly at ground height flies on for another frame; it has to be below.
        if (!(at.y < ground)) {
            continue;
        }
        entry.State = kCaseFree;
        --m_activeCount;
        landed = true;
        if (m_landingSounds[0] && HasLandingSound(*map, at.x, at.z)) {
            // Played at ground height, as the case itself is already underneath.
            m_landingSounds[0]->Play3D(-1, CVector3(at.x, ground, at.z));
        }
    }
    return landed;
}
