#pragma once
// The squad screen's fixed tables: slot names, the weapon types each slot offers, the
// two-handed types, the value a weapon row carries, and the portraits' cells.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

struct UnitRecord;

namespace squad {

constexpr int kMembers = 4;
constexpr int kSlots = 11;  // LH, RH, LS, RS, LP, RP, B1-B5
constexpr int kCarriedSlots = 6;  // LH..RP: the slots that count in the equipment weight
constexpr int kCrew = 11;
constexpr uint32_t kRowColour = 0xFFFFFF;  // rows and labels
constexpr int kPortraits = 12;
enum Slot : int32_t { kLH = 0, kRH = 1, kLS = 2, kRS = 3, kLP = 4, kRP = 5 };

struct OfferedType {
    int32_t type;
    const char* rowName;  // CP932
};

// The types a slot offers, in row order (none for B1-B5 and outside the slots).
std::span<const OfferedType> OfferedTypes(int32_t slot);
// Long and short slot names (CP932); slot B5 has the short name "B5" in both.
const char* SlotLongName(int32_t slot);
const char* SlotShortName(int32_t slot);
// The performance panel's type names by type code (type 5 reads "ハンドキャノン" there).
const char* PanelTypeName(int32_t type);
// Types 4 and 5 are carried in both hands.
inline bool IsTwoHanded(int32_t type) { return type == 4 || type == 5; }
// The left-side model for the left slots LH, LS and LP.
inline bool IsLeftSlot(int32_t slot) { return slot == kLH || slot == kLS || slot == kLP; }

// A figure truncated toward zero; one past the integers (a damaged list's infinity) shows the
// nearest, and one that is no number shows 0.
inline int32_t Truncated(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (v < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return int32_t(std::trunc(v));
}

// A line of the unit tab's performance panel: its format (CP932, one %d) and its figure.
struct PanelFigure {
    const char* format;
    int32_t value;
};
// The machine's figures in panel order: weight, search (the sensor range), armour (the
// durability), speed per hour and concealment.
std::array<PanelFigure, 5> UnitFigures(const UnitRecord& record);

// A weapon row's value: (type + 1) x 256 + record; 0 is the "なし" row. A record of 256 or
// more, whose value of that form would read back as a record of the next type, has the value
// (type + 1) x 65536 + record, above every value of the first form; -1 for a type outside 0 to
// 254 or a record past 65535.
inline constexpr int32_t kWideWeaponRows = 65536;
int32_t WeaponRowValue(int32_t type, int32_t reg);
inline int32_t RowType(int32_t value) { return value / (value >= kWideWeaponRows ? kWideWeaponRows : 256) - 1; }
inline int32_t RowReg(int32_t value) { return value % (value >= kWideWeaponRows ? kWideWeaponRows : 256); }

// The portrait cell of crew number n (0-11): group C (false) for 0-7, D (true) for 8-11.
struct PortraitCell {
    bool secondSheet;
    int32_t rect[4];
};
const PortraitCell& Portrait(int32_t n);

}  // namespace squad
