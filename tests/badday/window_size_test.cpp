// The window shrunk below 80x25 in play and grown back: a notice with the
// size while small, the game held meanwhile (nothing moves, nothing is drawn),
// and every cell drawn again once the window is large enough, behind the
// pause notice until a key.
#include <gtest/gtest.h>

#include "badday/game_stages.h"

namespace nuv::badday {
namespace {

TEST(WindowSize, TooSmallShowsTheNoticeHoldsTheGameAndRedrawsOnceLargeEnough) {
    PtySession session;
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(Reach(session, Stage::MidGame));

    std::size_t mark = session.OutputSize();
    session.Resize(60, 20);
    const std::optional<std::size_t> notice = session.WaitFor("The window is 60 x 20.", mark);
    ASSERT_TRUE(notice) << Printable(session.Output());
    ASSERT_TRUE(session.WaitFor("NUV needs 80 x 25:", *notice));
    ASSERT_TRUE(session.WaitFor("window larger.", *notice));
    const std::string shown = session.Output();
    const TerminalModel before = ScreenAt(shown, shown.rfind("\x1b[2J", *notice));

    // Held: not a byte more while the window stays small.
    EXPECT_FALSE(session.WaitForMoreThan(shown.size(), 1s)) << Printable(session.Output().substr(shown.size()));

    // A change that still leaves it too small gets a fresh notice.
    mark = session.OutputSize();
    session.Resize(70, 22);
    ASSERT_TRUE(session.WaitFor("The window is 70 x 22.", mark)) << Printable(session.Output());

    mark = session.OutputSize();
    session.Resize(80, 25);
    const std::optional<TerminalModel> after = WaitForFullRedraw(session, mark);
    ASSERT_TRUE(after) << Printable(session.Output());
    EXPECT_EQ(after->Cell(1, 80), "┐");
    EXPECT_EQ(after->Cell(24, 1), "└");
    EXPECT_NE(after->Row(25).find("Lives"), std::string::npos) << after->Row(25);
    const auto zombiesBefore = before.Find("*");
    const auto zombiesAfter = after->Find("*");
    EXPECT_FALSE(zombiesBefore.empty());
    EXPECT_FALSE(zombiesAfter.empty());
    EXPECT_TRUE(EachWithinAStep(zombiesAfter, zombiesBefore))
        << ::testing::PrintToString(zombiesBefore) << " then " << ::testing::PrintToString(zombiesAfter);

    // Held behind the pause notice until a key, then the game goes on, and ends as ever.
    ASSERT_TRUE(session.WaitFor(kPauseNotice, mark)) << Printable(session.Output().substr(mark));
    const std::size_t held = session.OutputSize();
    EXPECT_FALSE(session.WaitForMoreThan(held, 500ms)) << Printable(session.Output().substr(held));
    session.Type("x");
    EXPECT_TRUE(session.WaitForMoreThan(held));
    session.Type("\x1b");
    const ExitResult result = session.WaitForExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_TRUE(TerminalRestored(session));
}

TEST(WindowSize, StartedTooSmallShowsTheNoticeUntilLargeEnough) {
    SessionOptions options;
    options.columns = 79;
    options.rows = 25;
    PtySession session(options);
    ASSERT_TRUE(session.Start()) << session.Failure();
    const std::optional<std::size_t> notice = session.WaitFor("The window is 79 x 25.");
    ASSERT_TRUE(notice) << Printable(session.Output());
    ASSERT_TRUE(session.WaitFor("window larger.", *notice));
    const std::size_t shown = session.OutputSize();
    EXPECT_FALSE(session.WaitForMoreThan(shown, 500ms)) << Printable(session.Output().substr(shown));
    EXPECT_EQ(session.Output().find(kDifficultyPrompt), std::string::npos);

    session.Resize(80, 25);
    const std::optional<TerminalModel> after = WaitForFullRedraw(session, shown);
    ASSERT_TRUE(after) << Printable(session.Output());
    ASSERT_TRUE(session.WaitFor(kDifficultyPrompt, shown));
    session.Type("\x1b");
    const ExitResult result = session.WaitForExit();
    EXPECT_EQ(result.ShellStatus(), 0);
    EXPECT_TRUE(TerminalRestored(session));
}

}  // namespace
}  // namespace nuv::badday
