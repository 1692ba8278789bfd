// The game's results handed down to the console layer, which passes them to
// whatever keeps them (the recording's check lines, the score table).
#pragma once

#include "console/core/console_platform.h"

namespace nuv {

// The results of the game being played, as they stand now.
GameResult CurrentGameResult(GameResult::Moment moment);
// Hands them down through the console layer.
void ReportCurrentGameResult(GameResult::Moment moment);
// Says that the game being played starts: its number and difficulty.
void ReportCurrentGameStart();

}  // namespace nuv
