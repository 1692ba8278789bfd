// The window title while a recording is shown: the game's own title, then that
// it is a replay, at which pace, whether it is paused, and at its end that a
// key ends it; and the same state as the screen shows it, for terminals that
// show no title. Pure, so that every console says the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/recording/replay_seek.h"

namespace nuv {

enum class ReplayStage { Playing, Paused, AtItsEnd };

// The pace as the title names it: "x4" for the step 2, "x1/2" for -1.
std::string PaceText(int paceStep);

// The replay's own state as the screen shows it: "replay x4", "replay x4 -
// paused", "replay over - press a key to end".
std::string ReplayStateText(int paceStep, ReplayStage stage);

// Where a mapped replay stands: "1:23 / 12:05 - moment 2/7: life lost", the
// clock, the total, and the last moment that matters reached of all of them
// ("moment 0/7" before the first; nothing of moments when there are none).
std::string ReplayPlaceText(std::int64_t clock, const ReplayMap& map);

// `gameTitle` as the game set it, its blanks around it left out, then the
// state; and then the place, when there is one.
std::string ReplayTitle(std::string_view gameTitle, int paceStep, ReplayStage stage);
std::string ReplayTitle(std::string_view gameTitle, int paceStep, ReplayStage stage, std::string_view place);

}  // namespace nuv
