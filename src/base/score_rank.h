// The ranking rule of a table of best games, kept apart from any table's
// storage so that the native score table and the page's own table (through
// the WebAssembly, page_score_rank.cpp) rank by the same rule.
#pragma once

#include <span>

namespace nuv {

inline constexpr int kEntriesPerDifficulty = 10;

// The rank from 1 that a new score takes among the scores kept at its
// difficulty, best first: after every one as good or better, so that an older
// game keeps its rank. 0 when ten as good or better leave no room.
constexpr int ScoreRank(std::span<const int> keptBestFirst, int score) {
    int rank = 1;
    for (const int kept : keptBestFirst) {
        if (kept < score) break;
        ++rank;
    }
    return rank > kEntriesPerDifficulty ? 0 : rank;
}

}  // namespace nuv
