// The terminal hangs up under a running game: SIGHUP, or the terminal's far
// side closed so that every read and write fails. nuv ends at once with its
// hang-up code and does not spin on the dead terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include "badday/game_stages.h"

namespace nuv::badday {
namespace {

constexpr int kExitTerminalHungUp = 129;
// Far above what the game uses in the second or so before the hang-up, even
// under the sanitizers; a loop on the dead terminal burns the whole hang guard.
constexpr double kCpuSecondsBound = 3.0;

enum class HangUpWay {
    Sighup,                      // the signal alone; the terminal stays
    FarSideClosed,               // the terminal is gone, and the shell passes the SIGHUP on
    FarSideClosedWithoutSignal,  // no controlling terminal: only failing reads and writes tell
};

struct HangUpCase {
    const char* name;
    HangUpWay way;
    Stage stage;
    bool windowTooSmall = false;  // the game held behind the size notice when the terminal goes
    bool duringStartUp = false;   // the terminal goes while start-up waits for its answer
};

const HangUpCase kHangUps[] = {
    {"SighupInPlay", HangUpWay::Sighup, Stage::MidGame},
    {"SighupAtThePrompt", HangUpWay::Sighup, Stage::DifficultyPrompt},
    {"FarSideClosedInPlay", HangUpWay::FarSideClosed, Stage::MidGame},
    {"FarSideClosedAtThePrompt", HangUpWay::FarSideClosed, Stage::DifficultyPrompt},
    {"ReadsAndWritesFailInPlay", HangUpWay::FarSideClosedWithoutSignal, Stage::MidGame},
    {"ReadsAndWritesFailAtThePrompt", HangUpWay::FarSideClosedWithoutSignal, Stage::DifficultyPrompt},
    {"ReadsAndWritesFailWaitingForTheFirstKey", HangUpWay::FarSideClosedWithoutSignal, Stage::LevelStart},
    {"ReadsAndWritesFailBehindTheSizeNotice", HangUpWay::FarSideClosedWithoutSignal, Stage::MidGame, true},
    {"SighupBehindTheSizeNotice", HangUpWay::Sighup, Stage::MidGame, true},
    {"ReadsAndWritesFailAwaitingTheKeyboardAnswer", HangUpWay::FarSideClosedWithoutSignal, Stage::DifficultyPrompt,
     false, true},
};

void PrintTo(const HangUpCase& test, std::ostream* out) { *out << test.name; }

class HangUp : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(HangUp, EndsAtOnceWithItsCodeAndNoSpin) {
    const HangUpCase& test = GetParam();
    SessionOptions options;
    options.controllingTerminal = test.way != HangUpWay::FarSideClosedWithoutSignal;
    if (test.duringStartUp) options.replies = TerminalReplies::Nothing;
    PtySession session(options);
    ASSERT_TRUE(session.Start()) << session.Failure();
    if (test.duringStartUp) {
        ASSERT_TRUE(session.WaitFor("\x1b[c")) << Printable(session.Output());
    } else {
        ASSERT_TRUE(Reach(session, test.stage));
    }
    if (test.windowTooSmall) {
        // Without a controlling terminal no SIGWINCH comes by itself.
        const std::size_t mark = session.OutputSize();
        session.Resize(60, 20);
        if (!options.controllingTerminal) session.Signal(SIGWINCH);
        ASSERT_TRUE(session.WaitFor("The window is 60 x 20;", mark)) << Printable(session.Output());
    }

    if (test.way == HangUpWay::Sighup) {
        session.Signal(SIGHUP);
    } else {
        session.HangUp();
    }
    const ExitResult result = session.WaitForExit();
    // When the terminal goes, nuv may see the failing reads first and be on
    // its way out, handlers already removed, when the shell's SIGHUP comes:
    // either way the shell sees the hang-up's status.
    EXPECT_EQ(result.ShellStatus(), kExitTerminalHungUp) << "stderr: " << session.Errors();
    EXPECT_LT(result.CpuSeconds(), kCpuSecondsBound);
    RecordProperty("CpuMilliseconds", static_cast<int>(result.CpuSeconds() * 1000));
    if (test.way == HangUpWay::Sighup) {
        EXPECT_TRUE(TerminalRestored(session));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HangUp, ::testing::ValuesIn(kHangUps),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace nuv::badday
