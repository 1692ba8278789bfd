// Where a terminal shows the side panel: in the columns to the right of the
// centred buffer, from the buffer's top row down, a gap between. To the right,
// since the panel's lines are read after the field's; the rows above and
// below a centred field are too few to hold a list. A line too long for the
// panel goes on in the next rows, broken at its blanks, so that no word or
// number is ever cut; a word too long for any row is left out. A window with too few
// columns there shows no panel at all, so that a window of the buffer's own
// size shows exactly the buffer. Pure: the sizes and the lines in, the placed
// lines out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/core/console_platform.h"

namespace nuv {

// Blank columns between the buffer's right edge and the panel.
inline constexpr int kSidePanelGap = 2;
// The narrowest panel shown: room for a rank, a score and a name's start.
inline constexpr int kSidePanelMinWidth = 12;

struct SidePanelPlacement {
    int row = 1;     // 1-based, of the first line, as on the terminal
    int column = 1;  // 1-based
    int width = 0;   // in columns; every line takes exactly this many
    // Rows of the lines, each at most `width` columns (broken at blanks) and
    // padded to it with blanks; no control byte.
    std::vector<std::string> lines;

    friend bool operator==(const SidePanelPlacement&, const SidePanelPlacement&) = default;
};

// Where a window larger than the buffer shows the buffer's top-left cell,
// 0-based: in the middle, the odd column or row on the right and below.
ConsoleCursor CentredOrigin(ConsoleSize window, ConsoleSize buffer);

// The panel for `lines` beside a buffer centred in `window`; no lines when
// there is no room (or the window's size is not known). A line that does not
// fit goes on in the next rows, standing in by two blanks, broken only at
// blanks; at most as many rows as the buffer has. `asciiOnly`: every character beyond ASCII is shown
// as "?", for a terminal that cannot show it.
SidePanelPlacement PlaceSidePanel(ConsoleSize window, ConsoleSize buffer, const std::vector<std::string>& lines,
                                  bool asciiOnly);

// The state line for a buffer centred in `window`: on the row below the
// buffer, as wide as the buffer, where the window has such a row; else where
// the side panel would stand; else (or for an empty line) nothing. A replay's
// state takes the panel's place: a replay keeps no scores.
SidePanelPlacement PlaceStateLine(ConsoleSize window, ConsoleSize buffer, std::string_view line, bool asciiOnly);

// The text cut so that it takes at most `width` columns on a terminal, then
// padded with blanks to exactly `width`: a wide character that would reach
// beyond goes whole. A control character or invalid UTF-8 shows as "?".
std::string FitToColumns(std::string_view text, int width, bool asciiOnly);

}  // namespace nuv
