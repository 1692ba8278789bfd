// The page's table of best games ranks a new game by the native table's rule
// (base/score_rank.h), so that the page and the game's own score table place a
// tie alike and the script holds no second copy of the rule. The script calls
// in while the game waits (ASYNCIFY has unwound it); the rank only computes.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <span>

#include "base/score_rank.h"

// clang-format off
EM_JS(int, NuvKeptScore, (int index), { return globalThis.nuvPage.keptScore(index); });
// clang-format on

// The rank from 1 of `score` among the `kept` scores the page keeps at its
// difficulty, best first (the page's keptScore gives each), or 0 for none.
extern "C" EMSCRIPTEN_KEEPALIVE int nuv_score_rank(int kept, int score) {
    std::array<int, nuv::kEntriesPerDifficulty> scores{};
    const int count = std::clamp(kept, 0, nuv::kEntriesPerDifficulty);
    for (int index = 0; index < count; ++index) scores[static_cast<std::size_t>(index)] = NuvKeptScore(index);
    return nuv::ScoreRank(std::span<const int>(scores.data(), static_cast<std::size_t>(count)), score);
}
