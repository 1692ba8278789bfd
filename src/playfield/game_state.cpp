#include "playfield/game_state.h"

namespace nuv {

constinit thread_local GameState game;

void ResetGameState() { game = GameState{}; }

ZombieFields ZombieFieldsOf(int index) {
    if (index == 0) {
        return {game.zombie1, game.zombie1Prev, game.zombie1LoopCheck, game.zombie1LoopMark, game.zombie1LoopSteps};
    }
    return {game.zombie2, game.zombie2Prev, game.zombie2LoopCheck, game.zombie2LoopMark, game.zombie2LoopSteps};
}

}  // namespace nuv
