// Builds grids for tests the way the player would have drawn them: a trail is
// given as the corners of its straight legs, and laid cell by cell with the
// same glyph joins and states that the player's steps leave behind.
#pragma once

#include <initializer_list>
#include <vector>

#include "base/position.h"
#include "support/position_printing.h"

namespace nuv::testing {

// Every cell of a path that runs straight from each corner to the next, the
// corners included: {(1, 10), (5, 10), (5, 15)} is (1, 10), (2, 10) .. (5, 10),
// (5, 11) .. (5, 15). A leg that is not straight fails the test.
std::vector<Position> TrailPath(std::initializer_list<Position> corners);

// Lays an open trail along `path` as the player's steps would: the first cell
// is the line cell the player leaves, every cell but the last becomes `Trail`
// with the glyph joined toward the next one (and is drawn), the last cell is
// the player's own, still `Free`, with the player drawn on it. Sets player,
// playerPrev, drawing, leaveRequested and trailStart, trailStartPrev (`comingFrom`,
// the line cell the player reached the first cell from) and trailStartHand
// (the current playerHand). The snake's tail is masked as the player masks it.
void LayOpenTrail(const std::vector<Position>& path, const Position& comingFrom);
// As above, with the player taken to have come to the first cell along the
// line from its first neighbour (up, left, right, down) that joins it and is
// not the second cell of the path.
void LayOpenTrail(const std::vector<Position>& path);

// Lays the trail as above and brings it back to the line at the path's last
// cell, which gets its joined glyph and becomes `Trail`: the grid as the
// closing step leaves it just before the capture. The player stands on the
// landing cell coming from the last trail cell; drawing and leaveRequested
// are false. The capture itself is left to the caller.
void LayClosedTrail(const std::vector<Position>& path, const Position& comingFrom);
void LayClosedTrail(const std::vector<Position>& path);

// Moves the snake, as a single head cell, to `at`: its old cells become blank
// `Free` cells, `at` becomes a `SnakeBody` cell with the head glyph, snakeHead
// and snakeTail are set and snakeLength is 0.
void PlaceSnakeHead(const Position& at);

}  // namespace nuv::testing
