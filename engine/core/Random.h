#pragma once
// The battle's pseudo-random generator: MT19937 in its 1998 form (state seeded through
// x -> 69069x + 1). Battles replay bit for bit only while the seeding, the order of the
// words and the range formula stay exactly as they are.
#include <cstdint>

class CRandom {
public:
    static constexpr int kStateSize = 624;
    // index value of a generator that was never seeded; it seeds itself with kDefaultSeed.
    static constexpr int32_t kUnseeded = kStateSize + 1;
    static constexpr uint32_t kDefaultSeed = 4357;

    explicit CRandom(uint32_t seed);

    void SetSeed(uint32_t seed);
    // The next tempered word.
    uint32_t GetRand();
    // a + (GetRand() mod (b - a + 1)) in unsigned 32-bit arithmetic, for a <= b; always one
    // word. The full 32-bit range gives a + GetRand().
    uint32_t GetRange(uint32_t a, uint32_t b);

    // The serialised record: the state words, then the index of the next word
    // (kStateSize: a new block is due).
    uint32_t state[kStateSize];
    int32_t index;

private:
    void Regenerate();
};
