#pragma once
// A 64-bit fingerprint of a battle's logical state, for comparing two runs of the same input:
// the frame, the end state, every unit (position, headings, durability, alive flag, control
// block, contact table), every squad member (status, controller kind and order) and the
// random generator. Built from explicit little-endian bytes (FNV-1a), never from struct
// memory, so padding and addresses cannot reach it.
#include <cstdint>

class CBattleWorld;

class BattleChecksum {
public:
    static uint64_t Compute(const CBattleWorld& world);
};
