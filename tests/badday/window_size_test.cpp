// The window shrunk below 80x25 in play and grown back: a notice with the
// size while small, the game held meanwhile (nothing moves, nothing is drawn),
// and every cell drawn again once the window is large enough, behind the
// notice that any key goes on. The size notice sits in the middle of the
// window at any size, says what is missing and names ESC as the way out.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "badday/game_stages.h"

namespace nuv::badday {
namespace {

TEST(WindowSize, TooSmallShowsTheNoticeHoldsTheGameAndRedrawsOnceLargeEnough) {
    PtySession session;
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(Reach(session, Stage::MidGame));

    std::size_t mark = session.OutputSize();
    session.Resize(60, 20);
    const std::optional<std::size_t> notice = session.WaitFor("The window is 60 x 20; NUV needs 80 x 25.", mark);
    ASSERT_TRUE(notice) << Printable(session.Output());
    ASSERT_TRUE(session.WaitFor("press ESC to quit.", *notice));
    const std::string shown = session.Output();
    const TerminalModel before = ScreenAt(shown, shown.rfind("\x1b[2J", *notice));

    // Held: not a byte more while the window stays small.
    EXPECT_FALSE(session.WaitForMoreThan(shown.size(), 1s)) << Printable(session.Output().substr(shown.size()));

    // A change that still leaves it too small gets a fresh notice.
    mark = session.OutputSize();
    session.Resize(70, 22);
    ASSERT_TRUE(session.WaitFor("The window is 70 x 22;", mark)) << Printable(session.Output());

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

    // Held behind the notice until any key, then the game goes on, and ends as ever.
    ASSERT_TRUE(session.WaitFor(kResumeNotice, mark)) << Printable(session.Output().substr(mark));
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
    const std::optional<std::size_t> notice = session.WaitFor("The window is 79 x 25;");
    ASSERT_TRUE(notice) << Printable(session.Output());
    ASSERT_TRUE(session.WaitFor("press ESC to quit.", *notice));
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

struct NoticeCase {
    const char* name;
    int columns;
    int rows;
    // The notice's rows, each as the window shows it up to its last glyph;
    // every other row is blank.
    std::vector<std::pair<int, std::string>> shown;
};

const NoticeCase kNotices[] = {
    {"one row short, the most common window",
     80,
     24,
     {{11, "                   The window is 80 x 24; NUV needs 80 x 25."},
      {12, "                            One more row is needed."},
      {13, "                 Make the window larger, or press ESC to quit."}}},
    {"one column short",
     79,
     25,
     {{12, "                   The window is 79 x 25; NUV needs 80 x 25."},
      {13, "                          One more column is needed."},
      {14, "                 Make the window larger, or press ESC to quit."}}},
    {"short both ways",
     60,
     20,
     {{9, "         The window is 60 x 20; NUV needs 80 x 25."},
      {10, "        20 more columns and 5 more rows are needed."},
      {11, "       Make the window larger, or press ESC to quit."}}},
    {"narrow: every line wrapped",
     24,
     9,
     {{2, " The window is 24 x 9;"},
      {3, "   NUV needs 80 x 25."},
      {4, " 56 more columns and 16"},
      {5, " more rows are needed."},
      {6, "Make the window larger,"},
      {7, " or press ESC to quit."}}},
    {"too few rows for all: the way out stays",
     16,
     3,
     {{1, "Make the window"}, {2, "larger, or press"}, {3, "  ESC to quit."}}},
};

void PrintTo(const NoticeCase& test, std::ostream* out) { *out << test.name; }

class SizeNotice : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(SizeNotice, SitsInTheMiddleSaysWhatIsMissingAndEscEndsTheProgram) {
    const NoticeCase& test = GetParam();
    SessionOptions options;
    options.columns = test.columns;
    options.rows = test.rows;
    PtySession session(options);
    ASSERT_TRUE(session.Start()) << session.Failure();
    // The notice comes in one piece; its last line ends so.
    ASSERT_TRUE(session.WaitFor("ESC to quit.")) << Printable(session.Output());
    TerminalModel screen(test.columns, test.rows);
    screen.Feed(session.Output());
    std::vector<std::string> expected(static_cast<std::size_t>(test.rows));
    for (const auto& [row, text] : test.shown) expected[static_cast<std::size_t>(row - 1)] = text;
    for (int row = 1; row <= test.rows; ++row) {
        std::string shown = screen.Row(row);
        shown.erase(shown.find_last_not_of(' ') + 1);
        EXPECT_EQ(shown, expected[static_cast<std::size_t>(row - 1)]) << "row " << row;
    }

    session.Type("\x1b");
    const ExitResult result = session.WaitForExit();
    EXPECT_EQ(result.ShellStatus(), 0);
    EXPECT_TRUE(TerminalRestored(session));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeNotice, ::testing::ValuesIn(kNotices), [](const auto& test) {
    return std::to_string(test.param.columns) + "x" + std::to_string(test.param.rows);
});

}  // namespace
}  // namespace nuv::badday
