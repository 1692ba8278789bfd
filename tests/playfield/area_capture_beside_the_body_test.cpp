// Trails and lines whose glyphs carry an arm joined toward the snake's body,
// each put where one of the capture's walks meets it with the right-hand rule
// leading into the body. Every walk keeps to the line or the trail it walks,
// so the capture comes out as the same trail without the join does: the same
// cells claimed, the same line retired, the trail turned into line and counted,
// no mark left; only the body cell itself is not claimed. The walks that
// retire the line and turn the trail into line retrace the marking walks and
// keep to them past the same arm.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "playfield/capture_fixture.h"
#include "playfield/mend_counts.h"

namespace nuv::testing {
namespace {

// A box hanging from the top border, closing rows 2..4 by columns 11..14.
constexpr std::initializer_list<Position> kBox = {{1, 10}, {5, 10}, {5, 15}, {1, 15}};

constexpr int kBoxInside = 12;
constexpr int kBoxTrailCells = 12;  // without its two ends

struct Outcome {
    std::string states;
    std::int32_t coveredRise = 0;
    std::int32_t hand = 0;
};

std::uint64_t KeptTotal() {
    const MendCounts& m = mendCounts;
    return m.captureSnakeSideTrailKept.Total() + m.captureSnakeSideLineKept.Total() + m.captureRimLineKept.Total() +
           m.captureRimTrailKept.Total() + m.captureRetireKept.Total() + m.captureTrailIntoLineKept.Total();
}

TEST_F(Capture, EveryWalkKeepsToItsLineOrTrailPastAnArmIntoTheSnakesBody) {
    struct Case {
        const char* name;
        Position head;
        Position body;
        // The line cell whose glyph has the arm toward the body; a trail cell
        // beside the body takes its arm from the body's glyph as it is laid.
        std::optional<Position> joinedLine;
        std::uint8_t joinedLineGlyph;
        CountsByState MendCounts::*walk;       // the walk that meets the join first
        CountsByState MendCounts::*retracing;  // the later walk over the marks it set, if any
        int claimed;
        std::int32_t hand;
    };
    // The head below the box: the cell above it is a trail cell, and the walk
    // along the trail to the line passes (3, 15) with the body on its right.
    // The head outside the box: the walk around the snake's side comes down
    // the right border past (12, 80). The head inside the box: the captured
    // region is all the rest, and the walks around it pass (12, 80) on the
    // line and (3, 10) on the trail with the body on their right.
    const Case kCases[] = {
        {"along the trail around the snake's side", {8, 12}, {3, 16}, std::nullopt, 0,
         &MendCounts::captureSnakeSideTrailKept, nullptr, kBoxInside, 0},
        {"along the line around the snake's side", {12, 40}, {12, 79}, Position{12, 80}, BoxVL,
         &MendCounts::captureSnakeSideLineKept, nullptr, kBoxInside, 0},
        {"along the captured region's line, and retiring it", {3, 12}, {12, 79}, Position{12, 80}, BoxVL,
         &MendCounts::captureRimLineKept, &MendCounts::captureRetireKept, kInteriorCells - kBoxInside - kBoxTrailCells, 1},
        {"along the captured region's trail, and turning it into line", {3, 12}, {3, 9}, std::nullopt, 0,
         &MendCounts::captureRimTrailKept, &MendCounts::captureTrailIntoLineKept, kInteriorCells - kBoxInside - kBoxTrailCells, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const bool bodyInCapturedRegion = c.hand == 1;

        // The same trail without the join: no walk turns aside.
        StartGame();
        const std::uint64_t keptBefore = KeptTotal();
        const int plainRise = CaptureWith(kBox, c.head);
        EXPECT_EQ(KeptTotal(), keptBefore);
        EXPECT_EQ(CountCells(kInterior, Claimed), c.claimed);
        EXPECT_EQ(plainRise, c.claimed + kBoxTrailCells);
        EXPECT_EQ(game.playerHand, c.hand);
        ExpectCaptureFinished();
        std::string expected = GridStateText(kField);
        expected[static_cast<std::size_t>((c.body.row - 1) * 81 + (c.body.column - 1))] = 'S';

        // With the join.
        StartGame();
        PlaceSnakeHead(c.head);
        game.playfield[c.body] = Cell{BoxH, SnakeBody};
        if (c.joinedLine) game.playfield[*c.joinedLine].glyph = c.joinedLineGlyph;
        LayClosedTrail(TrailPath(kBox));
        const CountsByState walkBefore = mendCounts.*c.walk;
        const std::uint64_t allKeptBefore = KeptTotal();
        const std::uint64_t retracingBefore = c.retracing ? (mendCounts.*c.retracing).counts[SnakeBody] : 0;
        const std::uint64_t unclaimedBefore = mendCounts.captureClosedWithoutClaim.Total();
        const int coveredBefore = game.covered;
        CaptureArea();

        EXPECT_EQ(GridStateText(kField), expected);
        EXPECT_EQ(game.covered - coveredBefore, plainRise - (bodyInCapturedRegion ? 1 : 0));
        EXPECT_EQ(game.playerHand, c.hand);
        EXPECT_EQ((mendCounts.*c.walk).counts[SnakeBody] - walkBefore.counts[SnakeBody], 1u);
        EXPECT_EQ((mendCounts.*c.walk).Total() - walkBefore.Total(), 1u);
        if (c.retracing) {
            EXPECT_EQ((mendCounts.*c.retracing).counts[SnakeBody] - retracingBefore, 1u);
        }
        EXPECT_EQ(KeptTotal() - allKeptBefore, c.retracing ? 2u : 1u);
        EXPECT_EQ(mendCounts.captureClosedWithoutClaim.Total(), unclaimedBefore);
        EXPECT_EQ(game.playfield[c.body].state, SnakeBody);
        ExpectCaptureFinished();
    }
}

// After a first capture of the top-left corner the line turns up at (12, 40).
// A trail set off from that corner to the right, with a body cell below the
// corner pointing up at it, makes the near end a crossing, and straight across
// would lead onto the trail itself: the step across the near end takes the
// line up column 40 instead, as it does without the join: the pocket of rows
// 2..11 by columns 41..44 is claimed, column 40 and the top border above the
// pocket are retired, and column 45 and row 12 are line.
TEST_F(Capture, TheStepAcrossTheNearEndKeepsToTheLineWhereTheBodyMadeItACrossing) {
    for (const bool joined : {false, true}) {
        SCOPED_TRACE(joined ? "joined to the body" : "without the join");
        StartGame();
        CaptureWith({{1, 40}, {12, 40}, {12, 1}}, {20, 60});
        if (joined) game.playfield.At(13, 40) = Cell{BoxV, SnakeBody};
        LayClosedTrail(TrailPath({{12, 40}, {12, 45}, {1, 45}}));
        ASSERT_EQ(game.playfield.At(12, 40).glyph, joined ? BoxVH : BoxUH);
        const CountsByState keptBefore = mendCounts.captureRimLineKept;
        const std::uint64_t unclaimedBefore = mendCounts.captureClosedWithoutClaim.Total();
        const int coveredBefore = game.covered;
        CaptureArea();

        EXPECT_EQ(GridStateText({1, 39, 14, 46}),
                  std::string("CCCCCCLL\n"
                              "CCCCCCL.\n"
                              "CCCCCCL.\n"
                              "CCCCCCL.\n"
                              "CCCCCCL.\n"
                              "CCCCCCL.\n"
                              "CCCCCCL.\n"
                              "CCCCCCL.\n"
                              "CCCCCCL.\n"
                              "CCCCCCL.\n"
                              "CCCCCCL.\n"
                              "LLLLLLL.\n") +
                      (joined ? ".S......\n" : "........\n") + "........");
        EXPECT_EQ(game.covered - coveredBefore, 40 + 15);
        EXPECT_EQ(game.playerHand, 0);
        // The refused cell is the trail's own second cell.
        EXPECT_EQ(mendCounts.captureRimLineKept.counts[Trail] - keptBefore.counts[Trail], joined ? 1u : 0u);
        EXPECT_EQ(mendCounts.captureRimLineKept.Total() - keptBefore.Total(), joined ? 1u : 0u);
        EXPECT_EQ(mendCounts.captureClosedWithoutClaim.Total(), unclaimedBefore);
        ExpectCaptureFinished();
    }
}

}  // namespace
}  // namespace nuv::testing
