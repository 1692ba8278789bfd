#include "actors/contact.h"

#include "playfield/game_state.h"

namespace nuv {

bool ReportContactAt(const Position& enemy) {
    if (!SamePosition(game.player, enemy)) return false;
    game.playerHit = true;
    return true;
}

}  // namespace nuv
