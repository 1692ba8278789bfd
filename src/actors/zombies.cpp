#include "actors/zombies.h"

namespace nuv {

void MoveZombies() {}
void RelocateZombie(Position&, Position&) {}

}  // namespace nuv
