// Beginning a game and a level: a fresh grid, every actor at its start, drawn.
#pragma once

namespace nuv {

// level 0, lives 3, score 0, then the first level.
void StartGame();
// A fresh grid and every actor at its start; level one higher; drawn by DrawFrame.
void SetupLevel();
// The border, the status line, the speed digit, the snake's head and the player,
// on a screen the caller has cleared.
void DrawFrame();

}  // namespace nuv
