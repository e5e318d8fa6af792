#pragma once
// Makes the weapons units carry from the weapon list (Data\Weapon). The manager owns every
// weapon it made (the units only point at them) and releases them when it goes, before the
// bullet, cartridge and effect managers.
#include <memory>
#include <string>

#include "engine/core/RefList.h"
#include "game/weapons/WeaponSetup.h"

class BulletMgr;
class CBattleWorld;
class CModel;
class CModelMgr;
class CWeapon;
class CWeaponData;
class CY3DVisualContext;
class CartridgeMgr;
class EffectMgr;
class SoundEffectMgr;
struct WeaponPlan;
struct WeaponRecord;

// What the weapon manager takes from the world. Without a visual context the models come from
// `models` (headless runs); a missing manager gives the weapons none of its objects.
struct WeaponMgrLinks {
    CY3DVisualContext* visual = nullptr;
    CModelMgr* models = nullptr;  // null: the visual context's model manager
    SoundEffectMgr* sounds = nullptr;
    BulletMgr* bullets = nullptr;
    CartridgeMgr* cartridges = nullptr;
    EffectMgr* effects = nullptr;
    const char* baseDirectory = "";
};

class WeaponMgr {
public:
    explicit WeaponMgr(CBattleWorld* world);
    explicit WeaponMgr(const WeaponMgrLinks& links);
    WeaponMgr(const WeaponMgr&) = delete;
    WeaponMgr& operator=(const WeaponMgr&) = delete;
    ~WeaponMgr();

    // A new weapon, owned by the manager; null when Reg < 0, the type has no class or the
    // list has no such record. A power factor outside (0, 2] becomes 1.0, in the request too.
    // A record whose capacity asks for a projectile or cartridge pool that cannot be made
    // within what its manager's budget has left (PoolCost.h; a rifle pool also holds at most
    // CRifleBullet::kMostEntries) makes no weapon and shows the weapon list's ".dat" box; the
    // other weapons are made as ever.
    CWeapon* CreateWeapon(WeaponSetup& setup);

    const CWeaponData* GetWeaponData() const { return m_weaponData.get(); }
    int32_t GetCount() const { return m_weapons.GetCount(); }
    // The weapons in creation order.
    CWeapon* GetFirstWeapon() const;
    // "<program folder>\Data\Weapon\".
    const std::string& GetWeaponFolder() const { return m_folder; }

    // The factor a set-up's power factor stands for.
    static float EffectivePowerFactor(float factor);

private:
    // The weapon, or null (nothing kept) when the record asks for pools that cannot be made.
    CWeapon* Build(const WeaponSetup& setup, const WeaponRecord& record, const WeaponPlan& plan);
    void FillParam(CWeapon* weapon, const WeaponRecord& record, const WeaponPlan& plan) const;
    void LoadModels(CWeapon* weapon, const WeaponPlan& plan) const;
    void MakeFlashes(CWeapon* weapon, const WeaponPlan& plan) const;
    // False when a pool the weapon asks for cannot be made of the record's entries.
    bool MakePools(CWeapon* weapon, const WeaponRecord& record, const WeaponPlan& plan) const;
    void MakeSounds(CWeapon* weapon, const WeaponPlan& plan) const;
    CModel* LoadModel(const std::string& path, uint32_t userValue, bool shadow) const;

    CY3DVisualContext* m_visual;
    CModelMgr* m_models;
    SoundEffectMgr* m_sounds;
    BulletMgr* m_bullets;
    CartridgeMgr* m_cartridges;
    EffectMgr* m_effects;
    std::string m_folder;
    std::unique_ptr<CWeaponData> m_weaponData;
    CRefList m_weapons;
};
