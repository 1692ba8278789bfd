// A first-level field on which a test lays a closed trail as the player would
// draw it, puts the snake's head on one side and captures as the closing step
// does; and the checks that every capture must pass.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "playfield/actor_style.h"
#include "playfield/area_capture.h"
#include "playfield/game_state.h"
#include "playfield/glyphs.h"
#include "playfield/level_setup.h"
#include "support/game_fixture.h"
#include "support/grid_text.h"
#include "support/trail_builder.h"

namespace nuv::testing {

class Capture : public GameFixture {
protected:
    Capture() { StartGame(); }

    // Lays the closed trail through `corners`, puts the snake's head at `head`
    // and captures; returns how much `covered` rose.
    int CaptureWith(std::initializer_list<Position> corners, const Position& head) {
        PlaceSnakeHead(head);
        LayClosedTrail(TrailPath(corners));
        const int coveredBefore = game.covered;
        CaptureArea();
        return game.covered - coveredBefore;
    }

    // What every capture leaves: no mark and no trail, every claimed cell that
    // was free blank in the grid and filled on the screen, `covered` equal to
    // the interior cells that are neither Free nor the snake's.
    void ExpectCaptureFinished() {
        EXPECT_FALSE(AnyCaptureMark());
        EXPECT_EQ(CountCells(kField, Trail), 0);
        for (int row = kInterior.top; row <= kInterior.bottom; ++row) {
            for (int column = kInterior.left; column <= kInterior.right; ++column) {
                const Cell& cell = game.playfield.At(row, column);
                if (cell.state != Claimed) continue;
                SCOPED_TRACE(::testing::Message() << "claimed cell (" << row << ", " << column << ")");
                if (cell.glyph == kBlankGlyph) {
                    EXPECT_EQ(ScreenGlyph(row, column), FillStyle.glyph);
                    EXPECT_EQ(ScreenAttribute(row, column), FillStyle.colour);
                } else {  // a retired line keeps its glyph on the screen too
                    EXPECT_EQ(ScreenGlyph(row, column), cell.glyph);
                }
            }
        }
        EXPECT_EQ(game.covered, kInteriorCells - CountCells(kInterior, Free) - CountCells(kInterior, SnakeBody));
    }
};

// A loop hanging from the top border, its ends side by side at (1, 10) and
// (1, 11), closing rows 3..4 by columns 11..19.
inline constexpr std::initializer_list<Position> kHangingLoop = {{1, 10}, {5, 10}, {5, 20}, {2, 20}, {2, 11}, {1, 11}};

// The trail's first leg runs down column 40; the loop of rows 10..14 touches
// it at (11, 40) beside (10, 40) without joining it, so the nine cells inside
// the loop belong to the left side.
inline constexpr std::initializer_list<Position> kPocketTrail = {{1, 40},  {10, 40}, {10, 44}, {14, 44},
                                                                 {14, 40}, {11, 40}, {11, 39}, {24, 39}};
inline constexpr GridArea kPocket{11, 41, 13, 43};

}  // namespace nuv::testing
