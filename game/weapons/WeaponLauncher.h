#pragma once
// The single-shot weapons of vehicles and shoulder mounts: the missile and rocket launchers,
// the tank's main gun, and the shoulder cannon and grenade launcher. Each shot is one
// projectile and one fire sound at the gun's cadence. The classes differ in what their
// projectiles are aimed at, in what a full projectile pool does to a shot and in which frames
// they read; the shoulder cannon and grenade launcher also flash and throw cases.
#include "game/weapons/WeaponGun.h"

// What sets one launcher class apart.
struct LauncherTraits {
    // Launchers lose a refused shot (firing ends with the cool-down); cannons keep it due and
    // try again every frame.
    PoolRefusal refusal;
    bool releaseStopsFiring;
    bool atOwnersTarget;  // projectiles are given the owner's current target
    int32_t aimMode;
    float aimRangeFactor;
    bool readsEjectionPorts;
    bool checksLineOfFire;  // false: the line of fire always counts as clear
};

class CWeaponLauncher : public CWeaponGun {
public:
    CWeaponLauncher(CY3DVisualContext* visual, const LauncherTraits& traits);

    bool LoadFrameInfo(const char* path) override;
    void Reload() override;
    bool CheckLineOfFire() override;

protected:
    float AimRangeFactor() const override { return m_traits.aimRangeFactor; }
    CUnit* ShotTarget() const override;
    // Shoulder guns throw cases from the right-side port on the right shoulder.
    int32_t RightPortSlot() const override { return kRightShoulderSlot; }

private:
    LauncherTraits m_traits;
};

class CWeaponBodyMissile : public CWeaponLauncher {
public:
    explicit CWeaponBodyMissile(CY3DVisualContext* visual = nullptr);
};

class CWeaponShoulderMissile : public CWeaponLauncher {
public:
    explicit CWeaponShoulderMissile(CY3DVisualContext* visual = nullptr);
};

class CWeaponShoulderRocket : public CWeaponLauncher {
public:
    explicit CWeaponShoulderRocket(CY3DVisualContext* visual = nullptr);
};

class CWeaponBodyTankCannon : public CWeaponLauncher {
public:
    explicit CWeaponBodyTankCannon(CY3DVisualContext* visual = nullptr);
};

class CWeaponShoulderCannon : public CWeaponLauncher {
public:
    explicit CWeaponShoulderCannon(CY3DVisualContext* visual = nullptr);
};

class CWeaponShoulderGrenadeLauncher : public CWeaponLauncher {
public:
    explicit CWeaponShoulderGrenadeLauncher(CY3DVisualContext* visual = nullptr);
};
