// Keys typed while the too-small notice hides the game were typed blind: once
// the window is large enough again the game goes on as if they never came.
#include <gtest/gtest.h>

#include "badday/game_stages.h"

namespace nuv::badday {
namespace {

TEST(BlindKeys, KeysTypedBehindTheNoticeAreDroppedAndItNamesTheWayOut) {
    PtySession session;
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(session.WaitFor(kDifficultyPrompt)) << Printable(session.Output());

    std::size_t mark = session.OutputSize();
    session.Resize(80, 24);
    const std::optional<std::size_t> notice = session.WaitFor("The window is 80 x 24;", mark);
    ASSERT_TRUE(notice) << Printable(session.Output());
    ASSERT_TRUE(session.WaitFor("press ESC to quit.", *notice));

    // A difficulty, typed without seeing the prompt.
    session.Type("3");
    mark = session.OutputSize();
    EXPECT_FALSE(session.WaitForMoreThan(mark, 500ms)) << Printable(session.Output().substr(mark));

    session.Resize(80, 25);
    ASSERT_TRUE(session.WaitFor(kDifficultyPrompt, mark)) << Printable(session.Output());
    ASSERT_TRUE(session.WaitFor(kResumeNotice, mark)) << Printable(session.Output());
    session.Type("x");
    // Still at the prompt: no field drawn, the program still running.
    session.WaitForMoreThan(session.OutputSize(), 500ms);
    EXPECT_EQ(session.Output().find("Lives", mark), std::string::npos) << Printable(session.Output().substr(mark));

    session.Type("\x1b");
    const ExitResult result = session.WaitForExit();
    EXPECT_EQ(result.ShellStatus(), 0);
    EXPECT_TRUE(TerminalRestored(session));
}

}  // namespace
}  // namespace nuv::badday
