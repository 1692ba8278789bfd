// The session recordings in the state folder: one file per session, named by
// its start so that names sort oldest first, each locked by the session that
// writes it. Pruning removes those that no score needs, oldest first, keeping
// the last few (to watch the last game again) and never one that is locked.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "scores/score_table.h"

namespace nuv {

inline constexpr int kSessionsKept = 10;
inline constexpr std::uint64_t kStateFolderLimitBytes = 50ull * 1024 * 1024;

// "<folder>/session-20261225-111422-4711-12.rec" for a session starting now:
// the moment, the process and, last, the folder's sequence number, one above
// that of every session file there, which orders the sessions whatever the
// clock did (names of older versions, without one, come before them all).
std::string NewSessionPath(const std::string& folder, std::uint64_t processId);

struct PruneLimits {
    int sessionsKept = kSessionsKept;
    std::uint64_t folderBytes = kStateFolderLimitBytes;
};

// Removes session files of the folder that no entry names (of the table, of
// every table set aside beside it, or among `alsoNeeded`), but for the newest
// `sessionsKept` and any held by a lock; then, while the folder is above
// `folderBytes`, the oldest of those kept for watching again. Oldest and
// newest by the sequence in the names. The names of the files removed.
std::vector<std::string> PruneSessions(const std::string& folder, const ScoreTable& table,
                                       const PruneLimits& limits = {}, const std::set<std::string>& alsoNeeded = {});

}  // namespace nuv
