/*
 * Checks the random generator word by word, because a given seed has to lead to the same sequence
 * every time. Expected values come from fixed reference numbers, from std::mt19937 run alongside,
 * or from a second CRandom given the same seed. Some tests write the state and index directly,
 * which puts the generator in positions that seeding alone does not reach.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Outputs 1..n of a generator.
std::vector<uint32_t> Draw(CRandom& random, int n) {
    std::vector<uint32_t> words(n);
    for (uint32_t& word : words) {
        word = random.GetRand();
    }
    return words;
}

// Loads the state that the reference generator's init_genrand(seed) builds, so that the
// recurrence, the order of the words and the tempering are checked on their own.
void LoadReferenceState(CRandom& random, uint32_t seed) {
    random.state[0] = seed;
    for (uint32_t i = 1; i < CRandom::kStateSize; ++i) {
        const uint32_t previous = random.state[i - 1];
        random.state[i] = 1812433253u * (previous ^ (previous >> 30)) + i;
    }
    // An index at the end of the state marks the block as used up, so the first draw mixes a new
    // block instead of handing out these raw words.
    random.index = CRandom::kStateSize;
}

TEST(Random, WordsMatchTheReferenceMT19937) {
    CRandom random(0);
    LoadReferenceState(random, 5489);
    const std::vector<uint32_t> words = Draw(random, 10000);
    const uint32_t first[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(words[i], first[i]) << i;
    }
    // The C++ standard names this value as the 10000th output of a default std::mt19937.
    EXPECT_EQ(words[9999], 4123659995u);

    // 200000 draws cross about 320 blocks of 624 words, so a slip at a block boundary shows up
    // here.
    CRandom longRun(0);
    LoadReferenceState(longRun, 5489);
    std::mt19937 reference;  // default seed 5489
    int mismatches = 0;
    for (int i = 0; i < 200000; ++i) {
        mismatches += longRun.GetRand() != reference();
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(Random, SeedingFollowsThe1998Generator) {
    // Outputs 1 to 8, 1000 and 10000 of the 1998 generator after sgenrand(seed).
    const struct {
        uint32_t seed;
        uint32_t first[8];
        uint32_t word1000;
        uint32_t word10000;
    } cases[] = {
        {4357,
         {2867219139u, 1585203162u, 3113124129u, 2953900839u, 2463794868u, 3482265796u,
          1164297043u, 3598195569u},
         1030650439u,
         2296703863u},
        {1000,
         {2932732946u, 2715096805u, 1560102160u, 1964683963u, 1648607581u, 3754365993u,
          4055951377u, 2404754668u},
         199745656u,
         4270593039u},
    };
    for (const auto& c : cases) {
        CRandom random(c.seed);
        EXPECT_EQ(random.index, CRandom::kStateSize);
        const std::vector<uint32_t> words = Draw(random, 10000);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(words[i], c.first[i]) << c.seed << " word " << i + 1;
        }
        EXPECT_EQ(words[999], c.word1000) << c.seed;
        EXPECT_EQ(words[9999], c.word10000) << c.seed;
    }
}

TEST(Random, SameSeedGivesTheSameLongRun) {
    CRandom a(1000);
    CRandom b(1000);
    int mismatches = 0;
    for (int i = 0; i < 1000000; ++i) {
        mismatches += a.GetRand() != b.GetRand();
    }
    EXPECT_EQ(mismatches, 0);

    // Seeding again restarts the sequence.
    CRandom fresh(1000);
    const std::vector<uint32_t> start = Draw(fresh, 700);
    // After 1000000 draws the generator stands 352 words into a block, so seeding has to reset the
    // index as well as the state. The 700 draws then run past the first 624 words into a second
    // block.
    a.SetSeed(1000);
    EXPECT_EQ(Draw(a, 700), start);
}

TEST(Random, UnseededGeneratorSeedsItselfWith4357) {
    CRandom unseeded(1);
    // The constructor has already seeded with 1; this marker has to make the first draw discard
    // that state.
    unseeded.index = CRandom::kUnseeded;
    CRandom seeded(4357);
    EXPECT_EQ(Draw(unseeded, 1000), Draw(seeded, 1000));
}

TEST(Random, IndexOutsideTheStateStartsANewBlock) {
    CRandom damaged(1000);
    // The state is still that of seed 1000, and a fresh generator also begins with a new block, so
    // both sequences agree.
    damaged.index = -5;
    CRandom expected(1000);
    EXPECT_EQ(Draw(damaged, 1000), Draw(expected, 1000));
}

TEST(Random, RangeTakesOneWordModuloTheSize) {
    CRandom random(1000);
    CRandom twin(1000);
    const struct {
        uint32_t a, b;
    } ranges[] = {{0, 2}, {5, 5}, {10, 19}, {0, 0}, {0xFFFFFFF0u, 0xFFFFFFFEu}, {0, 0xFFFFFFFEu}};
    for (int round = 0; round < 200; ++round) {
        for (const auto& r : ranges) {
            // One twin word per call keeps the two generators in step only if GetRange also uses
            // exactly one, even for {5, 5}. A word of 3499211612 in {10, 19} gives 10 + 2 = 12.
            const uint32_t word = twin.GetRand();
            const uint32_t value = random.GetRange(r.a, r.b);
            EXPECT_EQ(value, r.a + word % (r.b - r.a + 1));
            EXPECT_GE(value, r.a);
            EXPECT_LE(value, r.b);
        }
    }
    // The full 32-bit range (size 0) is outside the contract; it hands out the word itself.
    const uint32_t word = twin.GetRand();
    EXPECT_EQ(random.GetRange(0, 0xFFFFFFFFu), word);
    // Here the size is 6 - 7 + 1 = 0 as well, so the whole word is added to 7, wrapping at 32
    // bits.
    EXPECT_EQ(random.GetRange(7, 6), 7 + twin.GetRand());
}

}  // namespace
