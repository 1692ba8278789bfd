// A long session recorded by the game's own recorder on the in-memory console,
// with no limit on the game's clock, for the benchmarks of what reads
// recordings (verification, seeking).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nuv::bench {

// `games` games at `difficulty` played from `seed`: each started ten seconds
// of the game's clock after the last, the player sent right and left alone to
// lose. `headSeed` is the seed the recording's head names, if any.
std::string RecordedSession(int games, int difficulty, std::uint32_t seed, std::optional<std::uint32_t> headSeed);

}  // namespace nuv::bench
