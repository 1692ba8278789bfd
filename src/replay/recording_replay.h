// A recording replayed with the game's own code on the in-memory console, as
// the headless runner plays it, for whatever must know what a recording proves:
// the score table's verification and the score server. Its results come from
// the game itself, never from the recording's check lines, which only say
// where the replay and the recording part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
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
    // What the game was played from: the leading bytes of its outcome's `play`
    // that could have reached it before its final score. Together with its
    // number they tell this game from every other play, whatever surrounds it
    // in its recording.
    std::size_t playLength = 0;
};

struct ReplayOutcome {
    // How the replay ended: "quit", "exit", "waiting", "timeout", "enough" or "mismatch".
    std::string end;
    std::optional<std::uint64_t> mismatchLine;
    std::vector<ReplayedGame> games;
    // The session's play as text, one line for its start ("seed S speed D",
    // "speed none" without a "# speed" line) and one for each input event in
    // the order the game's input hands them over, "<ms>:<query> <type> <down>
    // <vk> <scan> <char> <state>". Comments, check lines and the head's other
    // lines are no part of it, and no event after a game's final score is part
    // of that game's.
    std::string play;
};

// The text that a game of `outcome` was played from (a prefix of its `play`).
std::string_view PlayOf(const ReplayOutcome& outcome, const ReplayedGame& game);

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
