// The two zombies on the lines and the trail zombie on an open trail.
#pragma once

#include "base/position.h"

namespace nuv {

// One step of zombie 1, zombie 2, then the trail zombie's two steps when it is on the field.
void MoveZombies();
// Puts a zombie on the line straight above the snake's head.
void RelocateZombie(Position& pos, Position& prev);

}  // namespace nuv
