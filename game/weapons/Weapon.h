#pragma once
// A weapon a unit carries in one of its slots: what the battle's controllers read of it.
#include <cstdint>

#include "engine/core/RefObject.h"

enum WeaponType : int32_t { kWeaponSniperRifle = 4 };

class CWeapon : public CRefObject {
public:
    CWeapon(int32_t type, int32_t reg) : m_type(type), m_reg(reg) {}

    // The weapon type code 0-23 (the weapon list's section).
    int32_t GetType() const { return m_type; }
    // The record number within the type.
    int32_t GetReg() const { return m_reg; }

private:
    int32_t m_type;
    int32_t m_reg;
};
