// The game asleep at a prompt or waiting for the first key of a level: it
// sleeps until something happens, and then handles it at once, whatever it
// is: a key, a lone ESC (which only the input decoder's deadline tells from
// the start of a sequence), a window that changes size, Ctrl-Z, a terminal
// that hangs up.
// A missed wake-up would leave the game asleep, and the test would wait in vain.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>

#include "badday/game_stages.h"

namespace nuv::badday {
namespace {

constexpr int kExitTerminalHungUp = 129;

enum class Happening { Key, LoneEscape, Resize, CtrlZ, HangUp };

struct WaitingCase {
    const char* name;
    Stage stage;
    Happening happening;
};

const WaitingCase kCases[] = {
    {"KeyAtTheDifficultyPrompt", Stage::DifficultyPrompt, Happening::Key},
    {"KeyBeforeTheFirstMove", Stage::LevelStart, Happening::Key},
    {"KeyAtTheReplayPrompt", Stage::ReplayPrompt, Happening::Key},
    {"LoneEscapeAtTheDifficultyPrompt", Stage::DifficultyPrompt, Happening::LoneEscape},
    {"LoneEscapeAtTheReplayPrompt", Stage::ReplayPrompt, Happening::LoneEscape},
    {"ResizeAtTheDifficultyPrompt", Stage::DifficultyPrompt, Happening::Resize},
    {"ResizeBeforeTheFirstMove", Stage::LevelStart, Happening::Resize},
    {"ResizeAtTheReplayPrompt", Stage::ReplayPrompt, Happening::Resize},
    {"CtrlZAtTheDifficultyPrompt", Stage::DifficultyPrompt, Happening::CtrlZ},
    {"CtrlZBeforeTheFirstMove", Stage::LevelStart, Happening::CtrlZ},
    {"CtrlZAtTheReplayPrompt", Stage::ReplayPrompt, Happening::CtrlZ},
    {"HangUpAtTheDifficultyPrompt", Stage::DifficultyPrompt, Happening::HangUp},
    {"HangUpBeforeTheFirstMove", Stage::LevelStart, Happening::HangUp},
    {"HangUpAtTheReplayPrompt", Stage::ReplayPrompt, Happening::HangUp},
};

void PrintTo(const WaitingCase& test, std::ostream* out) { *out << test.name; }

// What the stage shows, and shows again when the screen is drawn anew.
std::string_view StageText(Stage stage) {
    switch (stage) {
        case Stage::DifficultyPrompt:
            return kDifficultyPrompt;
        case Stage::LevelStart:
        case Stage::MidGame:
            return "Speed 5";
        case Stage::ReplayPrompt:
            return kReplayPrompt;
    }
    return {};
}

// Waits until the game sleeps in the kernel, so that what follows finds it
// asleep rather than still drawing; where the process table does not tell,
// the test goes on at once.
void WaitUntilAsleep(int pid) {
    for (const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
         std::chrono::steady_clock::now() < deadline;) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t after = text.rfind(')');
        if (after == std::string::npos || after + 2 >= text.size() || text[after + 2] == 'S') return;
    }
}

class WaitingGame : public ::testing::TestWithParam<WaitingCase> {};

TEST_P(WaitingGame, HandlesWhatHappensAtOnce) {
    const WaitingCase& test = GetParam();
    PtySession session;
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(Reach(session, test.stage));
    WaitUntilAsleep(session.Pid());
    const std::size_t mark = session.OutputSize();

    switch (test.happening) {
        case Happening::Key:
            if (test.stage == Stage::ReplayPrompt) {
                session.Type("n");
                const ExitResult result = session.WaitForExit();
                EXPECT_TRUE(result.exited);
                EXPECT_EQ(result.code, 0);
                EXPECT_TRUE(TerminalRestored(session));
            } else if (test.stage == Stage::DifficultyPrompt) {
                // The difficulty starts the level: the fresh field, the player drawn last.
                session.Type("5");
                const std::optional<std::size_t> status = session.WaitFor("Speed 5", mark);
                ASSERT_TRUE(status) << Printable(session.Output());
                EXPECT_TRUE(session.WaitFor("#", *status)) << Printable(session.Output());
            } else {
                // Any key starts the play, and the field moves by itself.
                session.Type("x");
                EXPECT_TRUE(session.WaitForMoreThan(mark)) << Printable(session.Output());
                EXPECT_TRUE(session.WaitForMoreThan(session.OutputSize())) << Printable(session.Output());
            }
            break;
        case Happening::LoneEscape: {
            // ESC quits at either prompt.
            session.Type("\x1b");
            const ExitResult result = session.WaitForExit();
            EXPECT_TRUE(result.exited);
            EXPECT_EQ(result.code, 0);
            EXPECT_TRUE(TerminalRestored(session));
            break;
        }
        case Happening::Resize: {
            session.Resize(60, 20);
            const std::optional<std::size_t> notice = session.WaitFor("The window is 60 x 20;", mark);
            ASSERT_TRUE(notice) << Printable(session.Output());
            session.Resize(80, 25);
            EXPECT_TRUE(session.WaitFor(StageText(test.stage), *notice)) << Printable(session.Output());
            break;
        }
        case Happening::CtrlZ: {
            session.Type("\x1a");
            ASSERT_TRUE(session.WaitForStop()) << Printable(session.Output());
            ASSERT_TRUE(session.WaitFor(kLeaveAlternateScreen, mark));
            const std::size_t stopped = session.OutputSize();
            session.Signal(SIGCONT);
            const std::optional<std::size_t> back = session.WaitFor(kEnterAlternateScreen, stopped);
            ASSERT_TRUE(back) << Printable(session.Output());
            EXPECT_TRUE(session.WaitFor(StageText(test.stage), *back)) << Printable(session.Output());
            break;
        }
        case Happening::HangUp: {
            session.HangUp();
            const ExitResult result = session.WaitForExit();
            EXPECT_EQ(result.ShellStatus(), kExitTerminalHungUp) << "stderr: " << session.Errors();
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitingGame, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace nuv::badday
