#include "flow/random.h"

#include <random>

namespace nuv {

namespace {

std::mt19937 generator;  // standard MT19937 with its standard seeding and tempering

}  // namespace

void SeedRandom(std::uint32_t seed) { generator.seed(seed); }

std::int32_t Random(std::int32_t bound) {
    if (bound <= 0) return 0;
    const std::uint64_t u = generator();
    return static_cast<std::int32_t>((u * static_cast<std::uint64_t>(bound)) >> 32);
}

}  // namespace nuv
