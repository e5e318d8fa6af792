/*
 * Parses weapon records with the units that may equip them, and looks weapons up by country and
 * type code. Text sections are numbered country * kWeaponTypes + slot, and ReadRecord derives the
 * country of the equippable units from that number. Lookups by key go through FindType, which
 * searches the stored type codes instead of computing the slot, because a loaded file may assign
 * other codes than the defaults. GetCount, in contrast, takes the slot's position.
 */
#include "game/data/WeaponData.h"

#include "game/data/CountryHeaders.h"
#include "game/data/DataListImpl.h"

namespace {

constexpr const char* kWeaponTypeHeaders[kWeaponTypes] = {
    "＜アサルトライフル（片手）＞",   "＜サブマシンガン（片手）＞",     "＜グレネードランチャー（片手）＞",
    "＜センサー（片手）＞",           "＜スナイパーライフル（両手）＞", "＜ハンドキャノン（両手）＞",
    "＜ショルダーキャノン（肩）＞",   "＜ミサイルランチャー（肩）＞",   "＜ロケットランチャー（肩）＞",
    "＜ショルダーマシンガン（肩）＞", "＜グレネードランチャー（肩）＞", "＜プローブ（補助）＞",
    "＜パッシブセンサー（補助）＞",   "＜マルチセンサー（補助）＞",     "＜手榴弾（補助）＞",
    "＜予備弾装（補助）＞",           "＜戦車砲（固定）＞",             "＜キャノン砲（固定）＞",
    "＜榴弾砲（固定）＞",             "＜マシンガン（固定）＞",         "＜機関砲（固定）＞",
    "＜ミサイルランチャー（固定）＞", "＜ロケットランチャー（固定）＞", "＜弾道ミサイル（固定）＞"};

constexpr ListWord kBulletKinds[] = {{"なし", -1},      {"ライフル弾", 0}, {"キャノン砲弾", 1}, {"グレネード弾", 2},
                                     {"ミサイル", 3}, {"ロケット弾", 4}, {"プローブ弾", 5}};

constexpr ListWord kCartridgeKinds[] = {
    {"なし", -1}, {"ライフル薬莢", 0}, {"キャノン砲薬莢", 1}, {"グレネード薬莢", 2}};

// Values are the unit types of UnitData.h. Type 24, the map object, has no word here, so the text
// cannot name it as a carrier.
constexpr ListWord kUnitTypeWords[] = {
    {"パワーローダー", 0}, {"戦車", 1},     {"装甲車（装軌車両）", 2}, {"装甲車（装輪車両）", 3},
    {"対空車両", 4},       {"トラック", 5}, {"対地砲台", 6},           {"対空砲台", 7},
    {"ＭＬＲＳ", 8},       {"野砲", 9},     {"ミサイルランチャー", 10}, {"レーダー", 11},
    {"歩兵", 12},          {"列車", 13},    {"戦闘機", 14},            {"爆撃機", 15},
    {"偵察機", 16},        {"輸送機", 17},  {"戦闘ヘリ", 18},          {"輸送ヘリ", 19},
    {"巡洋艦", 20},        {"駆逐艦", 21},  {"空母", 22},              {"潜水艦", 23}};

bool ReadBody(CListTextReader& in, WeaponRecord& r) {
    return in.Name(r.Name) && in.Text("ファイル名（左） : ", r.FileLeft) && in.Text("ファイル名（右） : ", r.FileRight) &&
           in.Real("重量 : ", r.Weight) && in.Int("同時発射弾数 : ", r.ShotsPerFire) &&
           in.Int("同時表示可能弾数 : ", r.PoolSize) && in.Int("発射間隔 : ", r.FireInterval) &&
           in.Real("発射初速 : ", r.MuzzleVelocity) && in.Real("射程距離 : ", r.Range) && in.Int("攻撃力 : ", r.Attack) &&
           in.Word("弾種類 : ", kBulletKinds, r.BulletKind) && in.Int("弾登録番号 : ", r.BulletReg) &&
           in.Int("弾数 : ", r.Ammo) && in.Word("薬莢種類 : ", kCartridgeKinds, r.CartridgeKind) &&
           in.Int("薬莢登録番号 : ", r.CartridgeReg) && in.Int("発射エフェクト : ", r.FireEffect) &&
           in.Int("発射開始音 : ", r.FireSound) && in.Int("発射ループ音 : ", r.FireLoopSound) &&
           in.Int("発射終了音 : ", r.FireEndSound) && in.Int("排莢音 : ", r.EjectSound) &&
           in.Int("センサー補正 : ", r.SensorBonus) && in.Int("レーダー補正 : ", r.RadarBonus) &&
           in.Text("説明 : ", r.Description);
}

// "装備可能ユニット", the count, then per entry its number, unit word and unit number from 1.
// A negative count is refused.
bool ReadUnits(CListTextReader& in, WeaponRecord& r, int32_t country) {
    int32_t count = 0;
    if (!in.Keyword("装備可能ユニット") || !in.Count(count)) {
        return false;
    }
    if (count < 0) {
        in.LogValueError("総数");
        return false;
    }
    for (int32_t k = 0; k < count; ++k) {
        // Entries are appended one by one without reserving, so an oversized count stops at the
        // first entry that fails to read. That unfinished entry remains in Units.
        UnitKey& key = r.Units.emplace_back();
        // The text gives no country for a unit; it is taken to be the weapon's own.
        key.Country = country;
        if (!in.RecordNumber(k + 1) || !in.Word("ユニット種類 : ", kUnitTypeWords, key.Type) ||
            !in.Int("登録番号 : ", key.Reg)) {
            return false;
        }
        // The text counts from 1, Reg from 0: 1 becomes 0, and 0 becomes -1.
        key.Reg = static_cast<int32_t>(static_cast<uint32_t>(key.Reg) - 1u);  // wraps, never overflows
    }
    return true;
}

}  // namespace

