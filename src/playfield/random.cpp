#include "playfield/random.h"

#include <random>

namespace nuv {

namespace {

// Standard MT19937 with its standard seeding and tempering, one per thread, as
// the game state is.
thread_local std::mt19937 generator;
thread_local RandomPoint point;

}  // namespace

void SeedRandom(std::uint32_t seed) {
    generator.seed(seed);
    point = {seed, 0};
}

RandomPoint RandomNow() { return point; }

std::int32_t Random(std::int32_t bound) {
    if (bound <= 0) return 0;
    const std::uint64_t u = generator();
    ++point.taken;
    return static_cast<std::int32_t>((u * static_cast<std::uint64_t>(bound)) >> 32);
}

}  // namespace nuv
