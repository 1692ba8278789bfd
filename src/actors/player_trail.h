// The steps of MovePlayer that concern the open trail: laying a cell of it,
// bumping into it, and bringing it back to a line. Used by player.cpp only.
#pragma once

#include "base/position.h"

namespace nuv::player_trail {

// The step from `from` onto `player` is made and `from` becomes a trail cell.
// `ontoFree` is false for a step onto the snake's body, which leaves the
// snake's run length alone.
void LayTrail(const Position& from, bool ontoFree);
// The player ran into its own trail: the trail zombie starts at the trail's
// beginning, once per trail.
void PlaceTrailZombie();
// The step from `from` onto the line cell `player` closes the trail: capture,
// status line, and the next level when the quota is reached.
void CloseTrail(const Position& from);

}  // namespace nuv::player_trail