template class TDataList<WeaponListTraits>;

CWeaponData::~CWeaponData() = default;

std::string WeaponListTraits::SectionLabel(int section) {
    return CountryTypeLabel(section, kWeaponTypes, kWeaponTypeHeaders);
}

bool WeaponListTraits::SkipHeader(CListTextReader& in, int section) {
    return SkipCountryTypeHeader(in, section, kWeaponTypes, kWeaponTypeHeaders);
}

bool WeaponListTraits::ReadRecord(CListTextReader& in, WeaponRecord& r, int section) {
    // The quotient is the country: section 50 is country 2, slot 2.
    return ReadBody(in, r) && ReadUnits(in, r, section / kWeaponTypes);
}

std::optional<WeaponTypeSlot> CWeaponData::FindType(int country, int32_t typeCode) const {
    if (country < 0 || country >= kWeaponCountries) {
        return std::nullopt;
    }
    for (int slot = 0; slot < kWeaponTypes; ++slot) {
        const int section = country * kWeaponTypes + slot;
        if (m_typeCodes[section] == typeCode) {
            const std::vector<WeaponRecord>& records = m_sections[section];
            // An empty slot still counts as found, with Count 0 and null Records. Records points
            // into the list's own vector, so it must not be kept once that section changes.
            return WeaponTypeSlot{typeCode, static_cast<int32_t>(records.size()), records.empty() ? nullptr : records.data()};
        }
    }
    return std::nullopt;
}

const WeaponRecord* CWeaponData::GetData(const WeaponKey& key) const {
    std::optional<WeaponTypeSlot> slot = FindType(key.Country, key.Type);
    // The Count check also covers an empty slot: no Reg passes it, so the null Records is not
    // indexed.
    if (!slot || key.Reg < 0 || key.Reg >= slot->Count) {
        return nullptr;
    }
    return &slot->Records[key.Reg];
}

int32_t CWeaponData::GetCount(int country, int slot) const {
    if (country < 0 || country >= kWeaponCountries || slot < 0 || slot >= kWeaponTypes) {
        return 0;
    }
    return TDataList::GetCount(country * kWeaponTypes + slot);
}
