#pragma once
// Keys that select records of the data lists.
#include <cstdint>

// One record of a one-level list: section in the list's fixed order, 0-based index in it.
struct ListKey {
    int32_t section = 0;
    int32_t index = 0;
};

// One record of the unit list: country 0-2, unit type 0-24, 0-based record in that section.
struct UnitKey {
    int32_t Country = 0;
    int32_t Type = 0;
    int32_t Reg = 0;
};

// One record of the weapon list: country 0-2, weapon type code, 0-based record of that type.
struct WeaponKey {
    int32_t Country = 0;
    int32_t Type = 0;
    int32_t Reg = 0;
};
