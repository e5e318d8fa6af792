/*
 * Creates weapons from the weapon list and keeps them until the manager is destroyed. CreateWeapon
 * turns away types without a class, finds the record for the country, type and number, and has
 * Build assemble the object from that record and the plan made by PlanWeapon. Build's helpers read
 * each other's results, so their order matters. A finished weapon joins m_weapons; one whose pools
 * are too large is released and an error is shown.
 */
#include "game/weapons/WeaponMgr.h"

#include <cstdio>

#include "engine/core/DebugLog.h"
#include "engine/render/Model.h"
#include "engine/render/ModelMgr.h"
#include "engine/render/Y3DVisualContext.h"
#include "game/battle/BattleWorld.h"
#include "game/data/ListFile.h"
#include "game/data/WeaponData.h"
#include "game/shell/SoundEffectMgr.h"
#include "game/weapons/Bullet.h"
#include "game/weapons/BulletMgr.h"
#include "game/weapons/Cartridge.h"
#include "game/weapons/CartridgeMgr.h"
#include "game/weapons/EffectMgr.h"
#include "game/weapons/WeaponGun.h"
#include "game/weapons/WeaponHandSensor.h"
#include "game/weapons/WeaponLauncher.h"
#include "game/weapons/WeaponMachinegun.h"
#include "game/weapons/WeaponMgrPlan.h"
#include "game/weapons/WeaponPocket.h"
#include "platform/encoding/Encoding.h"

namespace {

constexpr uint32_t kWeaponModelValue = 256;

// Copies the managers out of the world, which must not be null. The models link is not set here,
// so it keeps its default; when that is null the constructor takes the visual context's model
// manager.
WeaponMgrLinks LinksOf(CBattleWorld* world) {
    WeaponMgrLinks links;
    links.visual = world->GetVisualContext();
    links.sounds = world->GetSoundEffectMgr();
    links.bullets = world->GetBulletMgr();
    links.cartridges = world->GetCartridgeMgr();
    links.effects = world->GetEffectMgr();
    links.baseDirectory = world->GetBaseDirectory();
    return links;
}

// Build uses the result without a null check, so each type that ClassOfType accepts needs a case
// here. The class made must also fit the plan, because LoadModels, MakeFlashes and MakeSounds cast
// to it unchecked.
CWeapon* MakeWeapon(int32_t type, CY3DVisualContext* v) {
    switch (type) {
        case kWeaponAssaultRifle: return new CWeaponHandAssaultRifle(v);
        case kWeaponSubMachineGun: return new CWeaponHandSubMuchinegun(v);
        case kWeaponGrenadeLauncher: return new CWeaponHandGrenadeLauncher(v);
        case kWeaponHandSensor: return new CWeaponHandSensor(v);
        case kWeaponSniperRifle: return new CWeaponBHandSniperRifle(v);
        case kWeaponHandCannon: return new CWeaponBHandCannon(v);
        case kWeaponShoulderCannon: return new CWeaponShoulderCannon(v);
        case kWeaponShoulderMissile: return new CWeaponShoulderMissile(v);
        case kWeaponShoulderRocket: return new CWeaponShoulderRocket(v);
        case kWeaponShoulderMachineGun: return new CWeaponShoulderMachinegun(v);
        case kWeaponShoulderGrenade: return new CWeaponShoulderGrenadeLauncher(v);
        case kWeaponProbe: return new CWeaponPocketProve(v);
        case kWeaponPassiveSensor: return new CWeaponPocketPassiveSensor(v);
        case kWeaponMultiSensor: return new CWeaponPocketMultiSensor(v);
        case kWeaponSpareMagazine: return new CWeaponPocketMagazine(v);
        case kWeaponTankCannon: return new CWeaponBodyTankCannon(v);
        case kWeaponBodyMachineGun: return new CWeaponBodyMachinegun(v);
        case kWeaponBodyMissile: return new CWeaponBodyMissile(v);
        default: return nullptr;
    }
}

}  // namespace

WeaponMgr::WeaponMgr(CBattleWorld* world) : WeaponMgr(LinksOf(world)) {}

WeaponMgr::WeaponMgr(const WeaponMgrLinks& links)
    : m_visual(links.visual),
      m_models(links.models ? links.models : (links.visual ? links.visual->GetModelMgr() : nullptr)),
      m_sounds(links.sounds),
      m_bullets(links.bullets),
      m_cartridges(links.cartridges),
      m_effects(links.effects),
      m_folder(std::string(links.baseDirectory ? links.baseDirectory : "") + "\\Data\\Weapon\\"),
      m_weaponData(std::make_unique<CWeaponData>()) {
    DebugPrint("\n============================================== %s", "Initialize WeaponMgr");
    m_weaponData->Load((m_folder + SJIS("武器リスト.dat")).c_str());
}

