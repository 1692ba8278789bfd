// A snake with no cell to enter: it waits and sheds its tail, or turns round
// and goes on from its tail end, by its run length and length.
#include <gtest/gtest.h>

#include "snake_fixture.h"

namespace nuv::testing {
namespace {

using SnakeBoxedIn = SnakeTest;

// A straight body from (12, 40 - length) to the head at (12, 40), with claimed
// area on the head's other three sides; wandering toward no new target.
void LayBoxedInSnake(int length, int runLength) {
    SnakeTest::LaySnake(TrailPath({{12, 40 - length}, {12, 40}}));
    SnakeTest::WallIn(MakePosition(12, 40));
    game.snakeStalled = false;
    game.snakeRunLength = runLength;
    game.snakeWanderCount = 0;
    game.snakeTarget = MakePosition(12, 60);
}

TEST_F(SnakeBoxedIn, ShortRunOrShortBodyStallsAndShedsTwoTailCells) {
    struct Case {
        int length;
        int runLength;
    };
    constexpr Case kCases[] = {{20, 10}, {10, 30}, {11, 0}};
    const GameState fresh = game;
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "length " << c.length << ", run " << c.runLength);
        game = fresh;
        LayBoxedInSnake(c.length, c.runLength);
        MoveSnake();
        EXPECT_TRUE(game.snakeStalled);
        EXPECT_EQ(game.snakeSavedLength, c.length);
        EXPECT_EQ(game.snakeHead, MakePosition(12, 40));
        EXPECT_EQ(game.snakeLength, c.length - 2);
        EXPECT_EQ(game.snakeTail, MakePosition(12, 42 - c.length));
        EXPECT_EQ(game.playfield.At(12, 40 - c.length).state, Free);
        EXPECT_EQ(game.playfield.At(12, 41 - c.length).state, Free);
        EXPECT_EQ(game.playfield.At(12, 42 - c.length).state, SnakeBody);
        EXPECT_EQ(game.snakeRunLength, c.runLength + 3);
    }
}

TEST_F(SnakeBoxedIn, MovesAgainInThePassThatFindsACell) {
    LayBoxedInSnake(20, 0);
    MoveSnake();
    ASSERT_TRUE(game.snakeStalled);
    game.playfield.At(12, 41) = Cell{kBlankGlyph, Free};
    MoveSnake();
    EXPECT_FALSE(game.snakeStalled);
    EXPECT_EQ(game.snakeHead, MakePosition(12, 41));
    EXPECT_EQ(game.snakeLength, 19);  // no trim in that call: one more cell behind the head
}

TEST_F(SnakeBoxedIn, LongRunAndLongBodyReverseAtOnce) {
    LayBoxedInSnake(11, 11);
    MoveSnake();
    EXPECT_FALSE(game.snakeStalled);
    EXPECT_EQ(game.snakeHead, MakePosition(12, 29));  // the old tail, no move made
    EXPECT_EQ(game.snakeTail, MakePosition(12, 39));
    EXPECT_EQ(game.snakeLength, 10);
    EXPECT_EQ(game.snakeRunLength, 1);
    EXPECT_EQ(game.playfield.At(12, 40).state, Free);

    // The next call steers from the former tail, which joins the body.
    MoveSnake();
    EXPECT_EQ(game.snakeHead, MakePosition(13, 29));
    EXPECT_EQ(game.playfield.At(12, 29).glyph, BoxDR);
}

// Stalled at a length, the snake reverses only once it has shrunk below that
// length minus ten while still above ten.
TEST_F(SnakeBoxedIn, AStalledSnakeReversesOnlyWhenShrunkByMoreThanTen) {
    struct Case {
        int stalledAt;
        int reversesAt;  // 0: never
    };
    constexpr Case kCases[] = {{25, 14}, {21, 0}, {30, 19}};
    const GameState fresh = game;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.stalledAt);
        game = fresh;
        LayBoxedInSnake(c.stalledAt, 0);
        int reversedAt = 0;
        // Ten calls shed twenty cells; the neck beside the head stays body.
        for (int call = 0; call < 10 && reversedAt == 0; ++call) {
            MoveSnake();
            ASSERT_TRUE(game.snakeStalled || game.snakeHead.column < 39) << "the head moved";
            // A reversal takes the head to the tail end and one more off the count.
            if (!SamePosition(game.snakeHead, MakePosition(12, 40))) reversedAt = game.snakeLength + 1;
        }
        EXPECT_EQ(reversedAt, c.reversesAt);
        if (c.reversesAt == 0) {
            EXPECT_EQ(game.snakeLength, c.stalledAt - 20);
            EXPECT_EQ(game.snakeHead, MakePosition(12, 40));
        }
    }
}

