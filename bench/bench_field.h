// Game states for the benchmarks, built the way a game reaches them: a level
// set up by StartGame, the snake grown by its own moves, the player walking and
// drawing by its own steps, trails laid as the player lays them. Each builder
// leaves the state in `game` and says what it could not build.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "console/memory/memory_console.h"
#include "playfield/game_state.h"
#include "base/position.h"

namespace nuv::bench {

inline constexpr std::uint32_t kFieldSeed = 20261222;

// A zeroed game on an in-memory console whose clock never runs out, so that
// millions of ticks can be timed.
class BenchConsole {
public:
    BenchConsole();
    MemoryConsole console{0, std::numeric_limits<std::int64_t>::max()};
};

// A fresh first level, the random source seeded.
void FreshLevel(std::uint32_t seed = kFieldSeed);

// A busy tick's field: the snake at full length, the player drawing a trail
// down from the top border, the trail zombie on that trail, both zombies on
// the lines. Empty when built, otherwise what went wrong.
std::string BuildBusyField(std::uint32_t seed = kFieldSeed);

// The grid as the closing step of a trail leaves it just before the capture:
// a straight cut from (1, 40) to (24, 40) with the snake's head at `head`.
void BuildHalfFieldCut(const Position& head);
// The box trail (1, 10) - (5, 10) - (5, 15) - (1, 15) around the snake's head
// at (3, 12): the capture claims the rest of the interior.
void BuildInsideBoxCut();

// Times `operation` alone in every iteration, after `restore` has put the
// state back; the benchmark must use manual time. The clock reads around the
// operation are part of the figure (some 20 ns).
template <typename Restore, typename Operation>
void TimeEach(benchmark::State& state, Restore restore, Operation operation) {
    for (auto _ : state) {
        restore();
        const auto start = std::chrono::steady_clock::now();
        operation();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

}  // namespace nuv::bench
