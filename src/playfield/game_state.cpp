#include "playfield/game_state.h"

namespace nuv {

constinit thread_local GameState game;

void ResetGameState() { game = GameState{}; }

}  // namespace nuv
