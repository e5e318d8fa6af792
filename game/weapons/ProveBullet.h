#pragma once
// Sensor probes: dropped at the launcher's unit, they fall straight down, come to rest on the
// ground or on a map object and, for the rest of the battle, mark every other unit within the
// detection radius (the pool's range) as detected for the launcher's unit. A placed probe's
// entry is never freed.
#include <vector>

#include "game/weapons/Bullet.h"

class CModel;
class UnitMgr;

class CProveBullet : public CBullet {
public:
    static constexpr float kGravity = 0.01f;
    static constexpr int32_t kContactCount = 128;

    explicit CProveBullet(CY3DVisualContext* context = nullptr) : CBullet(kBulletProbe, context) {}
    ~CProveBullet() override;

    // An entry and its model slot, before the model.
    static constexpr size_t kEntryBytes = kProjectileEntryBytes + sizeof(void*);

    // One model per entry from the model file; the detection radius from the range. Call
    // after Configure. False, with only the first entry's model made, when the entries with
    // what the first one carries would not fit in room bytes.
    bool Build(const char* modelPath, size_t room);
    void SetUnitMgr(UnitMgr* units) { m_units = units; }
    // Probes have no parameter file.
    bool LoadParam(const char*) { return true; }

    bool Init() override { return true; }
    bool Fire(CFrame* muzzle, CUnit* target) override;
    bool Update() override;
    bool Draw() override;
    bool HitTestUnit(CUnit*, uint8_t) override { return false; }
    bool HitTestMap(CBattleMap* map) override;
    // Once per frame after the contact update: each placed probe marks the units strictly
    // inside its radius in the owner's contact table.
    bool Detect();

    // Row 4 of entry n's matrix; false (out untouched) for an entry the pool does not have.
    bool GetProbePosition(CVector3& out, int32_t n) const;
    // The state of entry n (6 placed); free for an entry the pool does not have.
    int32_t GetProbeState(int32_t n) const;
    float GetRadiusSq() const { return m_radiusSq; }
    // Entry n's model; null for none or an entry the pool does not have.
    CModel* GetModel(int32_t n) const { return n >= 0 && size_t(n) < m_models.size() ? m_models[size_t(n)] : nullptr; }

private:
    void PlaceModel(int32_t index);
    void DetectAround(const CVector3& probe, CUnit* owner);

    std::vector<CModel*> m_models;
    float m_radiusSq = 0.0f;
    UnitMgr* m_units = nullptr;
};
