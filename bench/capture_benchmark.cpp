// The largest captures: the straight cut through the middle of a fresh field,
// and the small box around the snake whose capture claims the whole rest of
// the interior. Each iteration captures from the same closed trail.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_field.h"
#include "playfield/area_capture.h"

namespace nuv::bench {
namespace {

void TimeCapture(benchmark::State& state, int expectedCoveredGain) {
    const GameState closed = game;
    CaptureArea();
    const int claimed = game.covered - closed.covered;
    if (claimed != expectedCoveredGain) {
        const std::string problem =
            "the capture raised covered by " + std::to_string(claimed) + ", not " + std::to_string(expectedCoveredGain);
        state.SkipWithError(problem.c_str());
        return;
    }
    TimeEach(
        state, [&] { game = closed; }, [] { CaptureArea(); });
    state.counters["coveredGain"] = expectedCoveredGain;
}

// Snake on the left: the right side, 858 cells, is claimed; covered rises by 880.
void BM_CaptureHalfField(benchmark::State& state) {
    BenchConsole bench;
    BuildHalfFieldCut({12, 20});
    TimeCapture(state, 880);
}
BENCHMARK(BM_CaptureHalfField)->UseManualTime();

// Snake inside the box: 1692 cells are claimed and covered reaches 1704.
void BM_CaptureInsideBox(benchmark::State& state) {
    BenchConsole bench;
    BuildInsideBoxCut();
    TimeCapture(state, 1704);
}
BENCHMARK(BM_CaptureInsideBox)->UseManualTime();

}  // namespace
}  // namespace nuv::bench
