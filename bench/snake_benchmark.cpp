// One snake step while it hunts: a full-length snake, the player drawing.
#include <benchmark/benchmark.h>

#include "actors/snake.h"
#include "bench_field.h"
#include "playfield/random.h"

namespace nuv::bench {
namespace {

void BM_MoveSnakeHunting(benchmark::State& state) {
    BenchConsole bench;
    const std::string problem = BuildBusyField();
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const GameState hunting = game;
    TimeEach(
        state,
        [&] {
            game = hunting;
            SeedRandom(kFieldSeed);
        },
        [] { MoveSnake(); });
}
BENCHMARK(BM_MoveSnakeHunting)->UseManualTime();

}  // namespace
}  // namespace nuv::bench
