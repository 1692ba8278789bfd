// The options a run of the game starts with, for every front end: a replayed
// recording's seed and speed in place of the asked ones, so that the replay
// plays the recorded game.
#pragma once

#include <optional>

#include "console/script/key_script.h"
#include "flow/game_options.h"

namespace nuv {

GameOptions StartOptions(const GameOptions& asked, const std::optional<KeyScript>& replay);

}  // namespace nuv
