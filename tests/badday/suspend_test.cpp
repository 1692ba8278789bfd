// Ctrl-Z in play, then the shell's fg: while stopped the terminal is the
// shell's again (modes, main screen, cursor, keyboard protocol and title
// popped); on resume the game's modes and title come back, every cell is drawn
// again as it was, and the game waits behind the notice for a key.
#include <gtest/gtest.h>
#include <signal.h>

#include "badday/game_stages.h"

namespace nuv::badday {
namespace {

enum class SuspendWay {
    Typed,   // Ctrl-Z at the terminal, which the line discipline turns into SIGTSTP
    Signal,  // SIGTSTP from elsewhere
    Key,     // the Ctrl-Z key under the keyboard protocol
};

struct SuspendCase {
    const char* name;
    SuspendWay way;
};

const SuspendCase kSuspends[] = {
    {"CtrlZTypedAtTheTerminal", SuspendWay::Typed},
    {"SigtstpSent", SuspendWay::Signal},
    {"CtrlZKeyUnderKeyboardProtocol", SuspendWay::Key},
};

void PrintTo(const SuspendCase& test, std::ostream* out) { *out << test.name; }

class Suspend : public ::testing::TestWithParam<SuspendCase> {};

TEST_P(Suspend, StopsWithTheTerminalRestoredAndRedrawsOnResume) {
    const SuspendWay way = GetParam().way;
    const bool protocol = way == SuspendWay::Key;
    SessionOptions options;
    options.replies = protocol ? TerminalReplies::KeyboardProtocol : TerminalReplies::DeviceAttributes;
    PtySession session(options);
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(Reach(session, Stage::MidGame, protocol));
    const std::optional<termios> gameModes = session.Modes();
    ASSERT_TRUE(gameModes);

    const std::size_t suspended = session.OutputSize();
    if (way == SuspendWay::Signal) {
        session.Signal(SIGTSTP);
    } else {
        session.Type(protocol ? CtrlKeyPress('z') : "\x1a");
    }
    ASSERT_TRUE(session.WaitForStop()) << Printable(session.Output());
    const std::optional<std::size_t> left = session.WaitFor(kLeaveAlternateScreen, suspended);
    ASSERT_TRUE(left) << Printable(session.Output());

    const std::string stoppedOutput = session.Output();
    TerminalModel stopped;
    stopped.Feed(stoppedOutput);
    EXPECT_FALSE(stopped.alternateScreen);
    EXPECT_TRUE(stopped.cursorVisible);
    EXPECT_TRUE(stopped.attributesDefault);
    EXPECT_EQ(stopped.keyboardDepth, 0);
    EXPECT_EQ(stopped.title, TerminalModel::kUsersTitle);
    EXPECT_TRUE(stopped.titleStack.empty());
    const std::optional<termios> stoppedModes = session.Modes();
    ASSERT_TRUE(stoppedModes);
    EXPECT_TRUE(SameModes(*stoppedModes, session.InitialModes()));
    const TerminalModel before = ScreenAt(stoppedOutput, *left);

    const std::size_t resumed = session.OutputSize();
    session.Signal(SIGCONT);
    const std::optional<TerminalModel> after = WaitForFullRedraw(session, resumed);
    ASSERT_TRUE(after) << Printable(session.Output());
    if (way == SuspendWay::Typed) {
        // With the signal the line discipline drops the output still on its
        // way, so what the terminal showed before is not known cell by cell.
        EXPECT_EQ(after->Cell(1, 80), "┐");
        EXPECT_EQ(after->Cell(24, 1), "└");
        EXPECT_NE(after->Row(25).find("Lives"), std::string::npos) << after->Row(25);
    } else {
        for (int row = 1; row <= 25; ++row) EXPECT_EQ(after->Row(row), before.Row(row)) << "row " << row;
    }
    EXPECT_TRUE(after->alternateScreen);
    EXPECT_EQ(after->keyboardDepth, protocol ? 1 : 0);
    ASSERT_TRUE(session.WaitFor("\x1b]2;   NUV  1.1   \x07", resumed)) << Printable(session.Output().substr(resumed));
    TerminalModel titled;
    titled.Feed(session.Output());
    EXPECT_EQ(titled.title, "   NUV  1.1   ");
    EXPECT_EQ(titled.titleStack, std::vector<std::string>{std::string(TerminalModel::kUsersTitle)});
    const std::optional<termios> resumedModes = session.Modes();
    ASSERT_TRUE(resumedModes);
    EXPECT_TRUE(SameModes(*resumedModes, *gameModes));

    // Held behind the notice until any key; that key is not the game's,
    // then the game goes on, and ends as ever.
    ASSERT_TRUE(session.WaitFor(kResumeNotice, resumed)) << Printable(session.Output().substr(resumed));
    const std::size_t held = session.OutputSize();
    EXPECT_FALSE(session.WaitForMoreThan(held, 500ms)) << Printable(session.Output().substr(held));
    session.Type(KeyBytes('x', protocol));
    EXPECT_TRUE(session.WaitForMoreThan(held));
    session.Type(KeyBytes('\x1b', protocol));
    const ExitResult result = session.WaitForExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_TRUE(TerminalRestored(session));
}

INSTANTIATE_TEST_SUITE_P(Cases, Suspend, ::testing::ValuesIn(kSuspends),
                         [](const auto& test) { return std::string(test.param.name); });

// A shell's kill of a stopped job: SIGTERM, then SIGCONT so that it is taken.
TEST(SuspendedGame, EndsBySigtermOnceContinued) {
    PtySession session;
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(Reach(session, Stage::MidGame));
    session.Type("\x1a");
    ASSERT_TRUE(session.WaitForStop()) << Printable(session.Output());

    session.Signal(SIGTERM);
    session.Signal(SIGCONT);
    const ExitResult result = session.WaitForExit();
    EXPECT_EQ(result.ShellStatus(), 143);
    EXPECT_TRUE(TerminalRestored(session));
}

}  // namespace
}  // namespace nuv::badday
