#pragma once
// The input recorder's per-frame records: the player's actions and the fixed keys.
// Plain records; users value-initialise them ({}) before filling.
#include <cstdint>

// The player's actions of one frame.
struct ActionState {
    float MouseY;         // vertical mouse movement / 10, within -1..1
    float MouseX;         // horizontal mouse movement / 10, within -1..1
    float Forward;        // +1 forward (action 0), -1 backward (action 1 wins)
    float Strafe;         // +1 right (action 3), -1 left (action 2 wins)
    float Wheel;          // wheel / 1000, within -1..1
    uint8_t Actions[12];  // actions 0..11 in key-binding order: 1 or 0
};
static_assert(sizeof(ActionState) == 32, "ActionState is a 32-byte record");

// Fixed keys, each 1 in the frame its key was pressed.
struct KeyFlags {
    uint8_t F;
    uint8_t P;
    uint8_t Function[12];  // F1..F12
    uint8_t Tab;
    uint8_t CtrlQ;
};
static_assert(sizeof(KeyFlags) == 16, "KeyFlags is a 16-byte record");
