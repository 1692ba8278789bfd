// The intro screen: every text at its place and in its colour.
#include <gtest/gtest.h>

#include <string>

#include "flow/intro_screen.h"
#include "support/game_fixture.h"

namespace nuv::testing {
namespace {

using IntroScreen = GameFixture;

struct IntroExpectation {
    int row, column, colour;
    std::string text;
};

TEST_F(IntroScreen, DrawsEveryTextAtItsPlaceInItsColour) {
    ClearScreen();
    ShowIntro();
    const IntroExpectation kExpected[] = {
        {1, 30, 15, "-+["},
        {1, 33, 124, "   NUV  1.1   "},
        {1, 47, 15, "]+-"},
        {6, 17, 7, "The purpose of the game is to avoid being"},
        {7, 17, 7, "killed by enemies. Enemies are the two zombies"},
        {8, 17, 7, "running on the boundary, and the snake moving"},
        {9, 17, 7, "inside the territory."},
        {11, 17, 7, "You can leave the boundary and draw a line inside"},
        {12, 17, 7, "the territory; then you return on the boundary,"},
        {13, 17, 7, "filling a rectangle. Once you have filled an area"},
        {14, 17, 7, "greater than 75% of the whole surface you reach"},
        {15, 17, 7, "the next level."},
        {17, 17, 7, "Player: "},
        {17, 25, 2, "#"},
        {18, 17, 7, "Snake:  "},
        {18, 25, 4, "o"},
        {19, 17, 7, "Zombi:  "},
        {19, 25, 4, "*"},
        {21, 26, 15, "Use cursor keys to navigate."},
        {22, 25, 15, "Use [SPACE] to leave boundary."},
    };
    for (const IntroExpectation& e : kExpected) {
        SCOPED_TRACE(e.text);
        EXPECT_EQ(ScreenRow(e.row).substr(e.column - 1, e.text.size()), e.text);
        for (std::size_t i = 0; i < e.text.size(); ++i) {
            EXPECT_EQ(ScreenAttribute(e.row, e.column + static_cast<int>(i)), e.colour);
        }
    }
    EXPECT_EQ(CursorRow(), 22);
    EXPECT_EQ(CursorColumn(), 55);
}

TEST_F(IntroScreen, CreditLineAndWebAddressFillTheirFields) {
    ClearScreen();
    ShowIntro();
    // 32 characters from column 24 in white, 10 from column 35 in green, nothing around them.
    EXPECT_EQ(ScreenRow(3).substr(0, 23), std::string(23, ' '));
    EXPECT_NE(ScreenGlyph(3, 24), ' ');
    EXPECT_NE(ScreenGlyph(3, 55), ' ');
    EXPECT_EQ(ScreenRow(3).substr(55), std::string(25, ' '));
    for (int column = 24; column <= 55; ++column) EXPECT_EQ(ScreenAttribute(3, column), 15);
    EXPECT_NE(ScreenGlyph(4, 35), ' ');
    EXPECT_NE(ScreenGlyph(4, 44), ' ');
    EXPECT_EQ(ScreenRow(4).substr(44), std::string(36, ' '));
    for (int column = 35; column <= 44; ++column) EXPECT_EQ(ScreenAttribute(4, column), 2);
}

TEST_F(IntroScreen, DrawsOverWhatIsAlreadyOnTheScreen) {
    WriteAt(16, 1, std::string(80, 'x'), 4);
    ShowIntro();
    EXPECT_EQ(ScreenRow(16), std::string(80, 'x'));
    EXPECT_EQ(ScreenRow(17).substr(0, 16), std::string(16, ' '));
}

}  // namespace
}  // namespace nuv::testing
