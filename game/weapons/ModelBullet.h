#pragma once
// The pools whose projectiles are models with a trail: shells, rockets, missiles and grenades.
// An ended projectile's entry waits in the finishing state while its impact effect plays and
// its trail winds down, and is free again once neither runs.
#include <vector>

#include "game/weapons/Bullet.h"

class CEffect;
class CModel;
class CSoundEffect;

class CModelBullet : public CBullet {
public:
    CModelBullet(int32_t type, CY3DVisualContext* context) : CBullet(type, context) {}
    ~CModelBullet() override;

    // An entry and its three object slots, before the objects.
    static constexpr size_t kEntryBytes = kProjectileEntryBytes + 3 * sizeof(void*);

    // Per entry a model, a trail and an impact effect (those the record names), the hit sound
    // and, when asked, the ground sound; then the parameter file beside the model. Call after
    // Configure. False, with only the first entry's objects made, when the entries with what
    // the first one carries would not fit the room the manager's budget has left.
    bool Build(BulletMgr& manager, const BulletRecord& record, bool groundSound);
    // The parameter file: version 1, then the index of the model frame the trail follows.
    // False when it is missing, short or of another version (the index is kept).
    bool LoadParam(const char* path);

    bool Init() override { return true; }
    bool Fire(CFrame* muzzle, CUnit* target) override;
    bool Update() override;
    bool Draw() override;
    bool HitTestUnit(CUnit* unit, uint8_t damage) override { return TestUnitEntries(unit, damage); }
    bool HitTestPassing(const UnitTarget* targets, size_t count, uint8_t damage) override {
        return TestPassingEntries(targets, count, damage);
    }
    bool HitTestMap(CBattleMap* map) override { return TestMapEntries(map); }

    int32_t GetTrailFrameIndex() const { return m_trailFrame; }
    CModel* GetModel(int32_t index) const { return m_models[size_t(index)]; }
    CEffect* GetTrail(int32_t index) const { return m_trails[size_t(index)]; }
    CEffect* GetImpact(int32_t index) const { return m_impacts[size_t(index)]; }

protected:
    // One frame of flight of a flying entry that has not reached its range.
    virtual void Fly(int32_t index);
    // Grenades fly until they hit something.
    virtual bool EndsAtRange() const { return true; }
    // The sound of reaching the range and of a ground hit: the ground sound, shells excepted.
    virtual CSoundEffect* EndSound() const { return m_groundSound; }
    // Rockets and missiles: the flame frame of each model always faces the camera.
    virtual bool HasFlame() const { return false; }

    CVector3 GetEntryCentre(int32_t index) const override;
    // Where a hit lands: the centre of the entry's model, or where a step that passed right
    // through the unit met its box.
    CVector3 HitPoint(int32_t index, const CVector3* through) const { return through ? *through : GetEntryCentre(index); }
    void OnUnitHit(int32_t index, CUnit* unit, uint8_t damage, const CVector3* through) override;
    void OnGroundHit(int32_t index, CBattleMap* map, const CVector3& point) override;
    void OnObjectHit(int32_t index, CBuildingObject* object) override;

    // The entry ends at the point: impact effect there, the sound there, the trail winds down.
    void Finish(int32_t index, const CVector3& point, CSoundEffect* sound);
    // The entry's model follows its matrix.
    void PlaceModel(int32_t index);
    // Entries in the finishing state whose effects have ended become free.
    void RetireEntry(int32_t index);

    std::vector<CModel*> m_models;
    std::vector<CEffect*> m_trails;
    std::vector<CEffect*> m_impacts;
    CSoundEffect* m_hitSound = nullptr;
    CSoundEffect* m_groundSound = nullptr;
    int32_t m_trailFrame = 0;
};

// Shells: straight flight; the range end and ground hits play the hit sound, and there is no
// ground sound for object hits.
class CCannonBullet : public CModelBullet {
public:
    explicit CCannonBullet(CY3DVisualContext* context = nullptr) : CModelBullet(kBulletCannon, context) {}

protected:
    CSoundEffect* EndSound() const override { return m_hitSound; }
};

// Rockets: shells with a ground sound.
class CRocketBullet : public CModelBullet {
public:
    explicit CRocketBullet(CY3DVisualContext* context = nullptr) : CModelBullet(kBulletRocket, context) {}

protected:
    bool HasFlame() const override { return true; }
};
