// Where the snake heads: a random target while the player walks the lines, the
// player while a trail is open; then a direction toward the target, or a stall
// or a reversal when no cell ahead can be entered.
//
// The draws of Random are part of the game (the same seed and keys replay the
// same game): every steering pass draws Random(10) first, then Random(78) and
// Random(22) only for a new wander target, then Random(4) only when not stalled.
#include <climits>
#include <cstdint>

#include "actors/contact.h"
#include "actors/snake_neighbours.h"
#include "actors/snake_steps.h"
#include "playfield/random.h"
#include "playfield/game_state.h"

namespace nuv {

namespace {

// Wide enough that the doubled distance of the far start-of-trail target
// cannot overflow.
std::int64_t SquaredDistance(const Position& a, const Position& b) {
    const std::int64_t rows = a.row - b.row;
    const std::int64_t columns = a.column - b.column;
    return rows * rows + columns * columns;
}

std::int32_t Sign(std::int32_t value) { return (value > 0) - (value < 0); }

// Free interior and the open trail, except the trail's first cell: it lies on
// the line the trail left, and the snake never gets onto a line.
bool SnakeMayEnter(const Position& cell) {
    const CellState state = game.playfield[cell].state;
    return (state == Trail || state == Free) && !SamePosition(cell, game.trailStart);
}

constexpr Position kNoDirection{0, 0};

void HuntPlayer(SnakeStep& step) {
    const std::int32_t r = Random(10);
    // Chasing for long without catching up: come at the player from the other end.
    if (game.snakeChaseCount > r + 10 && game.snakeRunLength > 15) {
        game.snakeChaseCount = 0;
        ReverseSnake(step);
        game.snakeTarget = game.player;
        return;
    }
    const std::int64_t t = SquaredDistance(game.snakeTail, game.snakeTarget);
    const std::int64_t h = SquaredDistance(game.snakeHead, game.snakeTarget);
    // The tail is much nearer the target than the head: lead with the tail.
    if (h > 2 * t && game.snakeRunLength > 10 && game.snakeLength > 10 && t > 10) ReverseSnake(step);
    if (SquaredDistance(game.player, game.snakeHead) < SquaredDistance(game.snakeHead, game.snakeTarget)) {
        game.snakeChaseCount = 0;
        game.snakeTarget = game.player;
    }
}

void Wander() {
    game.snakeChaseCount = 0;
    const std::int32_t r = Random(10);
    if (game.snakeWanderCount > r + 10) {
        // Two statements: the column is drawn before the row.
        const std::int32_t column = Random(78);
        const std::int32_t row = Random(22);
        game.snakeTarget = MakePosition(row, column);
        game.snakeWanderCount = 0;
    } else {
        ++game.snakeWanderCount;
    }
}

void ChooseDirection() {
    if (game.snakeStalled) {
        BestSnakeDirection();
        return;
    }
    const std::int32_t rowSign = Sign(game.snakeTarget.row - game.snakeHead.row);
    const std::int32_t columnSign = Sign(game.snakeTarget.column - game.snakeHead.column);
    Position& dir = game.snakeDir;
    dir = kNoDirection;
    if (Random(4) == 1) {
        dir.row = rowSign;
        if (dir.row == 0) dir.column = columnSign;
    } else {
        dir.column = columnSign;
        if (dir.column == 0) dir.row = rowSign;
    }
    if (SamePosition(dir, kNoDirection) || !SnakeMayEnter(game.snakeHead + dir)) BestSnakeDirection();
}

void StallOrReverse(SnakeStep& step) {
    if (!SamePosition(game.snakeDir, kNoDirection)) {
        game.snakeStalled = false;
    } else if (game.snakeStalled) {
        // Waiting has cost a good part of the body: try from the tail end instead.
        if (game.snakeLength < game.snakeSavedLength - 10 && game.snakeLength > 10) ReverseSnake(step);
    } else if (game.snakeRunLength > 10 && game.snakeLength > 10) {
        ReverseSnake(step);
    } else {
        game.snakeSavedLength = game.snakeLength;
        game.snakeStalled = true;
    }
}

}  // namespace

void SteerSnake(SnakeStep& step) {
    if (game.drawing) {
        HuntPlayer(step);
    } else {
        Wander();
    }
    ChooseDirection();
    StallOrReverse(step);
    ++game.snakeRunLength;
    // With no direction the cell tested is the head's own.
    const Position ahead = game.snakeHead + game.snakeDir;
    if (game.playfield[ahead].state == Trail) game.playerHit = true;
    ReportContactAt(ahead);
}

void BestSnakeDirection() {
    ++game.snakeChaseCount;
    game.snakeDir = kNoDirection;
    std::int64_t best = INT32_MAX;
    for (const SnakeNeighbour& candidate : kSnakeNeighbours) {
        const Position cell = game.snakeHead + candidate.step;
        const std::int64_t d = SquaredDistance(cell, game.snakeTarget);
        // Strictly nearer only, so the earlier candidate keeps a tie.
        if (d < best && SnakeMayEnter(cell)) {
            game.snakeDir = candidate.step;
            best = d;
        }
    }
}

}  // namespace nuv
