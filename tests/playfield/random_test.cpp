// The game's random source: known draws for given seeds, among them the
// generator's published reference values.
#include <gtest/gtest.h>

#include <cstdint>

#include "playfield/random.h"

namespace nuv {
namespace {

// Known draws, written out: a change to the generator, its seeding or the
// scaling changes every seeded game and recording, and fails here.
TEST(RandomSource, DefaultSeedGivesTheReferenceTenThousandthOutput) {
    // The C++ standard fixes the 10000th output of mt19937 seeded with 5489 at
    // 4123659995; its top 31 bits scaled to 2^31 - 1 are 2061829996.
    SeedRandom(5489);
    std::int32_t value = 0;
    for (int i = 0; i < 10000; ++i) value = Random(0x7FFFFFFF);
    EXPECT_EQ(value, 2061829996);
}

struct SeedCase {
    std::uint32_t seed;
    std::int32_t draws[5];  // Random(78), Random(22), Random(4), Random(1000), Random(2^31 - 1)
};

TEST(RandomSource, SeedsGiveTheirKnownDraws) {
    // 5489 first: the generator's published first outputs 3499211612, 581869302,
    // 3890346734, 3586334585, 545404204, scaled down to each bound.
    constexpr SeedCase kCases[] = {
        {5489, {63, 2, 3, 835, 272702101}},
        {0, {42, 13, 2, 844, 1294424480}},
        {42, {29, 17, 3, 183, 1571945012}},
        {12345, {72, 19, 1, 130, 394962641}},
    };
    constexpr std::int32_t kBounds[] = {78, 22, 4, 1000, 0x7FFFFFFF};
    for (const SeedCase& c : kCases) {
        SCOPED_TRACE(c.seed);
        SeedRandom(c.seed);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Random(kBounds[i]), c.draws[i]) << "draw " << i;
    }
}

struct BoundCase {
    std::int32_t bound;
    std::int32_t expected;  // for the first output 3499211612 of seed 5489
};

TEST(RandomSource, BoundScalesTheOutputDownAndZeroGivesZero) {
    constexpr BoundCase kCases[] = {{1, 0}, {2, 1}, {4, 3}, {10, 8}, {78, 63}, {22, 17}};
    for (const BoundCase& c : kCases) {
        SCOPED_TRACE(c.bound);
        SeedRandom(5489);
        EXPECT_EQ(Random(c.bound), c.expected);
    }
    SeedRandom(5489);
    EXPECT_EQ(Random(0), 0);
    // A bound of 0 took no output: the next draw is still the first one.
    EXPECT_EQ(Random(10), 8);
}

}  // namespace
}  // namespace nuv
