#pragma once
// A weapon a unit carries in one of its slots: what the units and controllers read of it.
#include <cstdint>

#include "engine/core/RefObject.h"

class CFrame;
class CUnit;

enum WeaponType : int32_t { kWeaponSniperRifle = 4 };

// The weapon's parameters copied from its list record.
struct WeaponParams {
    float Weight = 0.0f;
    int32_t AttackPower = 0;
    int32_t Capacity = 0;
    float Range = 0.0f;
};

class CWeapon : public CRefObject {
public:
    CWeapon(int32_t type, int32_t reg) : m_type(type), m_reg(reg) {}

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

private:
    int32_t m_type;
    int32_t m_reg;
    WeaponParams m_params;
    CFrame* m_mount = nullptr;
    CUnit* m_owner = nullptr;
};
