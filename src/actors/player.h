// The player: keys, steps along lines, trails, closing a capture, level completion.
#pragma once

#include "base/position.h"

namespace nuv {

// Takes at most one key and acts on it (direction or leave request). True when
// the key asks to end the program: ending it is the flow's to do.
[[nodiscard]] bool HandleInput();
// One player step in player.dir, with its contacts, trail and capture.
void MovePlayer();
// With `player` already on the target cell: may the player step there from `from`
// along the line? A step straight back is a reversal and flips player.hand.
bool LineStepAllowed(const Position& from);
void PlayLevelJingle();

}  // namespace nuv
