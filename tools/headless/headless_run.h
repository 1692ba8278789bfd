// One headless run: the real game on the in-memory console, driven by a key
// script, with a trace line per tick and a final JSON report.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/memory/memory_console.h"
#include "console/script/key_script.h"

namespace nuv::headless {

struct RunOptions {
    std::uint32_t seed = 0;
    bool trace = false;
    std::int64_t maxMs = MemoryConsole::kDefaultMaxMs;
    // The first game's difficulty, 1 to 5, without its prompt (a recording's "# speed").
    std::optional<int> speed;
    // A recording's "# check" lines: the run stops as "mismatch" at the first
    // the game does not meet.
    std::vector<RecordedCheck> checks;
};

struct RunResult {
    std::string end;  // "quit", "exit", "waiting", "timeout" or "mismatch"
    int exitCode = 0;
    std::uint64_t mismatchLine = 0;  // the check line's number, for "mismatch"

    std::int64_t ticks = 0;
};

// Plays the game from a zeroed state; trace lines and the report go to `out`.
// `afterTick`, when set, runs after every completed tick (the soak checks
// invariants there).
RunResult RunHeadless(const RunOptions& options, const std::vector<ScriptedKey>& script, std::ostream& out,
                      const std::function<void()>& afterTick = {});

// The fields of a trace line without tick and clock, as a JSON object body.
std::string StateFields();

}  // namespace nuv::headless
