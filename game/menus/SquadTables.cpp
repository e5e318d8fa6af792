/*
 * Keeps constant tables in file-local arrays and answers lookups on them by slot, type code or
 * crew number. An index outside a table gives an empty span, an empty string or the nearest
 * portrait, so a text lookup here does not return null. Type codes 0 to 15 tie the tables
 * together: a row offered for a slot carries the code that PanelTypeName and WeaponRowValue take.
 */
#include "game/menus/SquadTables.h"

#include <algorithm>

#include "game/data/UnitData.h"
#include "platform/encoding/Encoding.h"

namespace squad {

namespace {

// The two-handed types 4 and 5 must stay last, because OfferedTypes cuts the left hand's list
// after the first four entries.
const OfferedType kHandTypes[] = {{0, SJIS("アサルトライフル")}, {1, SJIS("サブマシンガン")},
                                  {2, SJIS("グレネードランチャー")}, {3, SJIS("センサー")},
                                  {4, SJIS("スナイパーライフル")}, {5, SJIS("キャノン")}};
const OfferedType kShoulderTypes[] = {{6, SJIS("キャノン")}, {7, SJIS("ミサイルランチャー")},
                                      {8, SJIS("ロケットランチャー")}, {9, SJIS("マシンガン")},
                                      {10, SJIS("グレネードランチャー")}};
const OfferedType kPocketTypes[] = {{11, SJIS("プローブ")}, {12, SJIS("パッシブセンサー")}, {13, SJIS("マルチセンサー")},
                                    {14, SJIS("ハンドグレネード")}, {15, SJIS("マガジン")}};

const char* const kLongNames[kSlots] = {SJIS("左手"),  SJIS("右手"),  SJIS("左肩"),       SJIS("右肩"),
                                        SJIS("左ポケット"), SJIS("右ポケット"), SJIS("本体１"), SJIS("本体２"),
                                        SJIS("本体３"), SJIS("本体４"), "B5"};
const char* const kShortNames[kSlots] = {"LH", "RH", "LS", "RS", "LP", "RP", "B1", "B2", "B3", "B4", "B5"};

// Indexed by type code, so the order is fixed: 0 to 5 are the hand types, 6 to 10 the shoulder
// types, 11 to 15 the pocket types.
const char* const kPanelTypeNames[16] = {
    SJIS("アサルトライフル"), SJIS("サブマシンガン"), SJIS("グレネードランチャー"), SJIS("センサー"),
    SJIS("スナイパーライフル"), SJIS("ハンドキャノン"), SJIS("キャノン"), SJIS("ミサイルランチャー"),
    SJIS("ロケットランチャー"), SJIS("マシンガン"), SJIS("グレネードランチャー"), SJIS("プローブ"),
    SJIS("パッシブセンサー"), SJIS("マルチセンサー"), SJIS("ハンドグレネード"), SJIS("マガジン")};

const PortraitCell kPortraitCells[kPortraits] = {
    {false, {1, 1, 235, 380}},   {false, {237, 1, 440, 381}}, {false, {442, 1, 642, 381}},
    {false, {644, 1, 894, 380}}, {false, {1, 387, 220, 767}}, {false, {222, 387, 478, 766}},
    {false, {480, 387, 680, 766}}, {false, {682, 387, 873, 766}}, {true, {1, 1, 202, 380}},
    {true, {204, 1, 429, 381}},  {true, {431, 1, 632, 380}},  {true, {634, 1, 834, 380}}};

}  // namespace

std::span<const OfferedType> OfferedTypes(int32_t slot) {
    switch (slot) {
    case kLH: return std::span(kHandTypes, 4);
    case kRH: return std::span(kHandTypes);
    case kLS:
    case kRS: return std::span(kShoulderTypes);
    case kLP:
    case kRP: return std::span(kPocketTypes);
    default: return {};
    }
}

const char* SlotLongName(int32_t slot) { return slot >= 0 && slot < kSlots ? kLongNames[slot] : ""; }
const char* SlotShortName(int32_t slot) { return slot >= 0 && slot < kSlots ? kShortNames[slot] : ""; }
// The speed factor is 60 x 60 x 60 / 1000 = 216, so a ForwardSpeed of 0.25 shows as 54.
std::array<PanelFigure, 5> UnitFigures(const UnitRecord& record) {
    return {{
        {SJIS("重量 : %d"), Truncated(record.Weight)},
        {SJIS("索敵 : %d"), Truncated(record.SensorRange)},
        {SJIS("装甲 : %d"), record.Durability},
        {SJIS("速度 : %d"), Truncated(record.ForwardSpeed * 60.0f * 60.0f * 60.0f / 1000.0f)},
        {SJIS("隠蔽 : %d"), record.Concealment},
    }};
}

const char* PanelTypeName(int32_t type) { return type >= 0 && type < 16 ? kPanelTypeNames[type] : ""; }

int32_t WeaponRowValue(int32_t type, int32_t reg) {
    // The limit of 254 keeps the two forms apart: the highest short value is 255 x 256 + 255 =
    // 65535, one below kWideWeaponRows. Type 2 with record 5 gives 773 and with record 300 gives
    // 196908; RowType reads 2 from both.
    if (type < 0 || type > 254 || reg < 0 || reg >= kWideWeaponRows) return -1;
    return reg < 256 ? (type + 1) * 256 + reg : (type + 1) * kWideWeaponRows + reg;
}

const PortraitCell& Portrait(int32_t n) { return kPortraitCells[std::clamp(n, 0, kPortraits - 1)]; }

}  // namespace squad
