/*
 * Parses unit records from the list's text and looks them up by country and type. Both sides share
 * one numbering: a section is country * kUnitTypes + type, and the type index also selects the
 * section header and the sound tags. ReadRecord follows the text order, which differs from that of
 * Fields: body values, weapon slots, equipment and sprite area, the sounds of the unit type, then
 * the description. A step that fails ends the record with false and leaves the values stored so
 * far in r.
 */
#include "game/data/UnitData.h"

#include "game/data/CountryHeaders.h"
#include "game/data/DataListImpl.h"

#include <vector>

namespace {

// The position is the unit type, so the order must match the table in SoundTagsOf and the type
// numbers used in UnitKey.
constexpr const char* kUnitTypeHeaders[kUnitTypes] = {
    "＜パワーローダー＞", "＜戦車＞",     "＜装甲車（装軌車両）＞", "＜装甲車（装輪車両）＞", "＜対空車両＞",
    "＜トラック＞",       "＜対地砲台＞", "＜対空砲台＞",           "＜ＭＬＲＳ＞",           "＜野砲＞",
    "＜ミサイルランチャー＞", "＜レーダー＞", "＜歩兵＞",           "＜列車＞",               "＜戦闘機＞",
    "＜爆撃機＞",         "＜偵察機＞",   "＜輸送機＞",             "＜戦闘ヘリ＞",           "＜輸送ヘリ＞",
    "＜巡洋艦＞",         "＜駆逐艦＞",   "＜空母＞",               "＜潜水艦＞",             "＜マップオブジェクト＞"};

using SoundTags = std::vector<const char*>;

// In each of these lists a tag's position is its index in UnitRecord::Sounds. This one fills all
// kUnitSounds entries; a longer list would write past the array.
const SoundTags kLoaderSounds = {"足駆動音 : ",
                                 "足音（土）: ",
                                 "足音（水）: ",
                                 "足音（コンクリート）: ",
                                 "ジャンプ開始音 : ",
                                 "ジャンプ着地音（土）: ",
                                 "ジャンプ着地音（水）: ",
                                 "ジャンプ着地音（コンクリート）: ",
                                 "武器構える音 : ",
                                 "武器全て下ろす音 : ",
                                 "スモーク＆ＡＭＳ発射音 : ",
                                 "撃破音 : "};
const SoundTags kVehicleSounds = {"アイドリング音 : ", "走行音 : ", "撃破音 : "};
const SoundTags kTurretSounds = {"旋回音 : ", "撃破音 : "};
const SoundTags kTrainSounds = {"走行音 : ", "撃破音 : "};
const SoundTags kAircraftSounds = {"飛行音 : ", "撃破音 : "};
const SoundTags kTransportSounds = {"飛行音 : ", "飛行音（格納庫内） : ", "ハッチ開く音 : ", "射出音 : ", "撃破音 : "};
const SoundTags kShipSounds = {"移動音 : ", "撃破音 : "};
const SoundTags kObjectSounds = {"撃破音 : "};
const SoundTags kNoSounds = {};

// The type indexes the table unchecked and must be 0 to 24. Type 12, infantry, has no sound lines
// in the text.
const SoundTags& SoundTagsOf(int type) {
    static const SoundTags* const kByType[kUnitTypes] = {
        &kLoaderSounds,   &kVehicleSounds,  &kVehicleSounds,  &kVehicleSounds,   &kVehicleSounds,
        &kVehicleSounds,  &kTurretSounds,   &kTurretSounds,   &kVehicleSounds,   &kVehicleSounds,
        &kTurretSounds,   &kTurretSounds,   &kNoSounds,       &kTrainSounds,     &kAircraftSounds,
        &kAircraftSounds, &kAircraftSounds, &kTransportSounds, &kAircraftSounds, &kAircraftSounds,
        &kShipSounds,     &kShipSounds,     &kShipSounds,     &kShipSounds,      &kObjectSounds};
    return *kByType[type];
}

constexpr const char* kSlotTags[kUnitWeaponSlots] = {
    "左手武器 : ",   "右手武器 : ",   "左肩武器 : ",   "右肩武器 : ",   "左ポケット武器 : ", "右ポケット武器 : ",
    "本体武器１ : ", "本体武器２ : ", "本体武器３ : ", "本体武器４ : ", "本体武器５ : "};

constexpr ListWord kSlotModes[] = {{"選択可能", kSlotSelectable}, {"固定武装", kSlotFixed}, {"装備不可", kSlotNone}};

// Weapon names a fixed slot may name, by slot group, with the weapon type stored.
constexpr ListWord kLeftHandWeapons[] = {
    {"アサルトライフル", 0}, {"サブマシンガン", 1}, {"グレネードランチャー", 2}, {"センサー", 3}};
constexpr ListWord kRightHandWeapons[] = {{"アサルトライフル", 0},     {"サブマシンガン", 1},
                                          {"グレネードランチャー", 2}, {"センサー", 3},
                                          {"スナイパーライフル", 4},   {"ハンドキャノン", 5}};
constexpr ListWord kShoulderWeapons[] = {{"ショルダーキャノン", 6},   {"ミサイルランチャー", 7},
                                         {"ロケットランチャー", 8},   {"ショルダーマシンガン", 9},
                                         {"グレネードランチャー", 10}};
constexpr ListWord kPocketWeapons[] = {
    {"プローブ", 11}, {"パッシブセンサー", 12}, {"マルチセンサー", 13}, {"手榴弾", 14}, {"予備弾装", 15}};
constexpr ListWord kBodyWeapons[] = {{"戦車砲", 16},     {"キャノン砲", 17},         {"榴弾砲", 18},
                                     {"マシンガン", 19}, {"機関砲", 20},             {"ミサイルランチャー", 21},
                                     {"ロケットランチャー", 22}, {"弾道ミサイル", 23}};

// The same word can mean different weapon types, so the slot picks the table: "グレネードランチャー" is 2 in
// a hand and 10 on a shoulder. Slots 6 to 10 are the body slots.
std::span<const ListWord> WeaponsOfSlot(int slot) {
    switch (slot) {
    case 0:
        return kLeftHandWeapons;
    case 1:
        return kRightHandWeapons;
    case 2:
    case 3:
        return kShoulderWeapons;
    case 4:
    case 5:
        return kPocketWeapons;
    default:
        return kBodyWeapons;
    }
}

// A slot tag and its mode word; a fixed weapon is followed by its kind and number.
bool ReadSlot(CListTextReader& in, int slot, WeaponKey& key, int32_t& mode) {
    if (!in.Word(kSlotTags[slot], kSlotModes, mode)) {
        return false;
    }
    // Selectable and empty slots have no further lines in the text. Reg -1 marks them, since 0
    // could be a weapon number; Type is left as it was.
    if (mode != kSlotFixed) {
        key.Reg = -1;
        return true;
    }
    return in.Word("武器種類 : ", WeaponsOfSlot(slot), key.Type) && in.Int("武器番号 : ", key.Reg);
}

bool ReadSpeed(CListTextReader& in, const char* tag, float& speed) {
    if (!in.Real(tag, speed)) {
        return false;
    }
    // Converts km/h to world units per frame: 108 becomes 108 * 1000 / 216000 = 0.5. The divisor
    // equals 3600 * 60, seconds per hour times 60 frames.
    speed = speed * 1000.0f / 216000.0f;
    return true;
}

bool ReadBody(CListTextReader& in, UnitRecord& r) {
    if (!in.Name(r.Name) || !in.Text("ファイル名 : ", r.FileName) || !in.Text("型式名 : ", r.TypeName) ||
        !in.Real("重量 : ", r.Weight) || !in.Int("耐久値 : ", r.Durability) || !in.Int("前面装甲 : ", r.FrontArmor) ||
        !in.Int("背面装甲 : ", r.RearArmor) || !in.Int("側面装甲 : ", r.SideArmor) ||
        !in.Int("上面装甲 : ", r.TopArmor) || !in.Int("下面装甲 : ", r.BottomArmor) ||
        !ReadSpeed(in, "前進最高速度 : ", r.ForwardSpeed) || !ReadSpeed(in, "後進最高速度 : ", r.ReverseSpeed) ||
        !in.Real("駆動力 : ", r.DriveForce) || !in.Real("体旋回速度 : ", r.BodyTurnSpeed) ||
        !in.Real("腰旋回速度 : ", r.WaistTurnSpeed) || !in.Real("レーダーレンジ : ", r.RadarRange) ||
        !in.Real("センサーレンジ : ", r.SensorRange) || !in.Real("センサーアングル : ", r.SensorAngle)) {
        return false;
    }
    // Degrees to radians: 90 becomes about 1.5708. This runs after the whole chain has succeeded,
    // so a failed read leaves no half-converted angle.
    r.SensorAngle = r.SensorAngle / 180.0f * 3.1415927f;
    return in.Int("隠蔽力 : ", r.Concealment) && in.Int("積載数 : ", r.Load);
}

}  // namespace

