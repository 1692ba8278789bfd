// Captures on the first level's field: each trail is laid as the player would
// draw it, with the snake's head placed on one side, and CaptureArea is run as
// the closing step runs it.
#include "playfield/area_capture.h"

#include <gtest/gtest.h>

#include "playfield/capture_fixture.h"
#include "playfield/game_state.h"
#include "playfield/scan_box.h"

namespace nuv::testing {
namespace {

TEST_F(Capture, AStraightCutClaimsTheRightHalfWhenTheSnakeIsOnTheLeft) {
    EXPECT_EQ(CaptureWith({{1, 40}, {24, 40}}, {12, 20}), 880);

    EXPECT_EQ(game.playerHand, 0);
    EXPECT_EQ(CountCells({2, 41, 23, 79}, Claimed), 858);
    EXPECT_EQ(CountCells({2, 2, 23, 39}, Free), 836 - 1);
    EXPECT_EQ(CountCells({1, 41, 1, 80}, Claimed), 40);
    EXPECT_EQ(CountCells({2, 80, 23, 80}, Claimed), 22);
    EXPECT_EQ(CountCells({24, 41, 24, 80}, Claimed), 40);
    EXPECT_EQ(CountCells({1, 1, 24, 40}, Line), 40 + 22 + 40 + 22);
    // The old border keeps its glyphs, in the grid and on the screen; the trail
    // is line now, joined into the border at both ends.
    EXPECT_EQ(GridGlyphText({1, 39, 3, 42}),
              "─┬──\n"
              " │  \n"
              " │  ");
    EXPECT_EQ(GridStateText({1, 39, 3, 42}),
              "LLCC\n"
              ".LCC\n"
              ".LCC");
    EXPECT_EQ(GridGlyphText({24, 39, 24, 42}), "─┴──");
    EXPECT_EQ(ScreenGlyphText(console.Screen(), {1, 78, 3, 80}),
              "──┐\n"
              "░░│\n"
              "░░│");
    ExpectCaptureFinished();
}

TEST_F(Capture, AStraightCutClaimsTheLeftHalfWhenTheSnakeIsOnTheRight) {
    EXPECT_EQ(CaptureWith({{1, 40}, {24, 40}}, {12, 60}), 858);

    EXPECT_EQ(game.playerHand, 1);
    EXPECT_EQ(CountCells({2, 2, 23, 39}, Claimed), 836);
    EXPECT_EQ(CountCells({2, 41, 23, 79}, Free), 858 - 1);
    EXPECT_EQ(GridStateText({1, 1, 2, 41}),
              "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCLL\n"
              "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCL.");
    EXPECT_EQ(GridStateText({23, 1, 24, 41}),
              "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCL.\n"
              "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCLL");
    ExpectCaptureFinished();
}

TEST_F(Capture, ABoxOnTheTopBorderClaimsItsInsideWhenTheSnakeIsOutside) {
    EXPECT_EQ(CaptureWith({{1, 10}, {5, 10}, {5, 15}, {1, 15}}, {12, 40}), 24);

    EXPECT_EQ(game.playerHand, 0);
    EXPECT_EQ(GridStateText({1, 9, 6, 16}),
              "LLCCCCLL\n"
              ".LCCCCL.\n"
              ".LCCCCL.\n"
              ".LCCCCL.\n"
              ".LLLLLL.\n"
              "........");
    EXPECT_EQ(GridGlyphText({1, 9, 6, 16}),
              "─┬────┬─\n"
              " │    │ \n"
              " │    │ \n"
              " │    │ \n"
              " └────┘ \n"
              "        ");
    // The player stands on the landing cell.
    EXPECT_EQ(ScreenGlyphText(console.Screen(), {1, 9, 5, 16}),
              "─┬────#─\n"
              " │░░░░│ \n"
              " │░░░░│ \n"
              " │░░░░│ \n"
              " └────┘ ");
    ExpectCaptureFinished();
}

TEST_F(Capture, ABoxAroundTheSnakeClaimsTheWholeRestOfTheField) {
    EXPECT_EQ(CaptureWith({{1, 10}, {5, 10}, {5, 15}, {1, 15}}, {3, 12}), 1704);

    EXPECT_EQ(game.covered, 1704);
    EXPECT_GE(game.covered, kLevelQuota);
    EXPECT_EQ(CountCells(kInterior, Claimed), 1692);
    EXPECT_EQ(game.playerHand, 1);
    // Only the box is line now; the border around the rest is retired but for
    // the two cells the box stands on.
    EXPECT_EQ(CountCells(kField, Line), 4 + 12 + 2);
    EXPECT_EQ(GridStateText({1, 9, 6, 16}),
              "CLLLLLLC\n"
              "CL....LC\n"
              "CL.S..LC\n"
              "CL....LC\n"
              "CLLLLLLC\n"
              "CCCCCCCC");
    ExpectCaptureFinished();
}

TEST_F(Capture, ATrailOneRowInsideTheBorderClaimsNothingAndRetiresTheBorderAbove) {
    EXPECT_EQ(CaptureWith({{1, 10}, {2, 10}, {2, 20}, {1, 20}}, {12, 40}), 11);

    EXPECT_EQ(CountCells(kInterior, Claimed), 0);
    EXPECT_EQ(game.playerHand, 0);
    EXPECT_EQ(GridStateText({1, 9, 3, 21}),
              "LLCCCCCCCCCLL\n"
              ".LLLLLLLLLLL.\n"
              ".............");
    EXPECT_EQ(GridGlyphText({1, 9, 2, 21}),
              "─┬─────────┬─\n"
              " └─────────┘ ");
    ExpectCaptureFinished();
}

TEST_F(Capture, AOneCellTrailAroundTheCornerRetiresTheCorner) {
    EXPECT_EQ(CaptureWith({{1, 2}, {2, 2}, {2, 1}}, {12, 40}), 1);

    EXPECT_EQ(CountCells(kInterior, Claimed), 0);
    // The walk round the snake's side comes up the left border to the landing cell first.
    EXPECT_EQ(game.playerHand, 1);
    EXPECT_EQ(GridStateText({1, 1, 3, 3}),
              "CLL\n"
              "LL.\n"
              "L..");
    EXPECT_EQ(GridGlyphText({1, 1, 3, 3}),
              "┌┬─\n"
              "├┘ \n"
              "│  ");
    ExpectCaptureFinished();
}

// Seen from below the loop, the walk around the snake's side runs along the
// trail, turns onto the line at the loop's right end and goes round the border
// to trailStart, as on any trail: only a snake inside the loop sees the walk
// step from one end to the other.
TEST_F(Capture, ALoopWithNeighbouringEndsClaimsItsInsideAndLeavesTheLineAlone) {
    struct Case {
        const char* name;
        Position head;
    };
    constexpr Case kCases[] = {
        {"the border above the snake", {12, 40}},
        {"the loop above the snake", {12, 15}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        StartGame();
        EXPECT_EQ(CaptureWith(kHangingLoop, c.head), 18 + 26);

        EXPECT_EQ(CountCells({3, 11, 4, 19}, Claimed), 18);
        EXPECT_EQ(CountCells(kInterior, Claimed), 18);
        EXPECT_EQ(CountCells(kField, Claimed), 18);
        EXPECT_EQ(game.playerHand, 0);
        EXPECT_EQ(GridStateText({1, 9, 6, 21}),
                  "LLLLLLLLLLLLL\n"
                  ".LLLLLLLLLLL.\n"
                  ".LCCCCCCCCCL.\n"
                  ".LCCCCCCCCCL.\n"
                  ".LLLLLLLLLLL.\n"
                  ".............");
        ExpectCaptureFinished();
    }
}

TEST_F(Capture, APocketBehindAGapGoesWithTheLeftSide) {
    EXPECT_EQ(CaptureWith(kPocketTrail, {12, 60}), 832 + 37);

    EXPECT_EQ(CountCells(kPocket, Claimed), 9);
    EXPECT_EQ(CountCells({2, 2, 23, 38}, Claimed), 814);
    EXPECT_EQ(CountCells(kInterior, Claimed), 832);
    EXPECT_EQ(game.playerHand, 1);
    ExpectCaptureFinished();
}

TEST_F(Capture, APocketBehindAGapStaysFreeWhenTheRightSideIsClaimed) {
    EXPECT_EQ(CaptureWith(kPocketTrail, {12, 20}), 847 + 37);

    EXPECT_EQ(CountCells(kPocket, Free), 9);
    EXPECT_EQ(CountCells(kInterior, Claimed), 847);
    EXPECT_EQ(GridStateText({9, 38, 15, 45}),
              "..LCCCCC\n"
              "..LLLLLC\n"
              ".LL...LC\n"
              ".LL...LC\n"
              ".LL...LC\n"
              ".LLLLLLC\n"
              ".LCCCCCC");
    EXPECT_EQ(game.playerHand, 0);
    ExpectCaptureFinished();
}

TEST_F(Capture, EachCaptureStartsTheZombiesLoopChecksUnlessOneHasCountedNoStepYet) {
    struct Case {
        const char* name;
        bool checkBefore;
        std::int32_t stepsBefore;
        Position markBefore;
        bool restarted;
    };
    constexpr Case kCases[] = {
        {"check off", false, 0, {0, 0}, true},
        {"check on, steps counted", true, 7, {24, 50}, true},
        {"check on, no step yet", true, 0, {24, 50}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        StartGame();
        game.zombie1Prev = MakePosition(24, 33);
        game.zombie2Prev = MakePosition(5, 80);
        game.zombie1LoopCheck = game.zombie2LoopCheck = c.checkBefore;
        game.zombie1LoopSteps = game.zombie2LoopSteps = c.stepsBefore;
        game.zombie1LoopMark = game.zombie2LoopMark = c.markBefore;

        CaptureWith({{1, 10}, {5, 10}, {5, 15}, {1, 15}}, {12, 40});

        EXPECT_TRUE(game.zombie1LoopCheck);
        EXPECT_TRUE(game.zombie2LoopCheck);
        EXPECT_EQ(game.zombie1LoopMark, c.restarted ? game.zombie1Prev : c.markBefore);
        EXPECT_EQ(game.zombie2LoopMark, c.restarted ? game.zombie2Prev : c.markBefore);
        EXPECT_EQ(game.zombie1LoopSteps, c.restarted ? 0 : c.stepsBefore);
        EXPECT_EQ(game.zombie2LoopSteps, c.restarted ? 0 : c.stepsBefore);
    }
}

TEST_F(Capture, ScanBoxBoundsGrowOneWayPerCall) {
    ScanBox box;
    box.ExtendBounds(5, 10);
    EXPECT_EQ(box.maxRow, 5);
    EXPECT_EQ(box.minRow, 9999);
    EXPECT_EQ(box.maxColumn, 10);
    EXPECT_EQ(box.minColumn, 9999);
    box.ExtendBounds(3, 8);
    EXPECT_EQ(box.minRow, 3);
    EXPECT_EQ(box.minColumn, 8);
    box.ExtendBounds(7, 4);
    EXPECT_EQ(box.maxRow, 7);
    EXPECT_EQ(box.minColumn, 4);
    EXPECT_EQ(box.minRow, 3);
    EXPECT_EQ(box.maxColumn, 10);
}

}  // namespace
}  // namespace nuv::testing
