#include "playfield/level_setup.h"

#include <string>

#include "base/difficulty.h"
#include "console/core/console.h"
#include "playfield/status_line.h"
#include "playfield/actor_style.h"
#include "playfield/game_state.h"

namespace nuv {

namespace {

void SetCell(int row, int column, std::uint8_t glyph, CellState state) {
    game.playfield.At(row, column) = Cell{glyph, state};
}

void BuildFreshGrid() {
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) SetCell(row, column, kBlankGlyph, Free);
    }
    for (int column = 0; column < kGridColumns; ++column) {
        SetCell(0, column, kMarginGlyph, Claimed);
        SetCell(25, column, kMarginGlyph, Claimed);
    }
    for (int row = 0; row < kGridRows; ++row) {
        SetCell(row, 0, kMarginGlyph, Claimed);
        SetCell(row, 81, kMarginGlyph, Claimed);
    }
    for (int column = 1; column <= 80; ++column) {
        SetCell(1, column, BoxH, Line);
        SetCell(24, column, BoxH, Line);
    }
    for (int row = 1; row <= 24; ++row) {
        SetCell(row, 1, BoxV, Line);
        SetCell(row, 80, BoxV, Line);
    }
    SetCell(1, 1, BoxDR, Line);
    SetCell(1, 80, BoxDL, Line);
    SetCell(24, 1, BoxUR, Line);
    SetCell(24, 80, BoxUL, Line);
}

void DrawBorderCell(int row, int column) {
    WriteGlyphAt(MakePosition(row, column), game.playfield.At(row, column).glyph, kCellColour);
}

}  // namespace

void StartGame() {
    game.level = 0;
    game.lives = 3;
    game.score = 0;
    SetupLevel();
}

void SetupLevel() {
    game.playerHit = false;
    game.level = game.level + 1;
    BuildFreshGrid();

    game.player = MakePosition(1, 1);
    game.playerDir = MakePosition(0, 1);
    game.playerPrev = MakePosition(2, 1);
    game.playerHand = 0;

    game.snakeHead = MakePosition(12, 40);
    game.snakeTail = MakePosition(12, 40);
    game.snakeRunLength = 0;
    game.playfield[game.snakeHead] = Cell{SnakeStyle.glyph, SnakeBody};

    game.snakeLength = 0;
    game.covered = 0;
    game.trailZombieActive = false;
    game.snakeStalled = false;
    game.snakeDir = MakePosition(0, -1);
    game.leaveRequested = false;
    game.drawing = false;

    game.zombie1 = MakePosition(24, 40);
    game.zombie1Prev = MakePosition(24, 41);
    game.zombie2 = MakePosition(12, 80);
    game.zombie2Prev = MakePosition(13, 80);

    game.zombie2LoopCheck = false;
    game.zombie1LoopCheck = false;
    game.zombie1LoopMark = MakePosition(0, 0);
    game.zombie2LoopMark = MakePosition(0, 0);

    game.snakeWanderCount = 9999;

    DrawFrame();
}

void DrawFrame() {
    for (int column = 1; column <= 80; ++column) DrawBorderCell(1, column);
    for (int row = 2; row <= 23; ++row) {
        DrawBorderCell(row, 1);
        DrawBorderCell(row, 80);
    }
    for (int column = 1; column <= 80; ++column) DrawBorderCell(24, column);

    DrawStatus(game.covered, game.score, game.lives);
    const std::string speedText = std::string("Speed ") + Difficulty::OfSpeed(game.speed).Digit();
    WriteAt(25, 43, speedText, kBrightColour);
    WriteGlyphAt(game.snakeHead, SnakeStyle.glyph, SnakeStyle.colour);
    WriteGlyphAt(game.player, PlayerStyle.glyph, PlayerStyle.colour);
}

}  // namespace nuv
