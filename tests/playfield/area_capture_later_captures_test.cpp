// Captures on a field that earlier captures have shaped: the lines then carry
// corners and junctions that the first level's border never shows, and the
// scan must know from their marks on which side of them the region lies.
#include <gtest/gtest.h>

#include <vector>

#include "console/core/console.h"
#include "playfield/capture_fixture.h"

namespace nuv::testing {
namespace {

struct Step {
    std::initializer_list<Position> trail;
    Position head;
};

struct LaterCapture {
    const char* name;
    std::vector<Step> before;
    Step last;
    int coveredRise;
    std::vector<GridArea> claimed;  // the captured region, every cell of it
    std::int32_t hand;
};

// Claimed cells that were free: they keep a blank glyph, while a retired line
// keeps its box glyph.
int ClaimedFreeCells(const GridArea& area) {
    int cells = 0;
    for (int row = area.top; row <= area.bottom; ++row) {
        for (int column = area.left; column <= area.right; ++column) {
            const Cell& cell = game.playfield.At(row, column);
            if (cell.state == Claimed && cell.glyph == kBlankGlyph) ++cells;
        }
    }
    return cells;
}

// Two shapes of the line that the later trails meet.
// A box claimed in the top-left corner: the line runs right along row 10 and
// turns up at ┘ (10, 20).
const Step kTopLeftBox{{{1, 20}, {10, 20}, {10, 1}}, {12, 40}};
// A box claimed in the bottom-left corner: the line runs right along row 15
// and turns down at ┐ (15, 20).
const Step kBottomLeftBox{{{24, 20}, {15, 20}, {15, 1}}, {12, 40}};
// Then everything above row 15 left of column 20: (15, 20) becomes ┤, its left
// arm joined to the retired row 15.
const Step kAboveTheBox{{{1, 20}, {15, 20}}, {12, 60}};

TEST_F(Capture, LaterCapturesClaimTheWholeRegionPastCornersAndJunctions) {
    const LaterCapture kCases[] = {
        {"the line turns up at ┘, which the rim enters from its left",
         {kTopLeftBox},
         {{{15, 1}, {15, 30}, {1, 30}}, {20, 60}},
         112 + 81 + 42,
         {{11, 2, 14, 29}, {2, 21, 10, 29}},
         0},
        {"the line turns down at ┐, which the rim enters from below",
         {kBottomLeftBox},
         {{{24, 30}, {10, 30}, {10, 1}}, {12, 60}},
         112 + 81 + 42,
         {{11, 2, 14, 29}, {15, 21, 23, 29}},
         0},
        {"the line runs up through ┤, its left arm into the retired line",
         {kBottomLeftBox, kAboveTheBox},
         {{{24, 30}, {1, 30}}, {12, 60}},
         198 + 22,
         {{2, 21, 23, 29}},
         0},
        {"the trail leaves the line at ┘ downward, so its end ┤ is entered from below",
         {kTopLeftBox},
         {{{10, 20}, {20, 20}, {20, 30}, {1, 30}}, {12, 60}},
         162 + 38,
         {{2, 21, 19, 29}},
         0},
        {"the trail leaves ┤ through its open side: the near end is a crossing",
         {kBottomLeftBox, kAboveTheBox},
         {{{15, 20}, {15, 30}, {1, 30}}, {20, 60}},
         117 + 23,
         {{2, 21, 14, 29}},
         0},
        {"the head lies below ┘, so the first walk heads up",
         {kTopLeftBox},
         {{{24, 40}, {1, 40}}, {15, 20}},
         858 + 22,
         {{2, 41, 23, 79}},
         1},
    };
    for (const LaterCapture& c : kCases) {
        SCOPED_TRACE(c.name);
        StartGame();
        for (const Step& step : c.before) {
            CaptureWith(step.trail, step.head);
            // The player walks on along the line to where the next trail starts.
            WriteGlyphAt(game.player, game.playfield[game.player].glyph, kCellColour);
        }
        const int claimedBefore = ClaimedFreeCells(kInterior);

        EXPECT_EQ(CaptureWith(c.last.trail, c.last.head), c.coveredRise);

        int regionCells = 0;
        for (const GridArea& area : c.claimed) {
            const int cells = (area.bottom - area.top + 1) * (area.right - area.left + 1);
            EXPECT_EQ(CountCells(area, Claimed), cells);
            regionCells += cells;
        }
        EXPECT_EQ(ClaimedFreeCells(kInterior) - claimedBefore, regionCells);
        EXPECT_EQ(game.playerHand, c.hand);
        ExpectCaptureFinished();
    }
}

}  // namespace
}  // namespace nuv::testing
