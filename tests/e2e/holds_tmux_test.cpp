// The holds and the centred field in tmux, as a player meets them: a pause in
// play that freezes the pane, the help with the keys, the field in the middle
// of a window made larger, and ESC behind the help.
#include <thread>

#include "e2e/tmux_game.h"

namespace nuv::e2e {
namespace {

using TmuxHolds = TmuxGame;

TEST_F(TmuxHolds, PauseFreezesThePaneHelpListsTheKeysALargerWindowCentresAndEscQuitsBehindTheHelp) {
    Start();
    ASSERT_TRUE(WaitForText(23, "Difficulty level")) << CapturePane(false);
    SendKeys("5");
    ASSERT_TRUE(WaitForText(25, "Speed 5")) << CapturePane(false);
    SendKeys("Right");

    SendKeys("p");
    ASSERT_TRUE(WaitForText(12, "│ Paused - press p to go on │")) << CapturePane(false);
    const std::string paused = CapturePane(true);
    std::this_thread::sleep_for(1s);
    SendKeys("Down");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(CapturePane(true), paused) << "the pane changed during the pause";
    SendKeys("p");
    for (int tries = 0; tries < 100 && CapturePane(false).find("Paused") != std::string::npos; ++tries) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(CapturePane(false).find("Paused"), std::string::npos) << CapturePane(false);

    // In a 120x40 window the field stands 20 columns in and 7 rows down.
    Tmux("resize-window -t game -x 120 -y 40");
    ASSERT_TRUE(WaitForText(32, std::string(20, ' ') + " Covered")) << CapturePane(false);
    const std::vector<std::string> rows = Rows();
    for (int row = 0; row < 7; ++row) EXPECT_EQ(rows[static_cast<std::size_t>(row)], "") << "row " << row + 1;
    EXPECT_EQ(rows[7].substr(0, 20), std::string(20, ' ')) << rows[7];
    EXPECT_NE(rows[7].find("┐"), std::string::npos) << rows[7];
    EXPECT_EQ(rows[30].find("└"), 20u) << rows[30];

    SendKeys("'?'");
    ASSERT_TRUE(WaitForText(19, "F1 or ?                this help")) << CapturePane(false);
    const std::string help = CapturePane(false);
    for (const char* line :
         {"Cursor keys, 8 2 4 6   steer along the lines", "ESC                    quit at once",
          "p or Pause             pause; p again goes on", "Ctrl-Z                 suspend; fg brings the game back",
          "Goal: close trails to claim 75% of the field; don't get caught."}) {
        EXPECT_NE(help.find(line), std::string::npos) << line << "\n" << help;
    }
    SendKeys("Escape");
    ExpectEndedWithTheTerminalRestored();
}

}  // namespace
}  // namespace nuv::e2e
