// The snake while a trail is open: it takes the player as its target, picks
// the nearest enterable cell, and a step onto the trail or the player costs
// the contact.
#include <gtest/gtest.h>

#include "snake_fixture.h"

namespace nuv::testing {
namespace {

using SnakeHunting = SnakeTest;
using SnakeBestDirection = SnakeTest;

std::int64_t SquaredDistance(const Position& a, const Position& b) {
    const std::int64_t rows = a.row - b.row;
    const std::int64_t columns = a.column - b.column;
    return rows * rows + columns * columns;
}

TEST_F(SnakeBestDirection, NearestEnterableNeighbourWinsAndTiesGoRightLeftDownUp) {
    constexpr Position kHead{10, 10};
    struct Case {
        const char* name;
        Position target;
        std::initializer_list<Position> walls;
        Position expected;
    };
    const Case kCases[] = {
        {"all four tie: right", kHead, {}, {0, 1}},
        {"right walled: left", kHead, {{10, 11}}, {0, -1}},
        {"right and left walled: down", kHead, {{10, 11}, {10, 9}}, {1, 0}},
        {"only up open", kHead, {{10, 11}, {10, 9}, {11, 10}}, {-1, 0}},
        {"none open", kHead, {{10, 11}, {10, 9}, {11, 10}, {9, 10}}, {0, 0}},
        {"nearest wins over the order", {3, 10}, {}, {-1, 0}},
        {"left and down tie ahead of up", {11, 9}, {}, {0, -1}},
        {"down and up tie once right and left are walled", {10, 10}, {{10, 11}, {10, 9}}, {1, 0}},
        {"nearest walled: the next nearest", {10, 20}, {{10, 11}}, {1, 0}},
    };
    const GameState fresh = game;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        game = fresh;
        PlaceSnakeHead(kHead);
        Claim(c.walls);
        game.snakeTarget = c.target;
        game.snakeChaseCount = 4;
        BestSnakeDirection();
        EXPECT_EQ(game.snakeDir, c.expected);
        EXPECT_EQ(game.snakeChaseCount, 5);
    }
}

TEST_F(SnakeBestDirection, EntersFreeAndTrailCellsButNotTheTrailsStartOrAnyOtherState) {
    constexpr Position kHead{10, 10};
    constexpr Position kRight{10, 11};
    struct Case {
        const char* name;
        CellState state;
        bool isTrailStart;
        bool entered;
    };
    constexpr Case kCases[] = {
        {"free", Free, false, true},  {"trail", Trail, false, true},      {"trail's start", Trail, true, false},
        {"line", Line, false, false}, {"claimed", Claimed, false, false}, {"snake body", SnakeBody, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PlaceSnakeHead(kHead);
        game.playfield[kRight] = Cell{BoxH, c.state};
        game.trailStart = c.isTrailStart ? kRight : MakePosition(1, 70);
        game.snakeTarget = kRight;
        BestSnakeDirection();
        // Whatever else is chosen, it is not the cell to the right.
        EXPECT_EQ(SamePosition(game.snakeDir, MakePosition(0, 1)), c.entered);
    }
}

// The player leaves the top border at (1, 40) and draws down to (6, 40); the
// step off the line aimed the snake at a far target and lifted its run length.
class SnakeOnTrail : public SnakeTest {
protected:
    SnakeOnTrail() {
        LayOpenTrail(TrailPath({{1, 40}, {6, 40}}));
        game.snakeTarget = MakePosition(9999, 9999);
        game.snakeRunLength = 999;
    }
};

TEST_F(SnakeOnTrail, FirstHuntingStepTakesThePlayerAsTargetWithoutReversing) {
    // A body of 12 whose tail lies much nearer the player than its head.
    LaySnake(TrailPath({{10, 40}, {20, 40}, {20, 42}}));
    ASSERT_EQ(game.snakeLength, 12);
    const Position head = game.snakeHead;

    MoveSnake();
    EXPECT_EQ(game.snakeTarget, game.player);
    EXPECT_LT(SquaredDistance(game.snakeHead, game.player), SquaredDistance(head, game.player));
    EXPECT_EQ(SquaredDistance(game.snakeHead, head), 1);
    EXPECT_FALSE(game.playerHit);

    // Now aimed at the player, the far head and near tail turn the snake round.
    const Position tail = game.snakeTail;
    MoveSnake();
    EXPECT_EQ(game.snakeHead, tail);
    EXPECT_EQ(game.snakeRunLength, 1);
}

TEST_F(SnakeOnTrail, ChasingTooLongReversesTowardThePlayer) {
    LaySnake(TrailPath({{20, 10}, {20, 30}}));
    game.snakeChaseCount = 20;
    game.snakeRunLength = 16;
    game.snakeTarget = MakePosition(20, 60);
    MoveSnake();
    EXPECT_EQ(game.snakeHead, MakePosition(20, 10));
    EXPECT_EQ(game.snakeTarget, game.player);
    EXPECT_EQ(game.snakeLength, 19);
}

// The two reversals of a hunting snake, each at the edge of its conditions.
// The fixture's seed draws 9 first, so the chase reversal needs a chase count
// above 19; the distance rule needs the head more than twice as far from the
// target as the tail, a run and a body above 10, and the tail more than 10 away.
TEST_F(SnakeOnTrail, HuntingReversesOnlyWhenEveryConditionHolds) {
    struct Case {
        const char* name;
        int tailColumn;  // the body runs along row 20 from here to the head at (20, 25)
        int runLength;
        int chaseCount;
        Position target;
        bool reverses;
    };
    constexpr Case kCases[] = {
        {"chase count 19, not above the draw + 10", 10, 16, 19, {20, 60}, false},
        {"run 15, not above 15", 10, 15, 20, {20, 60}, false},
        {"tail 16 from the target, head 241", 10, 11, 0, {16, 10}, true},
        {"run 10", 10, 10, 0, {16, 10}, false},
        {"tail 10 from the target", 10, 11, 0, {17, 9}, false},
        {"head exactly twice as far as the tail (90 and 45)", 10, 11, 0, {23, 16}, false},
        {"body of 10", 15, 11, 0, {16, 15}, false},
    };
    const GameState fresh = game;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        game = fresh;
        LaySnake(TrailPath({{20, c.tailColumn}, {20, 25}}));
        game.snakeRunLength = c.runLength;
        game.snakeChaseCount = c.chaseCount;
        game.snakeTarget = c.target;
        const Position oldTail = game.snakeTail;

        MoveSnake();
        if (c.reverses) {
            EXPECT_EQ(game.snakeHead, oldTail);
            EXPECT_EQ(game.snakeRunLength, 1);
        } else {
            EXPECT_EQ(SquaredDistance(game.snakeHead, MakePosition(20, 25)), 1);
            EXPECT_EQ(game.snakeRunLength, c.runLength + 1);
        }
    }
}

// After the reversal checks the hunting snake takes the player as its target
// when the player is strictly nearer to the head than the target is.
TEST_F(SnakeOnTrail, ThePlayerBecomesTheTargetOnlyWhenStrictlyNearer) {
    struct Case {
        const char* name;
        Position target;  // the player at (6, 40) is 421 from the head at (20, 25)
        bool chases;
    };
    constexpr Case kCases[] = {
        {"target 450 away", {35, 40}, true},
        {"target 421 away, as near as the player", {34, 40}, false},
    };
    const GameState fresh = game;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        game = fresh;
        LaySnake(TrailPath({{20, 10}, {20, 25}}));
        game.snakeRunLength = 0;
        game.snakeChaseCount = 5;
        game.snakeTarget = c.target;
        MoveSnake();
        EXPECT_EQ(game.snakeTarget, c.chases ? game.player : c.target);
        EXPECT_EQ(game.snakeChaseCount, c.chases ? 0 : 5);
    }
}

