#pragma once
// The 32-byte unit-state record the network carries for one unit (host to clients and back).
#include <cstdint>

struct NetUnitState {
    int32_t Tick = 0;
    int32_t UnitIndex = 0;  // only the low byte names the unit
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    int32_t Yaw = 0;
    int32_t Yaw2 = 0;
    int16_t WeaponSlot = 0;  // not used: the unit's own selected slot counts
    uint16_t Ammo = 0;       // of the weapon in the selected slot
};

static_assert(sizeof(NetUnitState) == 32, "NetUnitState is the 32-byte record of the network");
