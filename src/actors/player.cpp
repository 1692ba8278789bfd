#include "actors/player.h"

namespace nuv {

void HandleInput() {}
void MovePlayer() {}
bool LineStepAllowed(const Position&) { return false; }
void PlayLevelJingle() {}

}  // namespace nuv
