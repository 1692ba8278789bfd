// Seeking turned on for a replay: the recording's map, the seek keys'
// targets in it, and the place told to the front end. Apart from the replay
// input, so that a front end that never seeks (the page, for now) links none
// of it: only SeekingIn reaches it.
#pragma once

#include <memory>

#include "console/recording/replay_console.h"
#include "console/recording/replay_seek.h"

namespace nuv {

std::unique_ptr<ReplayConsole::Seeking> SeekingIn(ReplayMap map, ReplayConsole::PlaceShown show);

}  // namespace nuv
