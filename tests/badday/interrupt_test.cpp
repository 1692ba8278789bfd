// Ctrl-C and SIGTERM wherever the game stands: at the difficulty prompt, on
// the fresh field waiting for the first key, in play and at the replay
// prompt. nuv ends at once with 128 + the signal and the terminal back as the
// shell had it, also when the keyboard protocol was pushed and Ctrl-C comes as
// a key rather than a signal.
#include <gtest/gtest.h>
#include <signal.h>

#include "badday/game_stages.h"

namespace nuv::badday {
namespace {

struct Interruption {
    const char* name;
    bool keyboardProtocol;
    int signal;         // sent to nuv; 0: typed instead
    const char* typed;  // the bytes of the key otherwise
    int exitCode;
};

const Interruption kInterruptions[] = {
    {"Sigterm", false, SIGTERM, nullptr, 143},
    {"CtrlCTypedAtTheTerminal", false, 0, "\x03", 130},
    {"SigintUnderKeyboardProtocol", true, SIGINT, nullptr, 130},
    {"CtrlCKeyUnderKeyboardProtocol", true, 0, "\x1b[99;5u", 130},
};

void PrintTo(const Interruption& way, std::ostream* out) { *out << way.name; }

// Ctrl-\ and its SIGQUIT end the game like the others, with their own code.
const Interruption kQuits[] = {
    {"CtrlBackslashTypedAtTheTerminal", false, 0, "\x1c", 131},
    {"SigquitUnderKeyboardProtocol", true, SIGQUIT, nullptr, 131},
};

class Interrupt : public ::testing::TestWithParam<std::tuple<Interruption, Stage>> {};

TEST_P(Interrupt, EndsAtOnceWithTheTerminalRestored) {
    const auto& [way, stage] = GetParam();
    SessionOptions options;
    options.replies = way.keyboardProtocol ? TerminalReplies::KeyboardProtocol : TerminalReplies::DeviceAttributes;
    PtySession session(options);
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(Reach(session, stage, way.keyboardProtocol));

    if (way.signal != 0) {
        session.Signal(way.signal);
    } else {
        session.Type(way.typed);
    }
    const ExitResult result = session.WaitForExit();
    EXPECT_TRUE(result.exited) << "killed by signal " << result.signal << "\nstderr: " << session.Errors();
    EXPECT_EQ(result.code, way.exitCode);
    EXPECT_TRUE(TerminalRestored(session));
    TerminalModel model;
    model.Feed(session.Output());
    EXPECT_EQ(model.keyboardPushes, way.keyboardProtocol ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(EveryStage, Interrupt,
                         ::testing::Combine(::testing::ValuesIn(kInterruptions),
                                            ::testing::Values(Stage::DifficultyPrompt, Stage::LevelStart,
                                                              Stage::MidGame, Stage::ReplayPrompt)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "At" +
                                    StageName(std::get<1>(test.param));
                         });

INSTANTIATE_TEST_SUITE_P(InPlay, Interrupt,
                         ::testing::Combine(::testing::ValuesIn(kQuits), ::testing::Values(Stage::MidGame)),
                         [](const auto& test) { return std::string(std::get<0>(test.param).name); });

}  // namespace
}  // namespace nuv::badday
