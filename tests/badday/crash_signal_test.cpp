// A crash signal in play: the terminal is put back from the handler, then the
// signal takes its usual course, so that nuv still ends by it (or, under a
// sanitizer, by the sanitizer's report).
#include <gtest/gtest.h>
#include <signal.h>

#include "badday/game_stages.h"

namespace nuv::badday {
namespace {

class CrashSignal : public ::testing::TestWithParam<int> {};

TEST_P(CrashSignal, RestoresTheTerminalAndStillEndsByTheCrash) {
    PtySession session;
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(Reach(session, Stage::MidGame));

    session.Signal(GetParam());
    const ExitResult result = session.WaitForExit();
    EXPECT_NE(result.ShellStatus(), 0);
    if (!result.exited) {
        EXPECT_TRUE(result.signal == GetParam() || result.signal == SIGABRT) << "signal " << result.signal;
    }
    EXPECT_TRUE(TerminalRestored(session));
}

std::string SignalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "Sigsegv";
        case SIGABRT:
            return "Sigabrt";
        case SIGBUS:
            return "Sigbus";
        case SIGFPE:
            return "Sigfpe";
    }
    return "Signal" + std::to_string(signal);
}

INSTANTIATE_TEST_SUITE_P(InPlay, CrashSignal, ::testing::Values(SIGSEGV, SIGABRT, SIGBUS, SIGFPE),
                         [](const auto& test) { return SignalName(test.param); });

}  // namespace
}  // namespace nuv::badday
