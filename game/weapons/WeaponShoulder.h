#pragma once
// The shoulder weapons of a power loader. For now they fire through the gun's shared fire
// step: one projectile from the muzzle frame per fire interval while the trigger is held.
#include "game/weapons/WeaponGun.h"

// A gun that aims at its owner's target.
class CWeaponTargetGun : public CWeaponGun {
public:
    using CWeaponGun::CWeaponGun;
    void Reload() override {
        CWeaponGun::Reload();
        m_aimMode = kAimTarget;
    }
};

class CWeaponShoulderCannon : public CWeaponGun {
public:
    explicit CWeaponShoulderCannon(CY3DVisualContext* visual = nullptr)
        : CWeaponGun(visual, PoolRefusal::kShotLost, false) {}
};

class CWeaponShoulderMissile : public CWeaponTargetGun {
public:
    explicit CWeaponShoulderMissile(CY3DVisualContext* visual = nullptr)
        : CWeaponTargetGun(visual, PoolRefusal::kShotLost, false) {}
};

class CWeaponShoulderRocket : public CWeaponTargetGun {
public:
    explicit CWeaponShoulderRocket(CY3DVisualContext* visual = nullptr)
        : CWeaponTargetGun(visual, PoolRefusal::kShotLost, false) {}
};

class CWeaponShoulderMachinegun : public CWeaponGun {
public:
    explicit CWeaponShoulderMachinegun(CY3DVisualContext* visual = nullptr)
        : CWeaponGun(visual, PoolRefusal::kShotLost, false) {}
};

class CWeaponShoulderGrenadeLauncher : public CWeaponGun {
public:
    explicit CWeaponShoulderGrenadeLauncher(CY3DVisualContext* visual = nullptr)
        : CWeaponGun(visual, PoolRefusal::kShotLost, false) {}
};
