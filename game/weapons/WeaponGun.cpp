/*
 * Runs a gun's frame. Update calls FireStep first, which asks the pool through AskPool when a shot
 * is due and, if the shot goes ahead, throws a case, starts the flash and the sound, restarts the
 * counter and takes one round. The model, the pools, the flash and the aim point are brought up to
 * date afterwards.
 */
#include "game/weapons/WeaponGun.h"

#include "game/shell/SoundEffect.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/Cartridge.h"
#include "game/weapons/Effect.h"

CWeaponGun::CWeaponGun(CY3DVisualContext* visual, PoolRefusal refusal, bool releaseStopsFiring)
    : CWeapon(visual), m_refusal(refusal), m_releaseStopsFiring(releaseStopsFiring) {}

CWeaponGun::~CWeaponGun() {
    Drop(m_muzzleFlash);
    Drop(m_fireSound);
    Drop(m_dryFireSound);
}

void CWeaponGun::SetMuzzleFlash(CEffect* flash) { Replace(m_muzzleFlash, flash); }

void CWeaponGun::SetFireSound(CSoundEffect* sound) { Replace(m_fireSound, sound); }

void CWeaponGun::SetDryFireSound(CSoundEffect* sound) { Replace(m_dryFireSound, sound); }

bool CWeaponGun::Update() {
    FireStep();
    PlaceModel();
    UpdatePools();
    if (m_muzzleFlash) {
        m_muzzleFlash->Update();
    }
    UpdateAimPoint(AimRangeFactor());
    return true;
}

bool CWeaponGun::ReleaseTrigger() {
    if (m_releaseStopsFiring) {
        m_firing = 0;
    }
    return CWeapon::ReleaseTrigger();
}

CWeaponGun::PoolAnswer CWeaponGun::AskPool() {
    if (!m_bulletPool) {
        return m_refusal == PoolRefusal::kShotLost ? PoolAnswer::kSkip : PoolAnswer::kFire;
    }
    // The pool is asked before the refusal rule is looked at, so a kShotSpent gun still launches a
    // projectile whenever the pool takes the shot.
    if (m_bulletPool->Fire(m_frames[0], ShotTarget()) || m_refusal == PoolRefusal::kShotSpent) {
        return PoolAnswer::kFire;
    }
    return m_refusal == PoolRefusal::kShotWaits ? PoolAnswer::kWait : PoolAnswer::kSkip;
}

void CWeaponGun::FireStep() {
    const bool due = m_firing == 1 && m_shotCounter == m_param.FireInterval && GetAmmo() > 0;
    if (due) {
        const PoolAnswer answer = AskPool();
        if (answer == PoolAnswer::kWait) {
            // Leaving before CountShotFrame keeps m_firing and the counter as they are, so the
            // same shot is due again next frame.
            return;
        }
        if (answer == PoolAnswer::kFire) {
            EjectCase(RightPortSlot());
            if (m_muzzleFlash && m_frames[0]) {  // a flash needs the muzzle to follow
                m_muzzleFlash->StartAttached(m_frames[0]);
            }
            PlayAtModel(m_fireSound);
            m_shotCounter = 0;
            SetAmmo(GetAmmo() - 1);
        }
    }
    CountShotFrame(m_shotCounter);
}
