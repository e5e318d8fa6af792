#pragma once
// The request the battle set-up hands to the weapon manager for one weapon slot.
#include <cstdint>

struct WeaponSetup {
    int32_t Country = 0;  // the carrying unit's country
    int32_t Type = 0;     // weapon type code
    int32_t Reg = 0;      // record within the type; below 0: no weapon
    uint8_t Left = 0;     // 1: the record's left-hand model, 0: the right-hand one
    float PowerFactor = 1.0f;  // taken as 1 outside (0, 2]
};
