// A game's first level as StartGame leaves it, in the grid, the state and on screen.
#include "playfield/level_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/game_fixture.h"
#include "support/grid_text.h"
#include "support/position_printing.h"

namespace nuv::testing {
namespace {

class LevelSetup : public GameFixture {
protected:
    LevelSetup() {
        game.speed = 2;
        ClearScreen();
        StartGame();
    }
};

TEST_F(LevelSetup, StartGameBeginsTheFirstLevelWithThreeLives) {
    EXPECT_EQ(game.level, 1);
    EXPECT_EQ(game.lives, 3);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.covered, 0);
    EXPECT_EQ(game.player, MakePosition(1, 1));
    EXPECT_EQ(game.playerPrev, MakePosition(2, 1));
    EXPECT_EQ(game.playerDir, MakePosition(0, 1));
    EXPECT_EQ(game.playerHand, 0);
    EXPECT_EQ(game.zombie1, MakePosition(24, 40));
    EXPECT_EQ(game.zombie1Prev, MakePosition(24, 41));
    EXPECT_EQ(game.zombie2, MakePosition(12, 80));
    EXPECT_EQ(game.zombie2Prev, MakePosition(13, 80));
    EXPECT_EQ(game.zombie1LoopMark, MakePosition(0, 0));
    EXPECT_EQ(game.zombie2LoopMark, MakePosition(0, 0));
    EXPECT_EQ(game.snakeHead, MakePosition(12, 40));
    EXPECT_EQ(game.snakeTail, MakePosition(12, 40));
    EXPECT_EQ(game.snakeDir, MakePosition(0, -1));
    EXPECT_EQ(game.snakeWanderCount, 9999);
    EXPECT_EQ(game.snakeLength, 0);
    EXPECT_FALSE(game.playerHit || game.drawing || game.leaveRequested || game.trailZombieActive ||
                 game.snakeStalled || game.zombie1LoopCheck || game.zombie2LoopCheck);
}

TEST_F(LevelSetup, GridHasMarginBorderAndFreeInteriorWithTheSnakeCell) {
    EXPECT_EQ(CountCells(kInterior, CellState::Free), 1715);
    EXPECT_EQ(game.playfield.At(12, 40).state, CellState::SnakeBody);
    EXPECT_EQ(game.playfield.At(12, 40).glyph, 'o');
    const std::string border = "┌" + [] {
        std::string s;
        for (int i = 0; i < 78; ++i) s += "─";
        return s;
    }() + "┐";
    EXPECT_EQ(GridGlyphText({1, 1, 1, 80}), border);
    EXPECT_EQ(GridGlyphText({2, 1, 3, 1}), "│\n│");
    EXPECT_EQ(GridGlyphText({24, 1, 24, 2}), "└─");
    EXPECT_EQ(GridGlyphText({23, 80, 24, 80}), "│\n┘");
    for (int column = 0; column <= 81; ++column) {
        for (int row : {0, 25}) {
            ASSERT_EQ(game.playfield.At(row, column).state, CellState::Claimed);
            ASSERT_EQ(game.playfield.At(row, column).glyph, '.');
        }
    }
    for (int row = 0; row <= 25; ++row) {
        for (int column : {0, 81}) ASSERT_EQ(game.playfield.At(row, column).state, CellState::Claimed);
    }
    EXPECT_EQ(CountCells(kField, CellState::Line), 2 * 80 + 2 * 22);
}

TEST_F(LevelSetup, ScreenShowsFieldStatusSpeedSnakeAndPlayerButNoZombie) {
    EXPECT_EQ(ScreenGlyph(1, 1), '#');
    EXPECT_EQ(ScreenAttribute(1, 1), 2);
    EXPECT_EQ(ScreenGlyph(12, 40), 'o');
    EXPECT_EQ(ScreenAttribute(12, 40), 4);
    EXPECT_EQ(ScreenGlyph(24, 40), 0xC4);
    EXPECT_EQ(ScreenGlyph(12, 80), 0xB3);
    EXPECT_EQ(ScreenAttribute(12, 80), 7);
    EXPECT_EQ(ScreenRow(25).substr(0, 49), " Covered  0.00  Score     0  Lives # # #  Speed 3");
    EXPECT_EQ(ScreenAttribute(25, 43), 15);
    // Everything but the border and the two actors is blank.
    std::string interior = ScreenGlyphText(console.Screen(), kInterior);
    EXPECT_EQ(std::count(interior.begin(), interior.end(), ' '), 1715);
}

TEST_F(LevelSetup, EachFurtherLevelRaisesTheLevelAndKeepsScoreAndLives) {
    game.score = 700;
    game.lives = 1;
    game.covered = 1300;
    ClearScreen();
    SetupLevel();
    EXPECT_EQ(game.level, 2);
    EXPECT_EQ(game.score, 700);
    EXPECT_EQ(game.lives, 1);
    EXPECT_EQ(game.covered, 0);
    StartGame();
    EXPECT_EQ(game.level, 1);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.lives, 3);
}

}  // namespace
}  // namespace nuv::testing
