// A short whole game of the built nuv in a real terminal emulator (tmux): the
// player goes down the left border into the corner and waits there until the
// zombies have taken its three lives; then the final score, the replay prompt
// with the cursor after it, "n", the exit code and the terminal as it was.
#include <string>

#include "e2e/tmux_game.h"

namespace nuv::e2e {
namespace {

using WholeGameInTmux = TmuxGame;

TEST_F(WholeGameInTmux, ThreeLivesLostInTheCornerThenTheFinalScoreAndNEndTheProgram) {
    Start();
    ASSERT_TRUE(WaitForText(23, "Difficulty level (1..5, 1=Slow, 5=Fast)?", 10s)) << ::testing::PrintToString(Rows());
    SendKeys("5");
    ASSERT_TRUE(WaitForText(25, "Lives # # #  Speed 5", 10s)) << ::testing::PrintToString(Rows());
    // Down first is a reversal onto the left border; the corner stops the
    // player, and the zombies come round to it one after the other. In the
    // game's own time this takes about eight seconds.
    SendKeys("Down");
    ASSERT_TRUE(WaitForText(25, "Lives # #  ", 20s)) << ::testing::PrintToString(Rows());
    ASSERT_TRUE(WaitForText(22, "Play again? (Y/N)", 40s)) << ::testing::PrintToString(Rows());

    const auto rows = Rows();
    ASSERT_GE(rows.size(), 22u);
    EXPECT_EQ(rows[19], std::string(29, ' ') + "Final score: 0");
    // The pane drops trailing blanks; the cursor shows the prompt's last one.
    EXPECT_EQ(rows[21], std::string(29, ' ') + "Play again? (Y/N)");
    for (int row : {1, 12, 21}) EXPECT_EQ(rows[row - 1].find_first_not_of(' '), std::string::npos) << row;
    EXPECT_EQ(Display("#{cursor_x},#{cursor_y}"), "47,21\n");
    EXPECT_EQ(Display("#{cursor_flag}"), "1\n");

    SendKeys("n");
    ExpectEndedWithTheTerminalRestored();
}

}  // namespace
}  // namespace nuv::e2e
