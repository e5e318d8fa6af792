#pragma once
// The per-frame input a controller hands to its unit. Always built cleared and copied whole;
// the reserved bytes stay zero.
#include <cmath>
#include <cstddef>
#include <cstdint>

class CUnit;
struct ActionState;

constexpr int kWeaponSlots = 11;

struct ControlBlock {
    float Forward = 0.0f;  // +1 forward, -1 backward
    float Turn = 0.0f;
    float Pitch = 0.0f;
    float Strafe = 0.0f;  // +1 right, -1 left
    uint8_t Dash = 0;
    uint8_t Reserved17 = 0;
    uint8_t Fire = 0;
    uint8_t Reserved19[2]{};
    uint8_t RadarToggle = 0;
    uint8_t RangeCycle = 0;
    uint8_t Reserved23[2]{};
    uint8_t WeaponSelect[kWeaponSlots]{};  // the first set byte selects that slot
    uint8_t ReservedSlots[kWeaponSlots]{};
    uint8_t Reserved47 = 0;
};
static_assert(sizeof(ControlBlock) == 48, "ControlBlock is a 48-byte record");
static_assert(offsetof(ControlBlock, Dash) == 16 && offsetof(ControlBlock, Fire) == 18 &&
                  offsetof(ControlBlock, RadarToggle) == 21 && offsetof(ControlBlock, RangeCycle) == 22 &&
                  offsetof(ControlBlock, WeaponSelect) == 25,
              "ControlBlock byte positions");

// The block a unit takes: every axis that is not finite (input from a remote peer or a
// damaged recording) counts as 0, so that no position or heading turns NaN for good.
inline ControlBlock WithFiniteAxes(const ControlBlock& block) {
    ControlBlock out = block;
    for (float* axis : {&out.Forward, &out.Turn, &out.Pitch, &out.Strafe}) {
        if (!std::isfinite(*axis)) *axis = 0.0f;
    }
    return out;
}

// The block a human player's actions give (local or remote): axes, dash, fire, radar keys
// and the weapon slot to select (the unit's selected slot, or its next weapon on either
// next-weapon action). Without a unit no weapon byte is set.
ControlBlock ControlFromActions(const ActionState& actions, CUnit* unit);

// Indexes of ActionState::actions that controllers read.
enum PlayerActionIndex {
    kActDash = 4,
    kActFire = 5,
    kActNextWeapon1 = 6,
    kActNextWeapon2 = 7,
    kActRangeCycle = 8,
    kActRadarToggle = 9,
    kActTargetEnemy = 10,
    kActTargetFriend = 11,
};
