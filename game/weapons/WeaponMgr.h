#pragma once
// Makes the weapons units carry from the weapon list (Data\Weapon). The manager owns every
// weapon it made (the units only point at them) and releases them when it goes, after the
// units are gone.
#include <memory>
#include <string>

#include "engine/core/RefList.h"
#include "game/weapons/WeaponSetup.h"

class BulletMgr;
class CBattleWorld;
class CWeapon;
class CWeaponData;
class CY3DVisualContext;
class CartridgeMgr;
class EffectMgr;
class SoundEffectMgr;

class WeaponMgr {
public:
    // Takes the world's visual context and its sound-effect, bullet, cartridge and effect
    // managers, which must exist already.
    explicit WeaponMgr(CBattleWorld* world);
    WeaponMgr(const WeaponMgr&) = delete;
    WeaponMgr& operator=(const WeaponMgr&) = delete;
    ~WeaponMgr();

    // A new weapon, owned by the manager, with the record's parameters, its
    // attack power times the power factor; null when Reg < 0, the type is outside 0-23 or the
    // list has no such record.
    CWeapon* CreateWeapon(const WeaponSetup& setup);

    const CWeaponData* GetWeaponData() const { return m_weaponData.get(); }
    int32_t GetCount() const { return m_weapons.GetCount(); }
    // The weapons in creation order.
    CWeapon* GetFirstWeapon() const;

    // The factor a set-up's power factor stands for.
    static float EffectivePowerFactor(float factor);

private:
    CY3DVisualContext* m_visual;
    SoundEffectMgr* m_sounds;
    BulletMgr* m_bullets;
    CartridgeMgr* m_cartridges;
    EffectMgr* m_effects;
    std::unique_ptr<CWeaponData> m_weaponData;
    CRefList m_weapons;
};
