#include "frontend/game_start.h"

namespace nuv {

GameOptions StartOptions(const GameOptions& asked, const std::optional<KeyScript>& replay) {
    GameOptions game = asked;
    if (replay) {
        game.seed = replay->seed.value_or(0);
        game.speed = replay->speed;
    }
    return game;
}

}  // namespace nuv
