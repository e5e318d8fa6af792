#include "game/weapons/WeaponMgr.h"

#include "engine/core/DebugLog.h"
#include "game/battle/BattleWorld.h"
#include "game/data/WeaponData.h"
#include "game/weapons/Weapon.h"
#include "platform/encoding/Encoding.h"

WeaponMgr::WeaponMgr(CBattleWorld* world)
    : m_visual(world->GetVisualContext()),
      m_sounds(world->GetSoundEffectMgr()),
      m_bullets(world->GetBulletMgr()),
      m_cartridges(world->GetCartridgeMgr()),
      m_effects(world->GetEffectMgr()),
      m_weaponData(std::make_unique<CWeaponData>()) {
    DebugPrint("\n============================================== %s", "Initialize WeaponMgr");
    const std::string path = std::string(world->GetBaseDirectory()) + SJIS("\\Data\\Weapon\\武器リスト.dat");
    m_weaponData->Load(path.c_str());
}

WeaponMgr::~WeaponMgr() {
    DebugPrint("\n============================================== %s", "Destroy WeaponMgr");
    m_weapons.ReleaseAllAndUnlink();
}

float WeaponMgr::EffectivePowerFactor(float factor) { return factor > 0.0f && factor <= 2.0f ? factor : 1.0f; }

CWeapon* WeaponMgr::CreateWeapon(const WeaponSetup& setup) {
    if (setup.Reg < 0 || setup.Type < 0 || setup.Type >= kWeaponTypeCount) {
        return nullptr;
    }
    const WeaponRecord* record = m_weaponData->GetData(WeaponKey{setup.Country, setup.Type, setup.Reg});
    if (!record) {
        return nullptr;
    }
    auto* weapon = new CWeapon(setup.Type, setup.Reg);
    WeaponParams params;
    params.Weight = record->Weight;
    params.AttackPower = static_cast<int32_t>(static_cast<float>(record->Attack) * EffectivePowerFactor(setup.PowerFactor));
    params.Capacity = record->Ammo;
    params.Range = record->Range;
    weapon->SetData(params);
    weapon->SetLeft(setup.Left != 0);
    weapon->SetAmmo(record->Ammo);
    m_weapons.AddTail(weapon);
    return weapon;
}

CWeapon* WeaponMgr::GetFirstWeapon() const { return static_cast<CWeapon*>(m_weapons.GetHead()); }