// A reversal that left the tail on the head's own cell while the length still
// counts a body: the trims of a stall find no tail cell to read, keep the tail
// on the head and bring the count down to nothing; the head then waits.
TEST_F(SnakeBoxedIn, TailOnTheHeadStaysThereWhileTheCountRunsDownToNothing) {
    PlaceSnakeHead(MakePosition(12, 40));
    game.playfield.At(12, 40).glyph = kBlankGlyph;
    // Body cells pointing at the head on two sides, walls on the other two.
    game.playfield.At(12, 41) = Cell{BoxH, SnakeBody};
    game.playfield.At(11, 40) = Cell{BoxV, SnakeBody};
    SnakeTest::Claim({{12, 39}, {13, 40}});
    game.snakeLength = 5;
    game.snakeWanderCount = 0;
    const std::string around = GridGlyphText({11, 39, 13, 41}) + GridStateText({11, 39, 13, 41});

    for (int call = 0; call < 5; ++call) MoveSnake();
    EXPECT_EQ(game.snakeTail, MakePosition(12, 40));
    EXPECT_EQ(game.snakeHead, MakePosition(12, 40));
    EXPECT_EQ(game.snakeLength, 0);
    EXPECT_TRUE(game.snakeStalled);
    EXPECT_EQ(GridGlyphText({11, 39, 13, 41}) + GridStateText({11, 39, 13, 41}), around);
    EXPECT_EQ(ScreenGlyph(12, 40), 'o');
}

TEST_F(SnakeBoxedIn, AReversalAtLengthZeroRetakesTheHeadCell) {
    LayOpenTrail(TrailPath({{1, 60}, {5, 60}}));
    PlaceSnakeHead(MakePosition(12, 40));
    game.snakeChaseCount = 30;
    game.snakeRunLength = 20;

    MoveSnake();
    EXPECT_EQ(game.snakeHead, MakePosition(12, 40));
    EXPECT_EQ(game.snakeTail, MakePosition(12, 40));
    EXPECT_EQ(game.snakeLength, -1);
    EXPECT_EQ(game.snakeTarget, game.player);
    EXPECT_EQ(game.playfield.At(12, 40).state, SnakeBody);
    EXPECT_EQ(game.playfield.At(12, 40).glyph, kBlankGlyph);
    EXPECT_EQ(ScreenGlyph(12, 40), 'o');

    // Not clamped: after the next move the count reads 0 with one body cell laid.
    MoveSnake();
    EXPECT_NE(game.snakeHead, MakePosition(12, 40));
    EXPECT_EQ(game.snakeLength, 0);
    EXPECT_EQ(BodyCellCount(), 1);
    EXPECT_EQ(game.playfield.At(12, 40).state, SnakeBody);
}

// The old tail beside the old head, its trimmed-side arm pointing at it and
// ahead of the neck in the neighbour order: the reversal puts head and tail on
// one cell, and the next move joins that cell to both the body and the head.
// Masked or not, the tail on the head's own cell keeps the joined glyph.
TEST_F(SnakeBoxedIn, AReversalWhoseNewTailIsTheNewHead) {
    const GameState fresh = game;
    for (const int length : {3, 4}) {
        SCOPED_TRACE(::testing::Message() << "length " << length << " before the reversal");
        game = fresh;
        //  (11,30) ┌┐ (11,31)
        //  (12,30) H┘ (12,31)  tail, its left arm toward the head
        game.playfield.At(11, 30) = Cell{BoxDR, SnakeBody};
        game.playfield.At(11, 31) = Cell{BoxDL, SnakeBody};
        game.playfield.At(12, 31) = Cell{BoxUL, SnakeBody};
        game.playfield.At(12, 40) = Cell{kBlankGlyph, Free};
        game.snakeHead = MakePosition(12, 30);
        game.snakeTail = MakePosition(12, 31);
        game.snakeLength = length;
        SnakeStep step;
        ReverseSnake(step);
        EXPECT_EQ(game.snakeHead, MakePosition(12, 31));
        EXPECT_EQ(game.snakeTail, MakePosition(12, 31));
        EXPECT_EQ(game.snakeLength, length - 1);

        game.snakeWanderCount = 0;
        game.snakeTarget = MakePosition(20, 31);
        MoveSnake();
        EXPECT_EQ(game.snakeHead, MakePosition(13, 31));
        EXPECT_EQ(game.playfield.At(12, 31).glyph, BoxV);  // up to the old body, down to the new head
        EXPECT_EQ(game.snakeTail, MakePosition(12, 31));
    }
}

}  // namespace
}  // namespace nuv::testing
