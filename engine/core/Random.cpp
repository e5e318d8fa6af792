/*
 * Produces a repeatable sequence of 32-bit words from a seed. SetSeed fills the state and marks it
 * used up, so the first GetRand runs Regenerate; later calls temper one stored word each until the
 * block is spent.
 */
#include "engine/core/Random.h"

namespace {

constexpr int kShift = 397;
constexpr uint32_t kMatrixA = 0x9908B0DF;
constexpr uint32_t kUpperMask = 0x80000000;
constexpr uint32_t kLowerMask = 0x7FFFFFFF;
constexpr uint32_t kSeedMultiplier = 69069;

uint32_t NextSeed(uint32_t x) { return kSeedMultiplier * x + 1; }

uint32_t Twist(uint32_t current, uint32_t next, uint32_t partner) {
    const uint32_t y = (current & kUpperMask) | (next & kLowerMask);
    return partner ^ (y >> 1) ^ ((y & 1) ? kMatrixA : 0);
}

uint32_t Temper(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680;
    y ^= (y << 15) & 0xEFC60000;
    y ^= y >> 18;
    return y;
}

}  // namespace

CRandom::CRandom(uint32_t seed) { SetSeed(seed); }

void CRandom::SetSeed(uint32_t seed) {
    uint32_t x = seed;
    for (uint32_t& word : state) {
        // Each word joins the upper halves of two successive seeds. Seed 0 gives 0x00000000 first,
        // then 0x00011C59.
        word = x & 0xFFFF0000;
        x = NextSeed(x);
        word |= x >> 16;
        x = NextSeed(x);
    }
    index = kStateSize;
}

void CRandom::Regenerate() {
    const int n = kStateSize;
    for (int k = 0; k < n - 1; ++k) {
        // The update works in place and in ascending order: from k = 227 on, the partner is a word
        // already renewed in this pass.
        state[k] = Twist(state[k], state[k + 1], state[(k + kShift) % n]);
    }
    state[n - 1] = Twist(state[n - 1], state[0], state[kShift - 1]);
    index = 0;
}

uint32_t CRandom::GetRand() {
    // Any index outside the state (never seeded, or a damaged record) starts a fresh block.
    if (index < 0 || index >= kStateSize) {
        if (index == kUnseeded) {
            SetSeed(kDefaultSeed);
        }
        Regenerate();
    }
    return Temper(state[index++]);
}

uint32_t CRandom::GetRange(uint32_t a, uint32_t b) {
    const uint32_t word = GetRand();
    const uint32_t size = b - a + 1;
    // The size wraps to 0 for the full range, where a modulo would divide by zero. For 3 to 6, a
    // word of 10 gives 3 + 10 % 4 = 5.
    return size == 0 ? a + word : a + word % size;
}