TEST_F(SnakeOnTrail, ReachingTheTrailOrThePlayerCostsTheContact) {
    struct Case {
        const char* name;
        Position head;
        Position target;
        Position expected;
        bool hit;
    };
    const Case kCases[] = {
        {"onto a trail cell", {4, 41}, {4, 20}, {4, 40}, true},
        {"onto the player's free cell at the tip", {7, 40}, {6, 40}, {6, 40}, true},
        {"beside the trail, not on it", {4, 42}, {4, 70}, {4, 41}, false},
    };
    const GameState fresh = game;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        game = fresh;
        PlaceSnakeHead(c.head);
        game.snakeTarget = c.target;
        game.snakeRunLength = 0;
        MoveSnake();
        EXPECT_EQ(game.snakeHead, c.expected);
        EXPECT_EQ(game.playerHit, c.hit);
        // The move is made all the same, and the head drawn where it went.
        EXPECT_EQ(ScreenGlyph(c.expected.row, c.expected.column), 'o');
    }
}

// The trail's start counts as a wall even when it is the cell nearest the
// target (here it is put beside the head, as at a corner of a line).
TEST_F(SnakeOnTrail, NeverStepsOntoTheTrailsStart) {
    game.trailStart = MakePosition(3, 40);
    PlaceSnakeHead(MakePosition(3, 41));
    game.snakeTarget = MakePosition(3, 39);
    game.snakeRunLength = 0;
    MoveSnake();
    EXPECT_EQ(game.snakeHead, MakePosition(4, 41));
    EXPECT_FALSE(game.playerHit);
}

// From the level's start the snake hunts a player drawing up from the bottom
// border and off to the right; the path is recorded with the seed, and the
// step that reaches the trail is the last.
TEST_F(SnakeHunting, SeededHuntFollowsTheRecordedPathToTheTrail) {
    LayOpenTrail(TrailPath({{24, 60}, {16, 60}, {16, 70}}));
    game.snakeTarget = MakePosition(9999, 9999);
    game.snakeRunLength = 999;
    std::string path;
    for (int call = 0; call < 80 && !game.playerHit; ++call) path += MoveSnakeRecordingPath(1);
    EXPECT_EQ(path, "RRRRRDRRRRRRRRDRRDDRRRRR");
    EXPECT_EQ(game.snakeHead, MakePosition(16, 60));
    EXPECT_TRUE(game.playerHit);
    EXPECT_EQ(game.playfield[game.snakeHead].state, Trail);
}

}  // namespace
}  // namespace nuv::testing
