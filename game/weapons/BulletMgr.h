#pragma once
// The projectile side of a battle: the projectile list, the hit tests of every weapon's pool
// once per frame, and blast damage. On a network client its damage switch is off: projectiles
// still fly and hit, but the host decides the damage.
#include <cstdint>
#include <memory>

class CBattleWorld;
class CBullet;
class CBulletData;
class CRefList;
class CVector3;

class BulletMgr {
public:
    // Loads the projectile list; the world's unit manager must exist. Damage starts on.
    explicit BulletMgr(CBattleWorld* world);
    BulletMgr(const BulletMgr&) = delete;
    BulletMgr& operator=(const BulletMgr&) = delete;
    ~BulletMgr();

    // Once per battle frame, after the contact update: every live unit's incoming-missile
    // records are cleared for the pools to refill, then the pools hit-test their projectiles.
    void CheckHits();
    void SetDamageEnabled(bool enabled) { m_damageEnabled = enabled; }
    bool IsDamageEnabled() const { return m_damageEnabled; }
    // With damage on: Damage(amount, point, source) on every live unit whose position lies
    // within radius of point.
    void BlastDamage(const CVector3& point, int32_t amount, float radius, CBullet* source);

    const CBulletData* GetBulletData() const { return m_bulletData.get(); }

private:
    CRefList* m_units;
    std::unique_ptr<CBulletData> m_bulletData;
    bool m_damageEnabled = true;
};
