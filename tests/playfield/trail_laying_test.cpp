// The test helpers that lay trails must leave the grid exactly as the player's
// steps do, or every capture test built on them proves nothing.
#include <gtest/gtest.h>

#include "playfield/game_state.h"
#include "playfield/level_setup.h"
#include "support/game_fixture.h"
#include "support/grid_text.h"
#include "support/trail_builder.h"

namespace nuv::testing {
namespace {

using TrailLaying = GameFixture;

TEST_F(TrailLaying, PathRunsStraightFromCornerToCorner) {
    const std::vector<Position> path = TrailPath({{1, 10}, {3, 10}, {3, 8}});
    const std::vector<Position> expected = {{1, 10}, {2, 10}, {3, 10}, {3, 9}, {3, 8}};
    EXPECT_EQ(path, expected);
}

TEST_F(TrailLaying, ClosedBoxTrailJoinsTheBorderAtBothEnds) {
    StartGame();
    LayClosedTrail(TrailPath({{1, 10}, {3, 10}, {3, 13}, {1, 13}}));

    EXPECT_EQ(GridGlyphText({1, 9, 4, 14}),
              "─┬──┬─\n"
              " │  │ \n"
              " └──┘ \n"
              "      ");
    EXPECT_EQ(GridStateText({1, 9, 4, 14}),
              "LTLLTL\n"
              ".T..T.\n"
              ".TTTT.\n"
              "......");
    EXPECT_EQ(game.trailStart, MakePosition(1, 10));
    EXPECT_EQ(game.trailStartPrev, MakePosition(1, 9));
    EXPECT_EQ(game.player, MakePosition(1, 13));
    EXPECT_EQ(game.playerPrev, MakePosition(2, 13));
    EXPECT_FALSE(game.drawing);
    EXPECT_EQ(ScreenGlyphText(console.Screen(), {2, 10, 3, 13}), "│  │\n└──┘");
}

TEST_F(TrailLaying, OpenTrailLeavesThePlayersCellFree) {
    StartGame();
    LayOpenTrail(TrailPath({{24, 30}, {22, 30}}));

    EXPECT_EQ(GridGlyphText({22, 29, 24, 31}),
              "   \n"
              " │ \n"
              "─┴─");
    EXPECT_EQ(GridStateText({22, 29, 24, 31}),
              "...\n"
              ".T.\n"
              "LTL");
    EXPECT_EQ(game.player, MakePosition(22, 30));
    EXPECT_EQ(game.playerPrev, MakePosition(23, 30));
    EXPECT_TRUE(game.drawing);
    EXPECT_TRUE(game.leaveRequested);
}

}  // namespace
}  // namespace nuv::testing
