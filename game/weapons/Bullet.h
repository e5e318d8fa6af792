#pragma once
// A weapon's projectile pool: the source of a unit's damage, whose weapon names the attacker.
#include "engine/core/RefObject.h"

class CWeapon;

class CBullet : public CRefObject {
public:
    explicit CBullet(CWeapon* weapon) : m_weapon(weapon) {}

    CWeapon* GetWeapon() const { return m_weapon; }

private:
    CWeapon* m_weapon;
};
