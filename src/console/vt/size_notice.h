// What a terminal shows instead of the game while its window is smaller than
// the screen buffer: the two sizes, what is missing, and the way out, each
// wrapped at the window's width and the whole centred in the window. Pure: the
// sizes in, the placed lines out.
#pragma once

#include <string>
#include <vector>

#include "console/core/console_platform.h"

namespace nuv {

struct PlacedLine {
    int row;     // 1-based, as on the terminal
    int column;  // 1-based
    std::string text;
};

// The notice for a window of `window` cells when the game needs `needed`.
// Where the window has too few rows for all of it, the way out stays and the
// sizes go first.
std::vector<PlacedLine> SizeNoticeLines(ConsoleSize window, ConsoleSize needed);

}  // namespace nuv
