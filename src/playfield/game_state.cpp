#include "playfield/game_state.h"

namespace nuv {

GameState game;

void ResetGameState() { game = GameState{}; }

}  // namespace nuv
