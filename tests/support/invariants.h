// The rules that hold between any two ticks of a game, checked on `game` and
// on the screen. Scenario and soak tests call CheckInvariants after every
// tick; each violation comes back as a sentence naming the cell or field.
//
// What is checked, and why each holds in every reachable state:
// - Grid: every cell in Line..SnakeBody (capture marks live only inside a
//   capture); the margin ring Claimed "."; no "%" left from tail masking; Line
//   and Trail cells carry a box glyph, Free cells a blank.
// - Trail: a Trail cell exists only while drawing; while drawing, trailStart
//   is Trail, playerPrev is Trail and the player's own cell is not. drawing
//   implies leaveRequested; the trail zombie is on the field only while drawing.
// - Actors: player, zombies, trail zombie and snake tail in the field (rows
//   1..24, columns 1..80), the snake's head in the interior on a cell it may
//   enter (Free, Trail) or its own body cell; the player on a Line cell when
//   not drawing, on Free or the snake's body while drawing, and next to
//   playerPrev; playerDir one of the four steps; both hands 0 or 1.
// - Count: `covered` is the number of interior cells in state Line or Claimed,
//   plus one while a trail that left an interior line is open (its trailStart
//   is in state Trail until the trail closes or is wiped out, and was counted
//   when its own trail closed).
// - Ranges: level >= 1, lives 0..3, score >= 0, covered 0..1286 (reaching
//   1287 starts the next level inside the same tick), snakeLength <= 39.
// - Screen: every field cell that no actor stands on shows its grid glyph;
//   a claimed blank cell shows the fill (or a blank: a zombie that stood on a
//   former trail cell when it was claimed draws the cell's blank glyph back
//   when it leaves). The status line shows one marker per life, or still one
//   after the last life is lost (that loss draws nothing).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/core/screen_buffer.h"

namespace nuv::testing {

// Empty when every invariant holds.
std::vector<std::string> CheckInvariants(const ScreenBuffer& screen);

// For EXPECT_TRUE / ASSERT_TRUE: the violations, one a line, as the failure message.
::testing::AssertionResult InvariantsHold(const ScreenBuffer& screen);

}  // namespace nuv::testing
