#include <gtest/gtest.h>

#include "playfield/status_line.h"
#include "support/game_fixture.h"

namespace nuv::testing {
namespace {

using StatusLine = GameFixture;

struct StatusCase {
    int covered, score, lives;
    const char* text;   // from column 1
};

constexpr StatusCase kStatusCases[] = {
    {0, 0, 3, " Covered  0.00  Score     0  Lives # # #"},
    {1287, 12, 2, " Covered 75.00  Score    12  Lives # #  "},
    {1, -5, 0, " Covered  0.06  Score    -5  Lives      "},
    {1716, 100000, 5, " Covered 100.00  Score 100000  Lives # # #"},
};

TEST_F(StatusLine, ShowsShareScoreAndLivesInTheirFields) {
    for (const StatusCase& c : kStatusCases) {
        SCOPED_TRACE(c.text);
        ClearScreen();
        DrawStatus(c.covered, c.score, c.lives);
        const std::string expected = std::string(c.text) + std::string(80 - std::string(c.text).size(), ' ');
        EXPECT_EQ(ScreenRow(25), expected);
    }
}

TEST_F(StatusLine, TextIsWhiteAndLivesGreen) {
    DrawStatus(0, 0, 3);
    EXPECT_EQ(ScreenAttribute(25, 1), 7);
    for (int column = 2; column <= 34; ++column) EXPECT_EQ(ScreenAttribute(25, column), 15) << column;
    for (int column = 35; column <= 40; ++column) EXPECT_EQ(ScreenAttribute(25, column), 2) << column;
    EXPECT_EQ(ScreenAttribute(25, 41), 7);
    EXPECT_EQ(CursorRow(), 25);
    EXPECT_EQ(CursorColumn(), 41);
}

}  // namespace
}  // namespace nuv::testing
