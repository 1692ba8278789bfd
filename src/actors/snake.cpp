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
    SnakeState& snake = game.snake;
    SnakeStep step;
    SteerSnake(step);
    // A stalled snake sheds a tail cell and looks again, at most twice per call.
    for (int pass = 0; pass < 2 && snake.stalled; ++pass) {
        AdvanceSnakeTail(step);
        SteerSnake(step);
    }
    if (snake.stalled || step.reversedThisStep) return;

    Playfield& field = game.playfield;
    const bool masked = snake.length > kMaskedAboveLength;
    step.tailGlyph = field[snake.tail].glyph;
    step.tailGlyphRead = true;
    if (masked) field[snake.tail].glyph = kTailMaskGlyph;
    Cell& left = field[snake.head];
    left.state = SnakeBody;
    left.glyph = JoinGlyph(snake.head, snake.head + snake.dir);
    // A tail on the head's own cell keeps the glyph just joined.
    if (!SamePosition(snake.head, snake.tail) && masked) field[snake.tail].glyph = step.tailGlyph;
    WriteGlyphAt(snake.head, left.glyph, kCellColour);
    ++snake.length;
    snake.head = snake.head + snake.dir;
    WriteGlyphAt(snake.head, SnakeStyle.glyph, SnakeStyle.colour);
    AdvanceSnakeTail(step);
}

}  // namespace nuv