WeaponMgr::~WeaponMgr() {
    DebugPrint("\n============================================== %s", "Destroy WeaponMgr");
    m_weapons.ReleaseAllAndUnlink();
}

// Accepts factors above 0 up to and including 2: 1.5 and 2.0 pass, while 0, -1, 2.5 and NaN give
// 1.0.
float WeaponMgr::EffectivePowerFactor(float factor) { return factor > 0.0f && factor <= 2.0f ? factor : 1.0f; }

CWeapon* WeaponMgr::GetFirstWeapon() const { return static_cast<CWeapon*>(m_weapons.GetHead()); }

CWeapon* WeaponMgr::CreateWeapon(WeaponSetup& setup) {
    if (setup.Reg < 0 || ClassOfType(setup.Type) == WeaponClass::kNone) {
        return nullptr;
    }
    DebugPrint("\n○ %s / (WeaponType : %d, Reg : %d) Start", CreatorOfType(setup.Type), setup.Type, setup.Reg);
    const WeaponRecord* record = m_weaponData->GetData(WeaponKey{setup.Country, setup.Type, setup.Reg});
    if (!record) {
        return nullptr;  // the request is left as it came
    }
    // Written back into the caller's request, and before planning, so that the plan and the weapon
    // work with the same factor.
    setup.PowerFactor = EffectivePowerFactor(setup.PowerFactor);
    CWeapon* weapon = Build(setup, *record, PlanWeapon(setup, *record, m_folder));
    if (!weapon) {
        // The list asks this weapon for pools that cannot be made: it fails alone.
        DebugPrint("WeaponMgr::CreateWeapon 同時表示可能弾数 エラー(%d)(%d)(%d)", setup.Type, setup.Reg, record->PoolSize);
        ShowListOpenError(WeaponListTraits::kNames.list, ListFileKind::Binary);
        return nullptr;
    }
    m_weapons.AddTail(weapon);
    return weapon;
}

// The order follows what each step reads. FillParam needs the power factor for the attack power,
// MakePools needs the parameters, and MakeFlashes needs the frames found by LoadModels. Reload
// comes last, when the parameters and the model are in place. If the pools fail, the weapon is
// released here, before it has sounds or a place in the list.
CWeapon* WeaponMgr::Build(const WeaponSetup& setup, const WeaponRecord& record, const WeaponPlan& plan) {
    CWeapon* weapon = MakeWeapon(setup.Type, m_visual);
    weapon->SetKey(setup.Country, setup.Type, setup.Reg);
    weapon->SetMountSlot(plan.mountSlot);
    weapon->SetPowerFactor(setup.PowerFactor);
    FillParam(weapon, record, plan);
    LoadModels(weapon, plan);
    MakeFlashes(weapon, plan);
    if (!MakePools(weapon, record, plan)) {
        weapon->Release();
        return nullptr;
    }
    MakeSounds(weapon, plan);
    weapon->Reload();
    return weapon;
}

void WeaponMgr::FillParam(CWeapon* weapon, const WeaponRecord& r, const WeaponPlan& plan) const {
    WeaponParam& p = weapon->GetData();
    // snprintf cuts a longer name to fit and still ends it with a zero.
    std::snprintf(p.Name, sizeof p.Name, "%s", r.Name);
    p.Weight = r.Weight;
    p.ShotsPerPull = r.ShotsPerFire;
    // Capacity is the number of pool entries, used for projectiles and cases alike, while Magazine
    // below takes the record's ammunition count.
    p.Capacity = r.PoolSize;
    p.FireInterval = r.FireInterval;
    p.MuzzleVelocity = r.MuzzleVelocity;
    p.Range = r.Range;
    p.AttackPower = AttackPowerOf(r.Attack, weapon->GetPowerFactor(), plan.scaledAttack);
    p.BulletType = r.BulletKind;
    p.BulletNumber = r.BulletReg;
    p.Magazine = r.Ammo;
    p.SensorCorrection = uint32_t(r.SensorBonus);
    p.RadarCorrection = uint32_t(r.RadarBonus);
}

CModel* WeaponMgr::LoadModel(const std::string& path, uint32_t userValue, bool shadow) const {
    if (!m_models) {
        return nullptr;
    }
    ModelDesc desc;
    std::snprintf(desc.name, sizeof desc.name, "%s", path.c_str());
    desc.userValue = userValue;
    desc.animationChannels = 1;
    desc.shadow = shadow;
    return m_models->CreateModel(desc);
}

