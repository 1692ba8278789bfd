// A recording replayed with the game's own code on the in-memory console, as
// the headless runner plays it, for whatever must know what a recording proves:
// the score table's verification and the score server. Its results come from
// the game itself, never from the recording's check lines, which only say
// where the replay and the recording part.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "console/memory/memory_console.h"
#include "console/script/key_script.h"

namespace nuv {

// A game of the recording that reached its final score.
struct ReplayedGame {
    std::uint32_t seed = 0;  // the session's seed: a game replays only from its session's start
    int game = 0;            // its number in the session, from 1
    int difficulty = 0;
    int score = 0;
    int level = 0;
    int covered = 0;
    std::string coveredShare;  // as the status line shows it, "57.34"
    std::int64_t ticks = 0;    // the game's own ticks
    // What the game did, as text: "random <seed> <outputs taken> speed <speed>"
    // and "state ..." (the fields of the game's state once its first tick's
    // keys were read) for where it started, then "<tick> <row step> <column step>
    // [leave]" for each tick whose keys changed the player's direction or its
    // request to leave the line, to what they made it. The same text is the
    // same game, whatever else its recording holds.
    std::string play;
};

struct ReplayOutcome {
    // How the replay ended: "quit", "exit", "waiting", "timeout", "enough" or "mismatch".
    std::string end;
    std::optional<std::uint64_t> mismatchLine;
    std::vector<ReplayedGame> games;
};

// How far a replay goes. A recording played with no limit on its clock (the
// native game's own sessions) is replayed as it was played: without one, and
// then only as far as the games asked for, since nothing after their final
// scores can change them.
struct ReplayLimits {
    // The game's clock may run this long; past it the replay ends as "timeout".
    std::int64_t maxMs = MemoryConsole::kDefaultMaxMs;
    // When above 0, the replay ends as "enough" once this game has reached
    // its final score; check lines beyond it are then not asked for.
    int lastGame = 0;
};

// No limit on the game's clock: what a session of the native game plays with.
inline constexpr std::int64_t kNoClockLimit = std::numeric_limits<std::int64_t>::max();

// Replays from a zeroed game state; `maxMs` bounds the work one recording may cost.
ReplayOutcome ReplayRecording(const KeyScript& recording, std::int64_t maxMs = MemoryConsole::kDefaultMaxMs);
ReplayOutcome ReplayRecording(const KeyScript& recording, const ReplayLimits& limits);

}  // namespace nuv
