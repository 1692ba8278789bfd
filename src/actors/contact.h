// A contact: an enemy on the player's cell. Every mover that can meet the player
// (the player's own step, the zombies, the snake) reports it the same way, by
// setting playerHit, which only LoseLife clears.
#pragma once

#include "base/position.h"

namespace nuv {

// Sets playerHit when `enemy` is the player's cell; returns whether it is.
bool ReportContactAt(const Position& enemy);

}  // namespace nuv
