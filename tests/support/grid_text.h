// The grid as text, so a test can state a part of the field as it looks:
// one line per row, one character per cell, rows joined with '\n'.
#pragma once

#include <string>

#include "console/core/screen_buffer.h"
#include "playfield/playfield.h"

namespace nuv::testing {

// A rectangle of the grid, corners included.
struct GridArea {
    int top;
    int left;
    int bottom;
    int right;
};

// The interior of the field, rows 2..23 by columns 2..79.
inline constexpr GridArea kInterior{2, 2, 23, 79};
// The whole field, border included.
inline constexpr GridArea kField{1, 1, 24, 80};

// The cells' glyphs as UTF-8 (box pieces as box pieces, blanks as blanks).
std::string GridGlyphText(const GridArea& area);

// What the screen shows over the same area (rows and columns 1-based, as the
// grid's), as UTF-8: to compare the picture with the grid.
std::string ScreenGlyphText(const ScreenBuffer& screen, const GridArea& area);

// The cells' states, one letter each: 'L' Line, 'C' Claimed, 'T' Trail,
// '.' Free, 'S' SnakeBody, and the digit of any other state (the capture
// marks 5 to 8).
std::string GridStateText(const GridArea& area);

// How many cells of the area are in `state`.
int CountCells(const GridArea& area, CellState state);

// True when some cell of the whole grid carries a capture mark or any state
// outside Line..SnakeBody.
bool AnyCaptureMark();

}  // namespace nuv::testing
