#include "bench_field.h"

#include "actors/player.h"
#include "actors/player_trail.h"
#include "actors/snake.h"
#include "actors/zombies.h"
#include "console/core/console.h"
#include "playfield/random.h"
#include "playfield/level_setup.h"
#include "support/trail_builder.h"

namespace nuv::bench {

namespace {

constexpr int kFullSnakeLength = 39;
constexpr int kTrailRows = 10;  // the trail runs from the top border down to row 1 + kTrailRows

bool ColumnClearOfSnake(int column) {
    for (int row = 1; row <= kTrailRows + 3; ++row) {
        for (int near = column - 2; near <= column + 2; ++near) {
            if (game.playfield.At(row, near).state == SnakeBody) return false;
        }
    }
    return true;
}

}  // namespace

BenchConsole::BenchConsole() {
    ResetGameState();
    UseConsolePlatform(console);
    InitConsole();
}

void FreshLevel(std::uint32_t seed) {
    ResetGameState();
    game.speed = 0;
    StartGame();
    SeedRandom(seed);
}

std::string BuildBusyField(std::uint32_t seed) {
    FreshLevel(seed);
    // The snake wanders until its body is full.
    for (int move = 0; move < 2 * kFullSnakeLength && game.snakeLength < kFullSnakeLength; ++move) MoveSnake();
    if (game.snakeLength < kFullSnakeLength) return "the snake did not grow to full length";

    int column = 0;
    for (const int candidate : {10, 70, 25, 55, 40}) {
        if (ColumnClearOfSnake(candidate)) {
            column = candidate;
            break;
        }
    }
    if (column == 0) return "no column of the top half is clear of the snake";

    // The player walks right along the top border from its start, then leaves
    // the line and draws straight down.
    game.playerDir = MakePosition(0, 1);
    for (int step = 0; step < kGridColumns && game.player.column < column && !game.playerHit; ++step) MovePlayer();
    if (game.player.column != column) return "the player did not walk to its column";
    game.leaveRequested = true;
    game.playerDir = MakePosition(1, 0);
    for (int step = 0; step < kTrailRows && !game.playerHit; ++step) MovePlayer();
    if (game.playerHit || !game.drawing) return "the player did not get its trail drawn";

    MoveZombies();
    player_trail::PlaceTrailZombie();
    if (game.playerHit) return "a zombie met the player while the field was built";
    return {};
}

void BuildHalfFieldCut(const Position& head) {
    FreshLevel();
    testing::PlaceSnakeHead(head);
    testing::LayClosedTrail(testing::TrailPath({{1, 40}, {24, 40}}));
}

void BuildInsideBoxCut() {
    FreshLevel();
    testing::PlaceSnakeHead({3, 12});
    testing::LayClosedTrail(testing::TrailPath({{1, 10}, {5, 10}, {5, 15}, {1, 15}}));
}

}  // namespace nuv::bench