void WeaponMgr::LoadModels(CWeapon* weapon, const WeaponPlan& plan) const {
    // Without a model path there are no frames to read, so the muzzle count and the bracket are
    // skipped too.
    if (plan.modelPath.empty()) {
        return;
    }
    weapon->SetModel(LoadModel(plan.modelPath, kWeaponModelValue, true));
    weapon->LoadFrameInfo(FrameInfoPath(plan.modelPath).c_str());
    // Has to follow LoadFrameInfo, since only frames already found are counted; two frames give a
    // muzzle count of 2.
    int32_t muzzles = 0;
    for (int i = 0; i < kWeaponFrames; ++i) muzzles += weapon->GetFrame(i) ? 1 : 0;
    weapon->SetMuzzleCount(muzzles);
    if (CModel* model = weapon->GetModel()) {
        model->SetFog(true, -1);
        model->SetCullingEnabled(true);
    }
    // The barrel is looked up in the model, so this has to follow SetModel. The cast holds only if
    // the plan sets barrelFrame for the shoulder machine gun alone.
    if (plan.barrelFrame) {
        static_cast<CWeaponShoulderMachinegun*>(weapon)->FindBarrelFrame();
    }
    if (!plan.bracketPath.empty()) {
        weapon->SetMountModel(LoadModel(plan.bracketPath, 0, false));
        if (CModel* bracket = weapon->GetMountModel()) bracket->SetCullingEnabled(true);
    }
}

void WeaponMgr::MakeFlashes(CWeapon* weapon, const WeaponPlan& plan) const {
    if (!plan.flash || !m_effects) {
        return;
    }
    if (plan.kind == WeaponClass::kGun) {
        static_cast<CWeaponGun*>(weapon)->SetMuzzleFlash(m_effects->CreateEffect(*plan.flash));
        return;
    }
    if (plan.kind != WeaponClass::kMachineGun) {
        return;
    }
    auto* gun = static_cast<CWeaponMachinegun*>(weapon);
    // One flash on frame 0, or one on every muzzle frame there is.
    const int frames = plan.flashPerMuzzle ? kWeaponFrames : 1;
    for (int i = 0; i < frames; ++i) {
        // Without flashPerMuzzle the single flash goes to slot 0 even when frame 0 is missing;
        // StartBurst then leaves it unlit.
        if (!plan.flashPerMuzzle || weapon->GetFrame(i)) {
            gun->SetMuzzleFlash(i, m_effects->CreateEffect(*plan.flash));
        }
    }
}

// False means that a pool was too large, not that one is absent. When the plan asks for no pool,
// or its manager is null, the weapon is still built without it.
bool WeaponMgr::MakePools(CWeapon* weapon, const WeaponRecord& r, const WeaponPlan& plan) const {
    const WeaponParam& p = weapon->GetData();
    if (plan.pool && m_bullets) {
        BulletSetup setup;
        setup.Type = p.BulletType;
        setup.Number = p.BulletNumber;
        setup.EntryCount = p.Capacity;
        setup.Damage = p.AttackPower;
        setup.Speed = p.MuzzleVelocity;
        // Only the range given to the projectiles is scaled: with a range of 400 and a factor of
        // 1.5 they get 600, while p.Range stays 400.
        setup.Range = plan.rangeByFactor ? p.Range * weapon->GetPowerFactor() : p.Range;
        setup.Weapon = weapon;
        weapon->SetBulletPool(m_bullets->CreateBullet(setup));
        if (m_bullets->WasTooLarge()) return false;
    }
    if (plan.cartridges && m_cartridges) {
        const CartridgeRequest request{r.CartridgeKind, r.CartridgeReg, p.Capacity, weapon};
        weapon->SetCartridgePool(m_cartridges->CreateCartridge(request));
        if (m_cartridges->WasTooLarge()) return false;
    }
    return true;
}

void WeaponMgr::MakeSounds(CWeapon* weapon, const WeaponPlan& plan) const {
    auto sound = [this, &plan](size_t i) {
        // An index past the end of the plan's list gives null, so a machine gun with two sounds
        // listed gets a start and a loop but no end sound or click.
        return m_sounds && i < plan.sounds.size() ? m_sounds->CreateSoundEffect(plan.sounds[i]) : nullptr;
    };
    switch (plan.kind) {
        case WeaponClass::kGun: {
            auto* gun = static_cast<CWeaponGun*>(weapon);
            gun->SetFireSound(sound(0));
            // The click is the last of a gun's sounds when it has one.
            const bool click = plan.sounds.size() > 1 && plan.sounds.back().number == kDryFireSound;
            // A lone sound is taken as the fire sound even if its number is kDryFireSound. With
            // three listed, the click comes from index 2.
            if (click) gun->SetDryFireSound(sound(plan.sounds.size() - 1));
            break;
        }
        case WeaponClass::kMachineGun:
            static_cast<CWeaponMachinegun*>(weapon)->SetSounds(sound(0), sound(1), sound(2), sound(3));
            break;
        case WeaponClass::kHandSensor: static_cast<CWeaponHandSensor*>(weapon)->SetSounds(sound(0), sound(1)); break;
        case WeaponClass::kProbeLauncher: static_cast<CWeaponPocketProve*>(weapon)->SetSounds(sound(0), sound(1)); break;
        default: break;
    }
}
