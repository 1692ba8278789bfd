// The score table's file in the state folder, shared by every game on the
// machine: each addition reads, merges and writes the table under a lock of
// its own file, and replaces the table whole. A table that cannot be read is
// kept aside under another name and a new one is started, never overwritten.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "console/core/state_storage.h"
#include "scores/score_table.h"

namespace nuv {

inline constexpr const char* kScoreTableName = "scores.txt";
inline constexpr const char* kScoreLockName = "scores.lock";

// Where a test stops or holds a writer.
struct ScoreStoreHooks {
    std::function<void()> beforeLock;
    storage::WriteFaultHook write;
};

struct ScoreAddition {
    int rank = 0;  // from 1; 0 when the game did not make the table
    // Why the entry was not kept, when it was not.
    std::optional<std::string> notKept;
    // Said once at exit: the unreadable table and where it went.
    std::optional<std::string> setAside;
};

class ScoreStore {
public:
    explicit ScoreStore(std::string folder, ScoreStoreHooks hooks = {});

    ScoreAddition Add(const ScoreEntry& entry);
    // The table as it is, for showing it; an empty one when there is none.
    // The error names the file and the line.
    std::variant<ScoreTable, std::string> Read() const;

private:
    std::string folder_;
    std::string tablePath_;
    ScoreStoreHooks hooks_;
};

}  // namespace nuv
