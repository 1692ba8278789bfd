// The window title while a recording is shown: the game's own title, then that
// it is a replay, at which pace, whether it is paused, and at its end that a
// key ends it. Pure, so that every console that shows a title says the same.
#pragma once

#include <string>
#include <string_view>

namespace nuv {

enum class ReplayStage { Playing, Paused, AtItsEnd };

// The pace as the title names it: "x4" for the step 2, "x1/2" for -1.
std::string PaceText(int paceStep);

// `gameTitle` as the game set it, its blanks around it left out.
std::string ReplayTitle(std::string_view gameTitle, int paceStep, ReplayStage stage);

}  // namespace nuv
