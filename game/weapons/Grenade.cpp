/*
 * Moves grenades along an arc and turns a hit on a unit, the ground or an object into a blast. The
 * hit handlers choose the point, Blast hands the damage to the manager, and Finish ends the flight
 * with effect and sound.
 */
#include "game/weapons/Grenade.h"

#include "game/weapons/BulletMgr.h"

void CGrenade::Fly(int32_t index) {
    ProjectileEntry& entry = m_entries[size_t(index)];
    const CVector3 p(entry.Matrix.Get(4, 1), entry.Matrix.Get(4, 2), entry.Matrix.Get(4, 3));
    const CVector3 f(entry.Matrix.Get(3, 1), entry.Matrix.Get(3, 2), entry.Matrix.Get(3, 3));
    m_previous[size_t(index)] = p;
    // The fall speed drops before the move, so from 0 the first frames add -0.01, -0.02 and -0.03
    // to the height.
    entry.FallSpeed -= kGravity;
    const CVector3 next(p.x + f.x * m_speed, p.y + f.y * m_speed + entry.FallSpeed, p.z + f.z * m_speed);
    entry.Matrix.Set(4, 1, next.x);
    entry.Matrix.Set(4, 2, next.y);
    entry.Matrix.Set(4, 3, next.z);
    m_current[size_t(index)] = next;
    entry.Distance += m_speed;
}

void CGrenade::Blast(const CVector3& point) {
    if (m_manager != nullptr) {
        m_manager->BlastDamage(point, m_damage, kBlastRadius, this);
    }
}

// The blast decides the damage (and checks the manager's damage flag itself).
void CGrenade::OnUnitHit(int32_t index, CUnit*, uint8_t, const CVector3* through) {
    const CVector3 point = HitPoint(index, through);
    Blast(point);
    Finish(index, point, m_hitSound);
}

void CGrenade::OnGroundHit(int32_t index, CBattleMap*, const CVector3& point) {
    Finish(index, point, m_groundSound);
    Blast(point);
}

// Replaces the base handler, which calls the object's Damage; here the blast deals the damage,
// centred on the place before the last step.
void CGrenade::OnObjectHit(int32_t index, CBuildingObject*) {
    const CVector3 at = m_previous[size_t(index)];
    Finish(index, at, m_groundSound);
    Blast(at);
}
