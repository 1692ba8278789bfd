// The program's main procedure: start-up, the difficulty prompt, the tick loop,
// game over and the replay prompt.
#pragma once

#include <functional>

#include "flow/game_options.h"

namespace nuv {

// Runs games until the player stops; ends the program with exit code 0 and
// never returns. A chosen speed starts the first game at once, as ENTER after
// a game at that speed would; a chosen seed replaces the tick count.
[[noreturn]] void RunGame(const GameOptions& options = {});
// Clears the screen, shows the cursor and ends the program with exit code 0.
[[noreturn]] void QuitGame();

// One timed tick: delay, input, the player's step, the enemies and their extra
// steps, and a lost life.
void PlayTick();

// How the program ended: ESC through QuitGame, or "N" at the replay prompt.
enum class GameEnd { Quit, Exit };
GameEnd LastGameEnd();

// Called after every completed tick; the headless runner traces through it.
void SetTickObserver(std::function<void()> observer);
// Called in every tick right after its keys were read, with whether they
// changed what the player does (its direction or its request to leave the
// line); the replay tells games apart by these.
void SetInputObserver(std::function<void(bool changed)> observer);
// Called in a tick whose moves hit the player, before the life is lost: a
// replay's map marks the moment.
void SetHitObserver(std::function<void()> observer);

}  // namespace nuv
