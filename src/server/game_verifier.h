// The proof behind every score: a submitted recording replayed with the game's
// own code on the in-memory console, as nuv-headless replays it, and the
// result of every game in it that reached its final score.
//
// Replays run on the calling thread; the game keeps its state per thread, so
// several workers may verify side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nuv::server {

// What one submission may cost, in the game's own units, so that every
// server gives a recording the same answer whatever its load. Each is set
// far above what a person plays, whose keys come a few a second, and so that
// the most any recording costs stays well under a second of one core.
struct VerifyLimits {
    // The game's clock may run this long before the replay is refused: ten hours.
    std::int64_t maxPlayMs = 36'000'000;
    // The input events a recording may hold, a press and a release each.
    std::size_t maxEvents = 200'000;
    // The input events stamped at one millisecond of the game's clock.
    std::size_t maxEventsAtOneMoment = 1'000;
};

// One finished game of a recording.
struct VerifiedGame {
    int game = 0;  // the K-th game of the recording, from 1
    std::uint32_t seed = 0;
    int speed = 0;  // the difficulty 1 to 5, as the status line shows it
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::string covered;  // the covered share as the status line showed it: "30.24"
    std::int64_t ticks = 0;
    // What tells this game from every other, in lower-case hex: the SHA-256
    // of what the game did (ReplayedGame::play), so that the same game is
    // one game however its recording is dressed. Empty for a game whose
    // recording no longer replays.
    std::string key;
    friend bool operator==(const VerifiedGame&, const VerifiedGame&) = default;
};

struct VerifiedGames {
    std::vector<VerifiedGame> games;
    // Empty when the recording was read and replayed to its end; else one line
    // that says why it is refused (a bad line, a check that does not match, a
    // limit of its cost, no finished game).
    std::string error;
};

VerifiedGames Verify(std::string_view recording, const VerifyLimits& limits = {});

}  // namespace nuv::server
