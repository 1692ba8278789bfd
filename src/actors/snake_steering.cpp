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
    return (state == Trail || state == Free) && !SamePosition(cell, game.player.trailStart);
}

constexpr Position kNoDirection{0, 0};

void HuntPlayer(SnakeStep& step) {
    const std::int32_t r = Random(10);
    // Chasing for long without catching up: come at the player from the other end.
    if (game.snake.chaseCount > r + 10 && game.snake.runLength > 15) {
        game.snake.chaseCount = 0;
        ReverseSnake(step);
        game.snake.target = game.player.at;
        return;
    }
    const std::int64_t t = SquaredDistance(game.snake.tail, game.snake.target);
    const std::int64_t h = SquaredDistance(game.snake.head, game.snake.target);
    // The tail is much nearer the target than the head: lead with the tail.
    if (h > 2 * t && game.snake.runLength > 10 && game.snake.length > 10 && t > 10) ReverseSnake(step);
    if (SquaredDistance(game.player.at, game.snake.head) < SquaredDistance(game.snake.head, game.snake.target)) {
        game.snake.chaseCount = 0;
        game.snake.target = game.player.at;
    }
}

void Wander() {
    game.snake.chaseCount = 0;
    const std::int32_t r = Random(10);
    if (game.snake.wanderCount > r + 10) {
        // Two statements: the column is drawn before the row.
        const std::int32_t column = Random(78);
        const std::int32_t row = Random(22);
        game.snake.target = MakePosition(row, column);
        game.snake.wanderCount = 0;
    } else {
        ++game.snake.wanderCount;
    }
}

void ChooseDirection() {
    if (game.snake.stalled) {
        BestSnakeDirection();
        return;
    }
    const std::int32_t rowSign = Sign(game.snake.target.row - game.snake.head.row);
    const std::int32_t columnSign = Sign(game.snake.target.column - game.snake.head.column);
    Position& dir = game.snake.dir;
    dir = kNoDirection;
    if (Random(4) == 1) {
        dir.row = rowSign;
        if (dir.row == 0) dir.column = columnSign;
    } else {
        dir.column = columnSign;
        if (dir.column == 0) dir.row = rowSign;
    }
    if (SamePosition(dir, kNoDirection) || !SnakeMayEnter(game.snake.head + dir)) BestSnakeDirection();
}

void StallOrReverse(SnakeStep& step) {
    if (!SamePosition(game.snake.dir, kNoDirection)) {
        game.snake.stalled = false;
    } else if (game.snake.stalled) {
        // Waiting has cost a good part of the body: try from the tail end instead.
        if (game.snake.length < game.snake.savedLength - 10 && game.snake.length > 10) ReverseSnake(step);
    } else if (game.snake.runLength > 10 && game.snake.length > 10) {
        ReverseSnake(step);
    } else {
        game.snake.savedLength = game.snake.length;
        game.snake.stalled = true;
    }
}

}  // namespace

void SteerSnake(SnakeStep& step) {
    if (game.player.drawing) {
        HuntPlayer(step);
    } else {
        Wander();
    }
    ChooseDirection();
    StallOrReverse(step);
    ++game.snake.runLength;
    // With no direction the cell tested is the head's own.
    const Position ahead = game.snake.head + game.snake.dir;
    if (game.playfield[ahead].state == Trail) game.playerHit = true;
    ReportContactAt(ahead);
}

void BestSnakeDirection() {
    ++game.snake.chaseCount;
    game.snake.dir = kNoDirection;
    std::int64_t best = INT32_MAX;
    for (const SnakeNeighbour& candidate : kSnakeNeighbours) {
        const Position cell = game.snake.head + candidate.step;
        const std::int64_t d = SquaredDistance(cell, game.snake.target);
        // Strictly nearer only, so the earlier candidate keeps a tie.
        if (d < best && SnakeMayEnter(cell)) {
            game.snake.dir = candidate.step;
            best = d;
        }
    }
}

}  // namespace nuv
