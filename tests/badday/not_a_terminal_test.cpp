// nuv started with standard input or output redirected, or with a TERM that
// cannot show the game: one line on standard error, exit code 2, and nothing
// changed on the terminal it does have.
#include <gtest/gtest.h>

#include <algorithm>

#include "badday/game_stages.h"

namespace nuv::badday {
namespace {

constexpr int kExitNotATerminal = 2;

struct Redirection {
    const char* name;
    bool stdinFromNull;
    bool stdoutToPipe;
};

const Redirection kRedirections[] = {
    {"InputFromDevNull", true, false},
    {"OutputIntoAPipe", false, true},
    {"Both", true, true},
};

void PrintTo(const Redirection& test, std::ostream* out) { *out << test.name; }

// The refusal both kinds of run get: exit code 2, one line on standard error
// (returned), and the terminal left exactly as it was.
std::string ExpectRefusedWithOneLine(PtySession& session) {
    const ExitResult result = session.WaitForExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, kExitNotATerminal);
    const std::string message = session.Errors();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(Printable(session.Output()), "");
    const std::optional<termios> modes = session.Modes();
    EXPECT_TRUE(modes);
    if (modes) {
        EXPECT_TRUE(SameModes(*modes, session.InitialModes()));
    }
    return message;
}

class NotATerminal : public ::testing::TestWithParam<Redirection> {};

TEST_P(NotATerminal, OneLineOnStandardErrorAndCodeTwo) {
    SessionOptions options;
    options.stdinFromNull = GetParam().stdinFromNull;
    options.stdoutToPipe = GetParam().stdoutToPipe;
    PtySession session(options);
    ASSERT_TRUE(session.Start()) << session.Failure();

    const std::string message = ExpectRefusedWithOneLine(session);
    EXPECT_TRUE(message.ends_with("\n")) << message;
    EXPECT_NE(message.find("terminal"), std::string::npos) << message;
    EXPECT_EQ(session.PipedOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, NotATerminal, ::testing::ValuesIn(kRedirections),
                         [](const auto& test) { return std::string(test.param.name); });

// A TERM that names no terminal able to show the game: refused in the same way,
// before a single byte reaches the terminal.
struct TermCase {
    const char* name;
    std::optional<std::string> term;
    const char* named;  // how the refusal names TERM
};

const TermCase kUnusableTerms[] = {
    {"Unset", std::nullopt, "nuv: TERM is not set: "},
    {"Empty", "", "nuv: TERM is empty: "},
    {"Dumb", "dumb", "nuv: TERM is dumb: "},
};

void PrintTo(const TermCase& test, std::ostream* out) { *out << test.name; }

class UnusableTerm : public ::testing::TestWithParam<TermCase> {};

TEST_P(UnusableTerm, OneLineOnStandardErrorAndCodeTwo) {
    SessionOptions options;
    options.term = GetParam().term;
    PtySession session(options);
    ASSERT_TRUE(session.Start()) << session.Failure();

    const std::string message = ExpectRefusedWithOneLine(session);
    EXPECT_TRUE(message.starts_with(GetParam().named)) << message;
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableTerm, ::testing::ValuesIn(kUnusableTerms),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace nuv::badday
