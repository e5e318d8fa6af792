#pragma once
// The weapon list "武器リスト" (Data\Weapon): 3 countries x 24 weapon-type slots, each with a
// type code; every weapon lists the units that may equip it.
#include "game/data/DataList.h"

#include <optional>
#include <vector>

constexpr int kWeaponCountries = 3;  // the countries of CountryHeaders.h
constexpr int kWeaponTypes = 24;

struct WeaponRecord {
    char FileLeft[260];   // model for a left-hand mount, in Data\Weapon
    char FileRight[260];  // model for a right-hand mount (the menus show this one)
    char Name[64];
    char Description[256];
    float Weight;
    int32_t ShotsPerFire;
    int32_t PoolSize;      // projectiles of this weapon that can exist at once
    int32_t FireInterval;  // frames
    float MuzzleVelocity;
    float Range;
    int32_t Attack;
    int32_t BulletKind;     // projectile-list section; -1 none
    int32_t BulletReg;      // 0-based record in that section
    int32_t Ammo;
    int32_t CartridgeKind;  // cartridge-list section; -1 none
    int32_t CartridgeReg;
    int32_t FireEffect;     // index in the effect section "＜武器発射＞"
    int32_t FireSound;      // numbers from 1 in the sound section "＜武器用音＞"
    int32_t FireLoopSound;
    int32_t FireEndSound;
    int32_t EjectSound;
    int32_t SensorBonus;
    int32_t RadarBonus;
    std::vector<UnitKey> Units;  // units that may equip the weapon
};

// One type slot of a country, as FindType answers it.
struct WeaponTypeSlot {
    int32_t TypeCode;
    int32_t Count;
    const WeaponRecord* Records;
};

struct WeaponListTraits : TListTraitsDefaults {
    using Record = WeaponRecord;
    static constexpr int kSections = kWeaponCountries * kWeaponTypes;
    // The fixed part of a record in the file; 12 bytes follow per equippable unit.
    static constexpr size_t kRecordBytes = 920;
    static constexpr ListNames kNames{"武器リスト", "CWeaponData"};
    static constexpr bool kTypeCodes = true;

    // Slot s holds type code s within its country until a file says otherwise.
    static int32_t TypeCodeOf(int section) { return section % kWeaponTypes; }
    static std::string SectionLabel(int section);
    static bool SkipHeader(CListTextReader& in, int section);
    static bool ReadRecord(CListTextReader& in, WeaponRecord& r, int section);

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v.Text("ファイル名（左）", r.FileLeft);
        v.Text("ファイル名（右）", r.FileRight);
        v.Text("名称", r.Name);
        v.Text("説明", r.Description);
        v.Real("重量", r.Weight);
        v.Int("同時発射弾数", r.ShotsPerFire);
        v.Int("同時表示可能弾数", r.PoolSize);
        v.Int("発射間隔", r.FireInterval);
        v.Real("発射初速", r.MuzzleVelocity);
        v.Real("射程距離", r.Range);
        v.Int("攻撃力", r.Attack);
        v.Int("弾種類", r.BulletKind);
        v.Int("弾登録番号", r.BulletReg);
        v.Int("弾数", r.Ammo);
        v.Int("薬莢種類", r.CartridgeKind);
        v.Int("薬莢登録番号", r.CartridgeReg);
        v.Int("発射エフェクト", r.FireEffect);
        v.Int("発射開始音", r.FireSound);
        v.Int("発射ループ音", r.FireLoopSound);
        v.Int("発射終了音", r.FireEndSound);
        v.Int("排莢音", r.EjectSound);
        v.Int("センサー補正", r.SensorBonus);
        v.Int("レーダー補正", r.RadarBonus);
        v.Keys("装備可能ユニット", r.Units);
    }
};

extern template class TDataList<WeaponListTraits>;

class CWeaponData : public TDataList<WeaponListTraits> {
public:
    ~CWeaponData() override;

    // The country's first slot with the type code, or nothing.
    std::optional<WeaponTypeSlot> FindType(int country, int32_t typeCode) const;
    // Null when the country is outside 0-2, no slot has the key's type or Reg is out of range.
    const WeaponRecord* GetData(const WeaponKey& key) const;
    // The record count of slot number slot (by position) of the country; 0 outside the list.
    int32_t GetCount(int country, int slot) const;
    // The type code of a slot by its position in the list (0-71); -1 outside.
    int32_t GetTypeCode(int section) const {
        return section >= 0 && section < kSectionCount ? m_typeCodes[section] : -1;
    }
};
