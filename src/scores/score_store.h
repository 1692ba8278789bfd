// The score table's file in the state folder, shared by every game on the
// machine: each addition reads, merges and writes the table under a lock of
// its own file, and replaces the table whole. A table that cannot be read is
// kept aside under another name and a new one is started, never overwritten.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/core/state_storage.h"
#include "scores/score_table.h"

namespace nuv {

inline constexpr const char* kScoreTableName = "scores.txt";
inline constexpr const char* kScoreLockName = "scores.lock";

inline constexpr const char* kSetAsidePrefix = "scores.txt.unreadable-";
inline constexpr const char* kTemporaryPrefix = "scores.txt.new-";
// Set-aside tables kept, the newest; older ones go when another is set aside.
inline constexpr int kSetAsidesKept = 5;

// Where a test stops or holds a writer, or fixes its clock.
struct ScoreStoreHooks {
    std::function<void()> beforeLock;
    storage::WriteFaultHook write;
    // The UTC moment a set-aside table is named for; the system's clock when unset.
    std::function<std::string()> now;
};

// How long an addition waits for a table lock that another program holds,
// and how it passes the time meanwhile; without one it waits as long as it takes.
struct LockWait {
    int limitMs = 10'000;
    std::function<void()> began;           // once, when the lock is found held
    std::function<void(int)> sleep;        // passes about this many milliseconds
    std::function<std::uint32_t()> clock;  // milliseconds, wrapping
};

// The set-aside tables of the folder, oldest first: by the counter in their
// names, which only goes up, whatever the clock did.
std::vector<std::string> SetAsideTables(const std::string& folder);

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

    // Reads, merges and writes under the table's lock; on the way removes the
    // temporaries of writers that no longer run.
    ScoreAddition Add(const ScoreEntry& entry, const LockWait* wait = nullptr);
    // The table as it is, for showing it; an empty one when there is none.
    // The error names the file and the line.
    std::variant<ScoreTable, std::string> Read() const;

private:
    std::string folder_;
    std::string tablePath_;
    ScoreStoreHooks hooks_;
};

}  // namespace nuv
