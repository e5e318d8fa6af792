#pragma once
// Grenades: they keep the muzzle's attitude while gravity bends their path, have no range,
// and burst where they hit, damaging every unit within the blast radius (the thrower too).
#include "game/weapons/ModelBullet.h"

class CGrenade : public CModelBullet {
public:
    static constexpr float kGravity = 0.01f;
    static constexpr float kBlastRadius = 15.0f;

    CGrenade(CY3DVisualContext* context, BulletMgr* manager) : CModelBullet(kBulletGrenade, context), m_manager(manager) {}

protected:
    void Fly(int32_t index) override;
    bool EndsAtRange() const override { return false; }
    void OnUnitHit(int32_t index, CUnit* unit, uint8_t damage, const CVector3* through) override;
    void OnGroundHit(int32_t index, CBattleMap* map, const CVector3& point) override;
    void OnObjectHit(int32_t index, CBuildingObject* object) override;

private:
    void Blast(const CVector3& point);

    BulletMgr* m_manager;
};
