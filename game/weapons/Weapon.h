#pragma once
// A weapon a unit carries in one of its slots. The weapon manager makes one per equipped slot
// from the weapon list; the unit steps, draws and fires it. This base class keeps the state
// every weapon shares; the weapon classes add their firing.
#include <cstdint>

#include "engine/core/RefObject.h"

class CFrame;
class CMesh;
class CUnit;

// Weapon type codes: the weapon list's sections within a country.
enum WeaponType : int32_t {
    kWeaponSniperRifle = 4,
    kWeaponHandCannon = 5,
    kWeaponShoulderCannon = 6,
    kWeaponShoulderMissile = 7,
    kWeaponShoulderRocket = 8,
    kWeaponShoulderMachineGun = 9,
    kWeaponShoulderGrenade = 10,
    kWeaponProbe = 11,
    kWeaponPassiveSensor = 12,
    kWeaponSpareMagazine = 15,
    kWeaponTypeCount = 24,
};

// The raise state a unit gives its weapon.
enum WeaponReady : int32_t {
    kWeaponStowed = 0,
    kWeaponRaising = 2,
    kWeaponRaised = 4,
};

// The weapon's parameters copied from its list record.
struct WeaponParams {
    float Weight = 0.0f;
    int32_t AttackPower = 0;  // already multiplied by the set-up's power factor
    int32_t Capacity = 0;
    float Range = 0.0f;
};

class CWeapon : public CRefObject {
public:
    CWeapon(int32_t type, int32_t reg) : m_type(type), m_reg(reg) {}

    // One frame: reload, firing, the projectile pool. Called by the unit every frame.
    virtual void Update() {}
    // Draws the weapon on its mount frame.
    virtual void Draw() {}
    // Starts and stops firing; the weapon decides from its own state whether shots leave.
    virtual void PullTrigger() { m_trigger = true; }
    virtual void ReleaseTrigger() { m_trigger = false; }
    // A WeaponReady value.
    virtual void SetReady(int32_t ready) { m_ready = ready; }
    virtual int32_t GetReady() const { return m_ready; }
    virtual int32_t GetAmmo() const { return m_ammo; }
    virtual void SetAmmo(int32_t ammo) { m_ammo = ammo; }
    // Frame of the weapon's model by position; frame 0 is the muzzle. Null without a model.
    virtual CFrame* GetFrame(int32_t index) const { return nullptr; }
    // Shoulder weapons: the first mesh of the shoulder-mount model loaded at creation, which a
    // power loader can show on its grip frame. Null for other weapons or without that model.
    virtual CMesh* GetShoulderMountMesh() const { return nullptr; }

    // The weapon type code 0-23 (the weapon list's section).
    int32_t GetType() const { return m_type; }
    // The record number within the type.
    int32_t GetReg() const { return m_reg; }
    const WeaponParams& GetData() const { return m_params; }
    void SetData(const WeaponParams& params) { m_params = params; }
    // The unit frame the weapon is drawn on and fires from.
    void SetMountFrame(CFrame* frame) { m_mount = frame; }
    CFrame* GetMountFrame() const { return m_mount; }
    void SetOwner(CUnit* owner) { m_owner = owner; }
    CUnit* GetOwner() const { return m_owner; }
    bool IsTriggerPulled() const { return m_trigger; }
    // Whether the weapon took its record's left-hand model.
    bool IsLeft() const { return m_left; }
    void SetLeft(bool left) { m_left = left; }

private:
    int32_t m_type;
    int32_t m_reg;
    WeaponParams m_params;
    CFrame* m_mount = nullptr;
    CUnit* m_owner = nullptr;
    int32_t m_ready = kWeaponStowed;
    int32_t m_ammo = 0;
    bool m_trigger = false;
    bool m_left = false;
};
