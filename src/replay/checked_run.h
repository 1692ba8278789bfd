// One run of the game on the in-memory console beneath a check layer, and how
// it ended: what the replay of a recording and the headless runner share, so
// that both find the same recording wrong at the same line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/memory/memory_console.h"
#include "console/recording/check_layer.h"

namespace nuv {

struct CheckedRunEnd {
    // "quit", "exit", "waiting", "timeout", "mismatch", or "enough" when a
    // layer above stopped the run once it had what it wanted.
    std::string end;
    int exitCode = 0;
    std::optional<std::uint64_t> mismatchLine;
};

class CheckedRun {
public:
    // `console` holds the run's input already; the check lines are met in order.
    CheckedRun(MemoryConsole& console, std::vector<RecordedCheck> checks);

    // The check layer over the console, for the layers a caller puts above it.
    ConsolePlatform& Checked() { return checked_; }

    // Plays the game from a zeroed state on `top` (the check layer, or layers
    // above it) until the run ends. The first check line the game does not
    // meet ends it as "mismatch"; so does one that a run which ended otherwise
    // never reached, a game that went another way than the recorded one.
    CheckedRunEnd Play(ConsolePlatform& top, std::optional<int> speed);

private:
    CheckLayer checked_;
};

}  // namespace nuv
