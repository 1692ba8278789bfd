// The line rules every mover leans on: the junction glyph of a cell, and one
// step of each walking rule. The field is a fresh level with a closed cut from
// (1, 40) to (24, 40), so the walkers pass corners, straight pieces and the
// two junctions where the cut meets the border.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_field.h"
#include "playfield/join_glyph.h"
#include "playfield/line_walking.h"

namespace nuv::bench {
namespace {

void BM_JoinGlyph(benchmark::State& state) {
    BenchConsole bench;
    BuildHalfFieldCut({12, 20});
    // Every field cell once, each with the cell below as the way the line goes on.
    std::vector<Position> cells;
    for (int row = 1; row <= 24; ++row) {
        for (int column = 1; column <= 80; ++column) cells.push_back(MakePosition(row, column));
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const Position& at = cells[next];
        benchmark::DoNotOptimize(JoinGlyph(at, at + Position{1, 0}));
        next = next + 1 == cells.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_JoinGlyph);

using WalkRule = void (*)(Position&, Position&);

// One step per iteration of a walker going round and round the lines.
void BM_Walk(benchmark::State& state, WalkRule rule) {
    BenchConsole bench;
    BuildHalfFieldCut({12, 20});
    Position pos = MakePosition(1, 2);
    Position prev = MakePosition(1, 1);
    for (auto _ : state) {
        rule(pos, prev);
        benchmark::DoNotOptimize(pos);
    }
}
BENCHMARK_CAPTURE(BM_Walk, FollowLeft, FollowLeft);
BENCHMARK_CAPTURE(BM_Walk, FollowRight, FollowRight);
BENCHMARK_CAPTURE(BM_Walk, FollowLeftThrough, FollowLeftThrough);
BENCHMARK_CAPTURE(BM_Walk, FollowRightThrough, FollowRightThrough);

}  // namespace
}  // namespace nuv::bench
