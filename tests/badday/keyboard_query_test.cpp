// The start-up question for the keyboard protocol, answered or not: a
// terminal that never answers still gets the intro screen after the short
// wait and no protocol; one that speaks the protocol gets it pushed inside the
// alternate screen and popped before leaving it.
#include <gtest/gtest.h>

#include "badday/game_stages.h"

namespace nuv::badday {
namespace {

struct QueryCase {
    const char* name;
    TerminalReplies replies;
    bool pushed;
};

const QueryCase kQueries[] = {
    {"NeverAnswered", TerminalReplies::Nothing, false},
    {"PlainTerminal", TerminalReplies::DeviceAttributes, false},
    {"KeyboardProtocolTerminal", TerminalReplies::KeyboardProtocol, true},
};

void PrintTo(const QueryCase& test, std::ostream* out) { *out << test.name; }

class KeyboardQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(KeyboardQuery, StartUpReachesTheIntroAndEscEndsCleanly) {
    const QueryCase& test = GetParam();
    SessionOptions options;
    options.replies = test.replies;
    PtySession session(options);
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(Reach(session, Stage::DifficultyPrompt));

    const std::string shown = session.Output();
    TerminalModel model;
    model.Feed(shown);
    EXPECT_EQ(model.keyboardPushes, test.pushed ? 1 : 0) << Printable(shown);
    const std::size_t push = shown.find("\x1b[>");
    if (test.pushed && push != std::string::npos) {
        EXPECT_GT(push, shown.find(kEnterAlternateScreen));
    }

    session.Type(KeyBytes('\x1b', test.pushed));
    const ExitResult result = session.WaitForExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_TRUE(TerminalRestored(session));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyboardQuery, ::testing::ValuesIn(kQueries),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace nuv::badday
