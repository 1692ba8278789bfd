// Reading a long key script and queueing it for the game: the text parsed,
// every line's events queued, and the queue put in order by the game's first
// query. The same 200,000 lines with their times in order and shuffled: the
// queue sorts once, so the shuffled script costs about what the sorted one does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "console/script/key_script.h"
#include "console/script/timed_input_queue.h"

namespace nuv::bench {
namespace {

constexpr int kLines = 200'000;

// A script of `lines` keys 50 ms apart with short holds, as a long game gives.
std::string ScriptText(int lines, bool shuffled) {
    constexpr const char* kKeys[] = {"Up", "Down", "Left", "Right", "Space", "a", "5", "Shift+Tab"};
    std::mt19937 random(7);
    std::vector<std::string> text;
    for (int i = 0; i < lines; ++i) {
        text.push_back(std::to_string(50 * static_cast<std::int64_t>(i)) + " " + kKeys[random() % std::size(kKeys)] +
                       " " + std::to_string(random() % 40) + "\n");
    }
    if (shuffled) std::shuffle(text.begin(), text.end(), random);
    std::string all;
    for (const std::string& line : text) all += line;
    return all;
}

void BM_ReadAndQueueScript(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const std::string text = ScriptText(lines, state.range(1) != 0);
    for (auto _ : state) {
        const auto read = ReadKeyScript(text);
        const auto& keys = std::get<std::vector<ScriptedKey>>(read);
        TimedInputQueue queue(nullptr, [] {});
        for (const ScriptedKey& line : keys) queue.Queue(line);
        benchmark::DoNotOptimize(queue.Count());
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetLabel(state.range(1) != 0 ? "lines/s, shuffled" : "lines/s, sorted");
}
BENCHMARK(BM_ReadAndQueueScript)
    ->ArgNames({"lines", "shuffled"})
    ->Args({kLines, 0})
    ->Args({kLines, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nuv::bench
