// The snake while the player walks the lines: random targets drawn in a fixed
// order, growth to its full length and the trim that follows, the tail mask.
#include <gtest/gtest.h>

#include "snake_fixture.h"

namespace nuv::testing {
namespace {

using SnakeWandering = SnakeTest;

TEST_F(SnakeWandering, FirstStepOfALevelDrawsANewTargetAndLaysTheStartCellStraight) {
    MoveSnake();

    // Recorded with the fixture's seed: Random(10), then Random(78) for the
    // column and Random(22) for the row, then Random(4).
    EXPECT_EQ(game.snakeTarget, MakePosition(11, 50));
    EXPECT_EQ(game.snakeWanderCount, 0);
    EXPECT_EQ(game.snakeDir, MakePosition(0, 1));
    EXPECT_EQ(game.snakeHead, MakePosition(12, 41));
    EXPECT_EQ(game.snakeLength, 1);

    const Cell& start = game.playfield.At(12, 40);
    EXPECT_EQ(start.state, SnakeBody);
    EXPECT_EQ(start.glyph, BoxH);
    EXPECT_EQ(ScreenGlyph(12, 40), BoxH);
    EXPECT_EQ(ScreenAttribute(12, 40), 7);
    EXPECT_EQ(ScreenGlyph(12, 41), 'o');
    EXPECT_EQ(ScreenAttribute(12, 41), 4);
    // The head stands on the cell it entered without changing it.
    EXPECT_EQ(game.playfield.At(12, 41).state, Free);
    EXPECT_EQ(game.playfield.At(12, 41).glyph, kBlankGlyph);
}

// A vertical first step lays a vertical start cell.
TEST_F(SnakeWandering, FirstStepUpOrDownLaysAVerticalStartCell) {
    SeedRandom(3);
    game.snakeWanderCount = 0;
    game.snakeTarget = MakePosition(2, 40);
    MoveSnake();
    EXPECT_EQ(game.snakeHead, MakePosition(11, 40));
    EXPECT_EQ(game.playfield.At(12, 40).glyph, BoxV);
}

// The path of the head from the start of a level, one letter per call. Any
// draw taken out of order, added or dropped changes the targets and with them
// the path.
TEST_F(SnakeWandering, SeededWalkFollowsTheRecordedPath) {
    EXPECT_EQ(MoveSnakeRecordingPath(60), "RRRRURRRRRRRDLLLLLLDRRRRRRRUUULLLLLLLLLLLLDLLLLLLLLLLLLLLULL");
    EXPECT_EQ(game.snakeTarget, MakePosition(2, 7));
}

// How many outputs of the random source one MoveSnake call takes.
int DrawsTakenBy(std::uint32_t seed, void (*call)()) {
    SeedRandom(seed);
    call();
    const std::int32_t next = Random(1 << 30);
    for (int draws = 0; draws <= 12; ++draws) {
        SeedRandom(seed);
        for (int i = 0; i < draws; ++i) Random(2);
        if (Random(1 << 30) == next) return draws;
    }
    return -1;
}

TEST_F(SnakeWandering, EachSteeringPassDrawsOnlyWhatItNeeds) {
    struct Case {
        const char* name;
        void (*arrange)();
        int draws;
    };
    static const Case kCases[] = {
        {"first step of a level: 10, 78, 22, 4", [] {}, 4},
        {"no new target: 10, 4",
         [] {
             game.snakeWanderCount = 0;
             game.snakeTarget = MakePosition(12, 2);
         },
         2},
        {"hunting: 10, 4",
         [] {
             LayOpenTrail(TrailPath({{1, 60}, {5, 60}}));
             game.snakeTarget = MakePosition(9999, 9999);
         },
         2},
        {"boxed in: 10, 4 and a stall, then 10 and 10 while stalled",
         [] {
             game.snakeWanderCount = 0;
             SnakeTest::WallIn(game.snakeHead);
         },
         4},
        {"stalled already and still boxed in: 10 in each of three passes",
         [] {
             game.snakeWanderCount = 0;
             game.snakeStalled = true;
             game.snakeSavedLength = 0;
             SnakeTest::WallIn(game.snakeHead);
         },
         3},
        {"stalled, with a cell free: one pass of 10",
         [] {
             game.snakeWanderCount = 0;
             game.snakeStalled = true;
         },
         1},
    };
    const GameState start = game;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        game = start;
        c.arrange();
        const GameState arranged = game;
        const int draws = DrawsTakenBy(kSnakeSeed, [] { MoveSnake(); });
        EXPECT_EQ(draws, c.draws);
        game = arranged;
    }
}

TEST_F(SnakeWandering, AWanderingStepClearsTheChaseCount) {
    game.snakeChaseCount = 7;
    game.snakeWanderCount = 0;
    game.snakeTarget = MakePosition(12, 60);
    MoveSnake();
    EXPECT_EQ(game.snakeHead, MakePosition(12, 41));
    EXPECT_EQ(game.snakeChaseCount, 0);
}

// The body cells behind the head; a head placed by a reversal stands on a
// body cell of its own, which is not counted.
int BodyBehindHead() {
    return SnakeTest::BodyCellCount() - (game.playfield[game.snakeHead].state == SnakeBody ? 1 : 0);
}

TEST_F(SnakeWandering, GrowsOneCellPerMoveToThirtyNineThenTrimsTheStartCell) {
    for (int move = 1; move <= 39; ++move) {
        const Position left = game.snakeHead;
        MoveSnake();
        ASSERT_FALSE(game.snakeStalled) << "move " << move;
        ASSERT_EQ(game.snakeLength, move);
        ASSERT_EQ(BodyBehindHead(), move);
        EXPECT_EQ(game.snakeTail, MakePosition(12, 40));
        // The cell the head left shows its new body glyph at once.
        EXPECT_EQ(ScreenGlyph(left.row, left.column), game.playfield[left].glyph) << "move " << move;
        EXPECT_EQ(ScreenAttribute(left.row, left.column), 7) << "move " << move;
    }
    MoveSnake();
    EXPECT_EQ(game.snakeLength, 39);
    EXPECT_EQ(BodyBehindHead(), 39);
    EXPECT_EQ(game.playfield.At(12, 40).state, Free);
    EXPECT_EQ(game.playfield.At(12, 40).glyph, kBlankGlyph);
    EXPECT_EQ(ScreenGlyph(12, 40), ' ');
    EXPECT_EQ(game.snakeTail, MakePosition(12, 41));

    // From here on the length holds at 39, and the body stays one chain of
    // joined glyphs from the tail to the head, through the reversals that a
    // snake boxed in by its own body makes.
    for (int move = 41; move <= 400; ++move) {
        MoveSnake();
        ASSERT_LE(game.snakeLength, 39) << "move " << move;
        ASSERT_GE(game.snakeLength, 37) << "move " << move;
        ASSERT_EQ(BodyBehindHead(), game.snakeLength) << "move " << move;
        ASSERT_EQ(ChainLengthFromTail(), game.snakeLength) << "move " << move;
    }
}

// The neck beside a tail whose glyph points at the head: below the threshold
// the join takes the tail's arm, above it the tail is hidden behind "%".
TEST_F(SnakeWandering, TailIsHiddenFromTheNecksJoinAboveLengthTwo) {
    struct Case {
        int length;
        std::uint8_t neck;
    };
    constexpr Case kCases[] = {{0, BoxDL}, {2, BoxDL}, {3, BoxV}, {30, BoxV}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.length);
        LaySnake({{10, 10}, {10, 11}});
        game.snakeLength = c.length;
        game.snakeWanderCount = 0;
        game.snakeTarget = MakePosition(20, 11);
        MoveSnake();
        EXPECT_EQ(game.snakeHead, MakePosition(11, 11));
        EXPECT_EQ(game.playfield.At(10, 11).glyph, c.neck);
        EXPECT_EQ(game.playfield.At(10, 10).glyph, BoxH);  // the tail's own glyph is back
    }
}

}  // namespace
}  // namespace nuv::testing
