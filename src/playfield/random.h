// The game's one random source: MT19937, seeded once at start-up.
#pragma once

#include <cstdint>

namespace nuv {

void SeedRandom(std::uint32_t seed);

// Where the source stands: its seed and the outputs taken since, which
// together give every output to come.
struct RandomPoint {
    std::uint32_t seed = 0;
    std::uint64_t taken = 0;
};
RandomPoint RandomNow();
// A uniform integer in 0..bound-1, as floor(u * bound / 2^32) of the next
// 32-bit output u; a bound of 0 gives 0 (and still takes no output).
std::int32_t Random(std::int32_t bound);

}  // namespace nuv
