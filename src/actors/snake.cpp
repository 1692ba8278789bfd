// One snake step: steer (up to three times while stalled), then move the head
// one cell, lay the cell it left into the body and let the tail follow.
#include "actors/snake.h"

#include "actors/snake_steps.h"
#include "console/core/console.h"
#include "playfield/actor_style.h"
#include "playfield/game_state.h"
#include "playfield/join_glyph.h"

namespace nuv {

namespace {

// From this length on the tail cell is hidden from the head's join, so the
// neck never grows an arm toward the tail.
constexpr int kMaskedAboveLength = 2;

}  // namespace

void MoveSnake() {
    SnakeStep step;
    SteerSnake(step);
    // A stalled snake sheds a tail cell and looks again, at most twice per call.
    for (int pass = 0; pass < 2 && game.snakeStalled; ++pass) {
        AdvanceSnakeTail(step);
        SteerSnake(step);
    }
    if (game.snakeStalled || step.reversedThisStep) return;

    Playfield& field = game.playfield;
    const bool masked = game.snakeLength > kMaskedAboveLength;
    step.tailGlyph = field[game.snakeTail].glyph;
    step.tailGlyphRead = true;
    if (masked) field[game.snakeTail].glyph = kTailMaskGlyph;
    Cell& left = field[game.snakeHead];
    left.state = SnakeBody;
    left.glyph = JoinGlyph(game.snakeHead, game.snakeHead + game.snakeDir);
    // A tail on the head's own cell keeps the glyph just joined.
    if (!SamePosition(game.snakeHead, game.snakeTail) && masked) field[game.snakeTail].glyph = step.tailGlyph;
    WriteGlyphAt(game.snakeHead, left.glyph, kCellColour);
    ++game.snakeLength;
    game.snakeHead = game.snakeHead + game.snakeDir;
    WriteGlyphAt(game.snakeHead, SnakeStyle.glyph, SnakeStyle.colour);
    AdvanceSnakeTail(step);
}

}  // namespace nuv
