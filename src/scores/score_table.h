// The table of best games: for each difficulty the ten best, each with what
// proves it (the session's recording and the game's number in it). Its file is
// plain text headed by a version line, one entry a line; the reader takes
// nothing else, and names the line it refuses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/byte_digest.h"
#include "base/difficulty.h"
#include "base/score_rank.h"

namespace nuv {

inline constexpr int kScoreTableFormat = 1;

struct ScoreEntry {
    int difficulty = 0;  // Difficulty::Choice, 1..5
    int score = 0;
    int level = 0;             // the level the game ended on, from 1
    std::string coveredShare;  // as the status line showed it at the end, "57.34"
    std::string date;          // UTC, "2026-12-25 11:14:22"
    int game = 0;              // its number in the session, from 1
    std::string name;
    std::string version;  // "nuv 1.1"
    std::string session;  // the session recording's absolute path
    // The session recording's bytes through this game's final score, as its
    // writer took them; none in an entry of a version before proofs.
    std::optional<BytesProof> proof;

    friend bool operator==(const ScoreEntry&, const ScoreEntry&) = default;
};

struct ScoreTable {
    // Best first within each difficulty, difficulties in order.
    std::vector<ScoreEntry> entries;
};

// The table a file's text holds; the error is "line N: why".
std::variant<ScoreTable, std::string> ReadScoreTable(std::string_view text);
std::string ScoreTableText(const ScoreTable& table);
// Puts the entry in its place by ScoreRank: after those with a higher or
// equal score, so that an older game keeps its rank. The rank from 1, or 0
// when ten better games leave no room.
int AddScoreEntry(ScoreTable& table, const ScoreEntry& entry);
// The session paths that the entry lines of a table's text name, however
// damaged the rest of it: what a table set aside still needs kept.
std::vector<std::string> SessionPathsNamedIn(std::string_view text);
// The entries of one difficulty, best first.
std::vector<ScoreEntry> EntriesAt(const ScoreTable& table, int difficulty);

}  // namespace nuv
