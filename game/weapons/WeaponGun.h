#pragma once
// The guns: a weapon that shoots its projectile pool from its muzzle frame, throws a case,
// flashes and sounds on every shot, at the cadence of its fire interval. The hand-held guns
// differ only in what a pool that cannot take another shot does to the shot and in what
// releasing the trigger does.
#include "game/weapons/Weapon.h"

class CEffect;
class CSoundEffect;

// What a shot does when the projectile pool refuses it (every projectile is in flight).
enum class PoolRefusal {
    kShotSpent,  // the shot happens anyway, without a projectile
    kShotWaits,  // the shot stays due until the pool takes it or the trigger is released
    kShotLost,   // nothing happens; without a pool the weapon never fires
};

class CWeaponGun : public CWeapon {
public:
    CWeaponGun(CY3DVisualContext* visual, PoolRefusal refusal, bool releaseStopsFiring);
    ~CWeaponGun() override;

    // The fire step, the model on its mount, the pools and the flash, then the aim point.
    bool Update() override;
    bool PullTrigger() override { return StandardPull(m_dryFireSound); }
    bool ReleaseTrigger() override;
    void FireStep() override;

    // The gun takes over the one reference of each object it is given.
    void SetMuzzleFlash(CEffect* flash);
    void SetFireSound(CSoundEffect* sound);
    void SetDryFireSound(CSoundEffect* sound);
    CEffect* GetMuzzleFlash() const { return m_muzzleFlash; }
    CSoundEffect* GetFireSound() const { return m_fireSound; }
    CSoundEffect* GetDryFireSound() const { return m_dryFireSound; }
    // Frames since the last shot, resting at the fire interval.
    int32_t GetShotCounter() const { return m_shotCounter; }

protected:
    // The aim point lies this share of the range ahead of the muzzle.
    virtual float AimRangeFactor() const { return 0.7f; }
    // The unit the pool's projectiles are given: none for guns that shoot along the muzzle.
    virtual CUnit* ShotTarget() const { return nullptr; }
    // The mount slot whose cases leave by the right-side port.
    virtual int32_t RightPortSlot() const { return kRightHandSlot; }

    CEffect* m_muzzleFlash = nullptr;
    int32_t m_shotCounter = 0;
    CSoundEffect* m_fireSound = nullptr;
    CSoundEffect* m_dryFireSound = nullptr;

private:
    // Whether the pool took the shot, or the shot goes on without it.
    enum class PoolAnswer { kFire, kWait, kSkip };
    PoolAnswer AskPool();

    PoolRefusal m_refusal;
    bool m_releaseStopsFiring;
};

class CWeaponHandAssaultRifle : public CWeaponGun {
public:
    explicit CWeaponHandAssaultRifle(CY3DVisualContext* visual = nullptr)
        : CWeaponGun(visual, PoolRefusal::kShotSpent, false) {}
};

class CWeaponHandSubMuchinegun : public CWeaponGun {
public:
    explicit CWeaponHandSubMuchinegun(CY3DVisualContext* visual = nullptr)
        : CWeaponGun(visual, PoolRefusal::kShotSpent, false) {}
};

class CWeaponHandGrenadeLauncher : public CWeaponGun {
public:
    explicit CWeaponHandGrenadeLauncher(CY3DVisualContext* visual = nullptr)
        : CWeaponGun(visual, PoolRefusal::kShotWaits, true) {}
};

class CWeaponBHandSniperRifle : public CWeaponGun {
public:
    explicit CWeaponBHandSniperRifle(CY3DVisualContext* visual = nullptr)
        : CWeaponGun(visual, PoolRefusal::kShotLost, false) {}
};

class CWeaponBHandCannon : public CWeaponGun {
public:
    explicit CWeaponBHandCannon(CY3DVisualContext* visual = nullptr)
        : CWeaponGun(visual, PoolRefusal::kShotLost, false) {}
};
