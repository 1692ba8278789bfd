#include "actors/snake.h"

namespace nuv {

void MoveSnake() {}

}  // namespace nuv
