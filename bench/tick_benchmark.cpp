// One whole tick of the game loop on a busy field: the player drawing, the
// snake at full length and hunting, both zombies and the trail zombie moving.
// On level 9 the extra enemy steps are drawn by lot as well.
#include <benchmark/benchmark.h>

#include "bench_field.h"
#include "playfield/random.h"
#include "flow/run_game.h"

namespace nuv::bench {
namespace {

void BM_BusyTick(benchmark::State& state) {
    BenchConsole bench;
    const std::string problem = BuildBusyField();
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    game.level = static_cast<std::int32_t>(state.range(0));
    const GameState busy = game;
    TimeEach(
        state,
        [&] {
            game = busy;
            SeedRandom(kFieldSeed);
        },
        [] { PlayTick(); });
}
BENCHMARK(BM_BusyTick)->ArgName("level")->Arg(1)->Arg(9)->UseManualTime();

}  // namespace
}  // namespace nuv::bench
