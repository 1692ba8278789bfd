// Grids on which the walks of a capture, followed to the letter, would never
// end or would leave the rim half marked: a snake shut in by a loop whose ends
// are neighbours on the line, and glyphs joined toward a snake's body. Each
// capture must still return with no mark and no trail left, the player's hand
// set and `covered` true.
#include <gtest/gtest.h>

#include "playfield/capture_fixture.h"
#include "playfield/line_walking.h"
#include "playfield/mend_counts.h"

namespace nuv::testing {
namespace {

// The player's next two steps along the new line, by the hand the capture set.
std::vector<Position> NextStepsOfThePlayer() {
    Position pos = game.player;
    Position prev = game.playerPrev;
    std::vector<Position> steps;
    for (int i = 0; i < 2; ++i) {
        if (game.playerHand == 0) {
            FollowRight(pos, prev);
        } else {
            FollowLeft(pos, prev);
        }
        steps.push_back(pos);
    }
    return steps;
}

TEST_F(Capture, ASnakeShutInALoopWithNeighbouringEndsLosesEverythingOutsideIt) {
    struct Case {
        const char* name;
        std::vector<Position> path;
        std::int32_t hand;
        std::vector<Position> playerSteps;
    };
    const Case kCases[] = {
        {"drawn from (1, 10)", TrailPath(kHangingLoop), 1, {{1, 10}, {2, 10}}},
        {"drawn from (1, 11)",
         TrailPath({{1, 11}, {2, 11}, {2, 20}, {5, 20}, {5, 10}, {1, 10}}),
         0,
         {{1, 11}, {2, 11}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        StartGame();
        PlaceSnakeHead({3, 15});
        LayClosedTrail(c.path);
        CaptureArea();

        // 1716 interior cells less the loop's 26 and the 18 it shuts in.
        EXPECT_EQ(CountCells(kInterior, Claimed), 1672);
        EXPECT_EQ(game.covered, 1672 + 26);
        EXPECT_EQ(CountCells({3, 11, 4, 19}, Free), 17);
        // The loop is the only line left; the border is retired but for its ends.
        EXPECT_EQ(CountCells(kField, Line), 28);
        EXPECT_EQ(GridStateText({1, 9, 6, 21}),
                  "CLLCCCCCCCCCC\n"
                  "CLLLLLLLLLLLC\n"
                  "CL....S....LC\n"
                  "CL.........LC\n"
                  "CLLLLLLLLLLLC\n"
                  "CCCCCCCCCCCCC");
        // The hand takes the player across to the other end and round the loop.
        EXPECT_EQ(game.playerHand, c.hand);
        EXPECT_EQ(NextStepsOfThePlayer(), c.playerSteps);
        ExpectCaptureFinished();
    }
}

// A box hanging from the top border, closing rows 2..9 by columns 6..29; its
// bottom row runs right above a short snake.
constexpr std::initializer_list<Position> kBoxAboveSnake = {{1, 5}, {10, 5}, {10, 30}, {1, 30}};

// A two-cell snake: its head at `head`, its tail at `tail` with `tailGlyph`,
// short enough that the player does not mask the tail.
void PlaceShortSnake(const Position& head, const Position& tail, std::uint8_t tailGlyph) {
    PlaceSnakeHead(head);
    game.playfield[tail] = Cell{tailGlyph, SnakeBody};
    game.snakeTail = tail;
    game.snakeLength = 2;
}

TEST_F(Capture, ATrailJoinedDownToTheSnakesTailStillCapturesTheOtherSide) {
    // The tail below (10, 20) points up, so that trail cell takes a third arm
    // down toward it: BoxDH, which gives no start direction as it stands.
    PlaceShortSnake({12, 20}, {11, 20}, BoxV);
    LayClosedTrail(TrailPath(kBoxAboveSnake));
    ASSERT_EQ(game.playfield.At(10, 20).glyph, BoxDH);

    CaptureArea();

    EXPECT_EQ(CountCells({2, 6, 9, 29}, Claimed), 192);
    EXPECT_EQ(CountCells(kInterior, Claimed), 192);
    EXPECT_EQ(game.covered, 192 + 42);
    EXPECT_EQ(game.playerHand, 0);
    EXPECT_EQ(GridStateText({9, 19, 12, 21}),
              "CCC\n"
              "LLL\n"
              ".S.\n"
              ".S.");
    ExpectCaptureFinished();
}

TEST_F(Capture, ACellAboveTheHeadWithNoWayOnClosesTheTrailWithoutClaiming) {
    // No arm of the cell above the head leads on, so no walk can tell the
    // snake's side from the other.
    PlaceSnakeHead({12, 20});
    game.playfield.At(1, 20).glyph = BoxDL;
    LayClosedTrail(TrailPath({{1, 40}, {24, 40}}));
    game.playerHand = 1;
    CaptureArea();

    EXPECT_EQ(CountCells(kField, Claimed), 0);
    EXPECT_EQ(game.covered, 22);
    EXPECT_EQ(CountCells(kField, Line), 2 * 80 + 2 * 22 + 22);
    EXPECT_EQ(game.playerHand, 0);
    EXPECT_TRUE(game.zombie1LoopCheck);
    EXPECT_TRUE(game.zombie2LoopCheck);
    ExpectCaptureFinished();
}

// Grids that once closed the trail without claiming, since a walk was led into
// the snake's body: the walks keep to the line or trail they walk and the
// capture claims what the scan claims. A body cell inside the captured region
// ends the scan's run on its row, as any cell of the snake's does.
TEST_F(Capture, ArmsJoinedTowardTheSnakesBodyNoLongerStopTheCapture) {
    struct Case {
        const char* name;
        void (*arrange)();
        std::initializer_list<Position> trail;
        GridArea area;
        const char* states;
        int claimed;
        int trailCells;
        std::int32_t hand;
    };
    const Case kCases[] = {
        {"the trail's walk is led down into the snake's tail",
         [] {
             PlaceShortSnake({11, 19}, {11, 20}, BoxUL);
         },
         kBoxAboveSnake, {9, 18, 12, 21},
         "CCCC\n"
         "LLLL\n"
         ".SS.\n"
         "....",
         192, 42, 0},
        // Body cells that a reversal left behind stay in the grid, and a trail
        // drawn past one joins it where its glyph points at the trail.
        {"a trail cell is joined to a body cell inside the loop",
         [] {
             PlaceSnakeHead({12, 40});
             game.playfield.At(3, 11) = Cell{BoxH, SnakeBody};
         },
         {{1, 10}, {5, 10}, {5, 15}, {1, 15}}, {1, 9, 6, 16},
         "LLCCCCLL\n"
         ".LCCCCL.\n"
         ".LS...L.\n"
         ".LCCCCL.\n"
         ".LLLLLL.\n"
         "........",
         8, 12, 0},
        {"a line cell is joined to a body cell inside the loop",
         [] {
             PlaceSnakeHead({12, 40});
             game.playfield.At(2, 12) = Cell{BoxV, SnakeBody};
             game.playfield.At(1, 12).glyph = BoxDH;
         },
         {{1, 10}, {5, 10}, {5, 15}, {1, 15}}, {1, 9, 6, 16},
         "LLCCCCLL\n"
         ".LCS..L.\n"
         ".LCCCCL.\n"
         ".LCCCCL.\n"
         ".LLLLLL.\n"
         "........",
         9, 12, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        StartGame();
        c.arrange();
        LayClosedTrail(TrailPath(c.trail));
        const std::uint64_t unclaimedBefore = mendCounts.captureClosedWithoutClaim.Total();
        CaptureArea();

        EXPECT_EQ(GridStateText(c.area), c.states);
        EXPECT_EQ(CountCells(kInterior, Claimed), c.claimed);
        EXPECT_EQ(game.covered, c.claimed + c.trailCells);
        EXPECT_EQ(game.playerHand, c.hand);
        EXPECT_EQ(mendCounts.captureClosedWithoutClaim.Total(), unclaimedBefore);
        ExpectCaptureFinished();
    }
}

TEST_F(Capture, ATrailInsideAPocketClaimsTheSideAwayFromTheSnake) {
    CaptureWith(kPocketTrail, {12, 20});
    const int coveredBefore = game.covered;

    // Down through the pocket from the loop's top to its bottom.
    LayClosedTrail(TrailPath({{10, 42}, {14, 42}}));
    CaptureArea();

    EXPECT_EQ(game.covered - coveredBefore, 3 + 3);
    EXPECT_EQ(game.playerHand, 0);
    EXPECT_EQ(GridStateText({10, 40, 14, 45}),
              "LLLCCC\n"
              "L.LCCC\n"
              "L.LCCC\n"
              "L.LCCC\n"
              "LLLCCC");
    EXPECT_EQ(GridGlyphText({10, 40, 14, 44}),
              "└─┬─┐\n"
              "┐ │ │\n"
              "│ │ │\n"
              "│ │ │\n"
              "└─┴─┘");
    ExpectCaptureFinished();
}

}  // namespace
}  // namespace nuv::testing
