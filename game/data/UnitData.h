#pragma once
// The unit list "ユニットリスト" (Data\Unit): 3 countries x 25 unit types, selected by UnitKey.
#include "game/data/DataList.h"

constexpr int kUnitCountries = 3;  // the countries of CountryHeaders.h
constexpr int kUnitTypes = 25;
constexpr int kUnitWeaponSlots = 11;  // LH, RH, LS, RS, LP, RP, B1-B5
constexpr int kUnitSounds = 12;

// Weapon slot modes.
enum UnitSlotMode : int32_t { kSlotSelectable = 0, kSlotFixed = 1, kSlotNone = 2 };

struct UnitRecord {
    char FileName[260];  // model file in Data\Unit
    char Name[64];
    char TypeName[64];
    char Description[256];
    float Weight;
    float RadarRange;
    float SensorRange;
    float SensorAngle;  // radians (degrees in the text)
    int32_t Durability;
    int32_t FrontArmor;
    int32_t RearArmor;
    int32_t SideArmor;
    int32_t TopArmor;
    int32_t BottomArmor;
    float ForwardSpeed;  // world units per frame (km/h in the text)
    float ReverseSpeed;
    float DriveForce;
    float BodyTurnSpeed;   // 16-bit angle units per frame
    float WaistTurnSpeed;
    int32_t Decoy;
    int32_t Smoke;
    int32_t KillEffect;    // index in the effect section "＜爆発＞"; negative: none
    int32_t Concealment;
    int32_t Load;
    WeaponKey Slots[kUnitWeaponSlots];    // fixed weapon's Type and Reg; Reg -1 otherwise
    int32_t SlotModes[kUnitWeaponSlots];  // UnitSlotMode
    int32_t SpriteLeft;                   // the unit's picture in the console's unit image
    int32_t SpriteTop;
    int32_t SpriteRight;
    int32_t SpriteBottom;
    int32_t Sounds[kUnitSounds];  // numbers from 1 in the sound section "＜ユニット用音＞"
};

struct UnitListTraits : TListTraitsDefaults {
    using Record = UnitRecord;
    static constexpr int kSections = kUnitCountries * kUnitTypes;
    static constexpr size_t kRecordBytes = 964;
    static constexpr ListNames kNames{"ユニットリスト", "CUnitData"};

    static std::string SectionLabel(int section);
    static bool SkipHeader(CListTextReader& in, int section);
    static bool ReadRecord(CListTextReader& in, UnitRecord& r, int section);

    template <class V, class R>
    static void Fields(V& v, R& r) {
        v.Text("ファイル名", r.FileName);
        v.Text("名称", r.Name);
        v.Text("型式名", r.TypeName);
        v.Text("説明", r.Description);
        v.Real("重量", r.Weight);
        v.Real("レーダーレンジ", r.RadarRange);
        v.Real("センサーレンジ", r.SensorRange);
        v.Real("センサーアングル", r.SensorAngle);
        v.Int("耐久値", r.Durability);
        v.Int("前面装甲", r.FrontArmor);
        v.Int("背面装甲", r.RearArmor);
        v.Int("側面装甲", r.SideArmor);
        v.Int("上面装甲", r.TopArmor);
        v.Int("下面装甲", r.BottomArmor);
        v.Real("前進最高速度", r.ForwardSpeed);
        v.Real("後進最高速度", r.ReverseSpeed);
        v.Real("駆動力", r.DriveForce);
        v.Real("体旋回速度", r.BodyTurnSpeed);
        v.Real("腰旋回速度", r.WaistTurnSpeed);
        v.Int("デコイ", r.Decoy);
        v.Int("スモーク", r.Smoke);
        v.Int("撃破エフェクト", r.KillEffect);
        v.Int("隠蔽力", r.Concealment);
        v.Int("積載数", r.Load);
        for (auto& slot : r.Slots) {
            v.Key("武器", slot);
        }
        for (auto& mode : r.SlotModes) {
            v.Int("武器モード", mode);
        }
        v.Int("計器スプライト領域（左）", r.SpriteLeft);
        v.Int("計器スプライト領域（上）", r.SpriteTop);
        v.Int("計器スプライト領域（右）", r.SpriteRight);
        v.Int("計器スプライト領域（下）", r.SpriteBottom);
        for (auto& sound : r.Sounds) {
            v.Int("音", sound);
        }
    }
};

extern template class TDataList<UnitListTraits>;

class CUnitData : public TDataList<UnitListTraits> {
public:
    ~CUnitData() override;

    // Records of (country, type); 0 outside 0-2 and 0-24.
    int32_t GetCount(int country, int type) const;
    // Null for a null key, or a country, type or Reg outside the list.
    const UnitRecord* GetData(const UnitKey* key) const;
};
