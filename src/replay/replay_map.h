// The map of a recording for seeking in its replay: one pass of the game over
// it on the in-memory console, without drawing anything anyone sees, that
// notes the clock of every life lost, every level completed and every game's
// final score, and the clock at which the replay ends. It ends where the
// replay on a console would: where the recording has no key left for a game
// that waits, at the game's end, or at a check line the game does not meet.
#pragma once

#include <cstdint>

#include "console/recording/replay_seek.h"
#include "console/script/key_script.h"

namespace nuv {

// A game that never waits for a key plays on without one; its map ends this
// long after the recording's last event, as a replay's seek to its end would.
inline constexpr std::int64_t kMapBeyondLastKeyMs = 36'000'000;

ReplayMap MapReplay(const KeyScript& recording);

}  // namespace nuv
