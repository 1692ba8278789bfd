// The snake: wandering, hunting, growing, stalling and reversing.
#pragma once

namespace nuv {

// One snake step.
void MoveSnake();

}  // namespace nuv
