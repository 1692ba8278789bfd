// What nuv --scores and nuv --verify-scores print: the tables as text for
// standard output, and each entry checked by replaying its session recording.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scores/score_table.h"

namespace nuv {

// A heading per difficulty (only `difficulty`'s when given), then a line per
// entry: rank, score, level, covered share, date, name, game number and the
// session's path as the last field. Names and paths escaped, never cut.
std::string ScoreListing(const ScoreTable& table, std::optional<int> difficulty = std::nullopt);

// For each of the entries that name the session file at `path`, why its
// recording does not prove it, or nothing when it does: the file read and
// replayed once for them all.
std::vector<std::optional<std::string>> VerifySession(const std::string& path, const std::vector<ScoreEntry>& entries);
// Why the entry's recording does not replay to it, or nothing when it does.
std::optional<std::string> VerifyEntry(const ScoreEntry& entry);

// A line per entry saying whether its recording replays to its score; true
// when all do.
bool VerifyScores(const ScoreTable& table, std::ostream& out);

}  // namespace nuv
