// The built nuv in a real terminal emulator (tmux): the intro and prompt, the
// fresh field row by row, the game's title, ESC, the exit code and the
// terminal left as it was, with the user's own title back.
#include <string>

#include "e2e/tmux_game.h"

namespace nuv::e2e {
namespace {

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

using TmuxSession = TmuxGame;

TEST_F(TmuxSession, PromptFieldAndEscEndWithTheTerminalRestored) {
    Start();
    ASSERT_TRUE(WaitForText(23, "Difficulty level (1..5, 1=Slow, 5=Fast)?")) << ::testing::PrintToString(Rows());
    auto rows = Rows();
    EXPECT_NE(rows[0].find("-+[   NUV  1.1   ]+-"), std::string::npos);
    EXPECT_NE(rows[21].find("Use [SPACE] to leave boundary."), std::string::npos);
    EXPECT_EQ(Display("#{alternate_on}"), "1\n");
    EXPECT_EQ(Display("#{pane_title}"), "   NUV  1.1   \n");

    SendKeys("3");
    ASSERT_TRUE(WaitForText(25, "Speed 3")) << ::testing::PrintToString(Rows());
    rows = Rows();
    ASSERT_GE(rows.size(), 25u);
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "#" + a temporary string.
    std::string top = "#";
    top += Repeat("─", 78);
    top += "┐";
    EXPECT_EQ(rows[0], top);
    for (int row = 2; row <= 23; ++row) {
        std::string expected = "│" + std::string(78, ' ') + "│";
        if (row == 12) expected = "│" + std::string(38, ' ') + "o" + std::string(39, ' ') + "│";
        EXPECT_EQ(rows[row - 1], expected) << "row " << row;
    }
    EXPECT_EQ(rows[23], "└" + Repeat("─", 78) + "┘");
    EXPECT_EQ(rows[24], " Covered  0.00  Score     0  Lives # # #  Speed 3");

    SendKeys("Escape");
    ExpectEndedWithTheTerminalRestored();
}

}  // namespace
}  // namespace nuv::e2e
