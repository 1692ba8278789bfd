#include "actors/lose_life.h"

namespace nuv {

void LoseLife() {}

}  // namespace nuv
