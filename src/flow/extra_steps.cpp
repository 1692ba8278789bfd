#include "flow/extra_steps.h"

#include "actors/snake.h"
#include "actors/zombies.h"
#include "playfield/random.h"
#include "playfield/game_state.h"

namespace nuv {

const std::array<ExtraStep, 6> kExtraSteps = {{
    {4, MoveZombies},
    {5, MoveSnake},
    {6, MoveZombies},
    {7, MoveSnake},
    {8, MoveZombies},
    {9, MoveSnake},
}};

void RunExtraSteps(std::span<const ExtraStep> rows) {
    for (const ExtraStep& step : rows) {
        const int lot = Random(game.level);
        if (lot < step.threshold || game.playerHit) return;
        step.mover();
    }
}

}  // namespace nuv
