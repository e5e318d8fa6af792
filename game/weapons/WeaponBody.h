#pragma once
// The weapons fixed to a vehicle's body. For now they fire through the gun's shared fire
// step: one projectile from the muzzle frame per fire interval while the trigger is held.
#include "game/weapons/WeaponShoulder.h"

class CWeaponBodyTankCannon : public CWeaponGun {
public:
    explicit CWeaponBodyTankCannon(CY3DVisualContext* visual = nullptr)
        : CWeaponGun(visual, PoolRefusal::kShotLost, false) {}
};

class CWeaponBodyMachinegun : public CWeaponGun {
public:
    explicit CWeaponBodyMachinegun(CY3DVisualContext* visual = nullptr)
        : CWeaponGun(visual, PoolRefusal::kShotLost, false) {}
};

class CWeaponBodyMissile : public CWeaponTargetGun {
public:
    explicit CWeaponBodyMissile(CY3DVisualContext* visual = nullptr)
        : CWeaponTargetGun(visual, PoolRefusal::kShotLost, false) {}
};