template class TDataList<UnitListTraits>;

CUnitData::~CUnitData() = default;

std::string UnitListTraits::SectionLabel(int section) {
    return CountryTypeLabel(section, kUnitTypes, kUnitTypeHeaders);
}

bool UnitListTraits::SkipHeader(CListTextReader& in, int section) {
    return SkipCountryTypeHeader(in, section, kUnitTypes, kUnitTypeHeaders);
}

bool UnitListTraits::ReadRecord(CListTextReader& in, UnitRecord& r, int section) {
    if (!ReadBody(in, r)) {
        return false;
    }
    // Slots and SlotModes run in parallel: the same index gives a slot's weapon and its mode.
    for (int slot = 0; slot < kUnitWeaponSlots; ++slot) {
        if (!ReadSlot(in, slot, r.Slots[slot], r.SlotModes[slot])) {
            return false;
        }
    }
    if (!in.Int("デコイ : ", r.Decoy) || !in.Int("スモーク : ", r.Smoke) || !in.Int("撃破エフェクト : ", r.KillEffect) ||
        !in.Int("計器スプライト領域（左） : ", r.SpriteLeft) || !in.Int("計器スプライト領域（上） : ", r.SpriteTop) ||
        !in.Int("計器スプライト領域（右） : ", r.SpriteRight) ||
        !in.Int("計器スプライト領域（下） : ", r.SpriteBottom)) {
        return false;
    }
    // The remainder drops the country: section 37 is country 1, type 12, which reads no sounds.
    // Entries of Sounds beyond the type's tags are not written.
    const SoundTags& sounds = SoundTagsOf(section % kUnitTypes);
    for (size_t i = 0; i < sounds.size(); ++i) {
        if (!in.Int(sounds[i], r.Sounds[i])) {
            return false;
        }
    }
    return in.Text("説明 : ", r.Description);
}

int32_t CUnitData::GetCount(int country, int type) const {
    // Both parts are checked before they are combined, because a bad type would otherwise land in
    // another country: country 0 with type 25 gives section 25, which is country 1, type 0.
    if (country < 0 || country >= kUnitCountries || type < 0 || type >= kUnitTypes) {
        return 0;
    }
    return TDataList::GetCount(country * kUnitTypes + type);
}

const UnitRecord* CUnitData::GetData(const UnitKey* key) const {
    if (key == nullptr || key->Country < 0 || key->Country >= kUnitCountries || key->Type < 0 ||
        key->Type >= kUnitTypes) {
        return nullptr;
    }
    // Country 2, type 3 becomes section 53. Reg is not checked here but passed on to the base
    // lookup.
    return TDataList::GetData(ListKey{key->Country * kUnitTypes + key->Type, key->Reg});
}
