// The game's random source against the generator's published reference values.
#include <gtest/gtest.h>

#include <cstdint>

#include "playfield/random.h"

namespace nuv {
namespace {

TEST(RandomSource, DefaultSeedGivesTheReferenceTenThousandthOutput) {
    // The C++ standard fixes the 10000th output of mt19937 seeded with 5489 at
    // 4123659995; Random with bound 2^31 gives its top 31 bits.
    SeedRandom(5489);
    std::int32_t value = 0;
    for (int i = 0; i < 10000; ++i) value = Random(0x7FFFFFFF);
    // floor(u * (2^31 - 1) / 2^32) for u = 4123659995
    const std::uint64_t u = 4123659995u;
    EXPECT_EQ(value, static_cast<std::int32_t>((u * 0x7FFFFFFFull) >> 32));
}

TEST(RandomSource, FirstOutputsForTheReferenceSeedMatchThePublishedValues) {
    // First outputs of MT19937 initialised with 5489, as published with the generator.
    const std::uint32_t kFirst[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
    SeedRandom(5489);
    for (std::uint32_t u : kFirst) {
        EXPECT_EQ(Random(1000), static_cast<std::int32_t>((static_cast<std::uint64_t>(u) * 1000) >> 32));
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
