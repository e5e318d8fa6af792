#pragma once
// The cartridge pool of every cartridge type: cases thrown 0.3 units a frame along the
// ejection frame's forward axis, falling ever faster and tumbling, gone when they are below
// the ground, with a landing sound on firm ground. Each case has a model of its own.
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/core/Vector3.h"
#include "game/weapons/Cartridge.h"

class CModel;
class CSoundEffect;

class CRifleCartridge : public CCartridge {
public:
    static constexpr float kThrowSpeed = 0.3f;
    static constexpr float kGravity = 0.02f;
    static constexpr int32_t kSpin = 3500;
    static constexpr int32_t kLandingSounds = 5;

    enum CaseState : int32_t { kCaseFree = 0, kCaseFlying = 1 };
    struct CaseEntry {
        CMatrix Matrix;  // as thrown: row 3 the flight direction, row 4 the position
        int32_t State = kCaseFree;
        float FallSpeed = 0.0f;  // positive: up
        int32_t Spin = 0;        // 16-bit angle
    };

    // An entry, its two positions and its model slot, before the model.
    static constexpr size_t kEntryBytes = sizeof(CaseEntry) + 2 * sizeof(CVector3) + sizeof(void*);

    CRifleCartridge(uint32_t entryCount, CWeapon* owner);
    ~CRifleCartridge() override;

    // Takes over the reference of each model (index outside the pool: released at once).
    void SetModel(uint32_t index, CModel* model);
    // Takes over the reference of the soil landing sound (may be null).
    void SetLandingSound(CSoundEffect* sound);

    bool Init() override { return true; }
    bool Emit(CFrame* frame) override;
    bool Update() override;
    bool Draw() override;
    bool HitTestMap(CBattleMap* map) override;

    uint32_t GetEntryCount() const { return m_entryCount; }
    int32_t GetActiveCount() const { return m_activeCount; }
    CWeapon* GetOwner() const { return m_owner; }
    // Null for an index outside the pool.
    const CaseEntry* GetEntry(uint32_t index) const { return index < m_entryCount ? &m_entries[index] : nullptr; }
    const CVector3& GetCurrentPosition(uint32_t index) const { return m_current[index]; }
    CModel* GetModel(uint32_t index) const { return index < m_entryCount ? m_models[index] : nullptr; }

private:
    uint32_t m_entryCount;
    float m_throwSpeed = kThrowSpeed;
    CWeapon* m_owner;
    int32_t m_activeCount = 0;
    std::vector<CVector3> m_previous;
    std::vector<CVector3> m_current;
    std::vector<CModel*> m_models;
    std::vector<CaseEntry> m_entries;
    CSoundEffect* m_landingSounds[kLandingSounds] = {};
};
