// The built nuv's command line in a real terminal and without one: help and
// version need no terminal, a bad option leaves the terminal untouched, and the
// game's own options reach the game.
#include <gtest/gtest.h>

#include <algorithm>

#include "badday/game_stages.h"

namespace nuv::badday {
namespace {

constexpr int kExitBadCommandLine = 2;

struct Where {
    const char* name;
    bool inATerminal;
};

constexpr Where kPlaces[] = {{"in a terminal", true}, {"in pipes", false}};

SessionOptions WithArguments(std::vector<std::string> arguments, bool inATerminal) {
    SessionOptions options;
    options.arguments = std::move(arguments);
    options.stdinFromNull = !inATerminal;
    options.stdoutToPipe = !inATerminal;
    return options;
}

// What reached standard output, with the terminal's own CR before each LF taken out.
std::string StandardOutput(const PtySession& session, bool inATerminal) {
    if (!inATerminal) return session.PipedOutput();
    std::string text = session.Output();
    std::erase(text, '\r');
    return text;
}

struct TextCase {
    std::vector<std::string> arguments;
    const char* startsWith;
};

TEST(CommandLineProgram, HelpAndVersionPrintAndEndWithoutTouchingTheTerminal) {
    const TextCase kCases[] = {
        {{"--help"}, "Usage: nuv [OPTION]...\n"}, {{"-h"}, "Usage: nuv [OPTION]...\n"},
        {{"--version"}, "nuv 1.1\nbuilt by "},    {{"-V"}, "nuv 1.1\nbuilt by "},
        {{"--mute", "--version"}, "nuv 1.1\n"},
    };
    for (const Where& where : kPlaces) {
        for (const TextCase& c : kCases) {
            SCOPED_TRACE(std::string(where.name) + " " + c.arguments.front());
            PtySession session(WithArguments(c.arguments, where.inATerminal));
            ASSERT_TRUE(session.Start()) << session.Failure();
            const ExitResult result = session.WaitForExit();
            EXPECT_TRUE(result.exited);
            EXPECT_EQ(result.code, 0);
            const std::string out = StandardOutput(session, where.inATerminal);
            EXPECT_TRUE(out.starts_with(c.startsWith)) << Printable(out);
            // Only text: no control sequence, so nothing about the terminal changes.
            EXPECT_EQ(out.find('\x1b'), std::string::npos) << Printable(out);
            EXPECT_EQ(session.Errors(), "");
            const std::optional<termios> modes = session.Modes();
            ASSERT_TRUE(modes);
            EXPECT_TRUE(SameModes(*modes, session.InitialModes()));
        }
    }
}

struct BadCase {
    std::vector<std::string> arguments;
    const char* named;  // the argument that the first line names
};

TEST(CommandLineProgram, ABadLineIsOneLineAndTheHintWithCode2AndNothingOnTheTerminal) {
    const BadCase kCases[] = {
        {{"--fast"}, "'--fast'"}, {{"--speed", "0"}, "'--speed'"}, {{"--speed=6"}, "'--speed'"},
        {{"--seed"}, "'--seed'"}, {{"--seed", "-3"}, "'--seed'"},  {{"--mute=no"}, "'--mute'"},
        {{"again"}, "'again'"},   {{"--", "-h"}, "'-h'"},          {{"-h", "--speed"}, "'--speed'"},
    };
    for (const Where& where : kPlaces) {
        for (const BadCase& c : kCases) {
            SCOPED_TRACE(std::string(where.name) + " " + c.arguments.front() + " " + c.named);
            PtySession session(WithArguments(c.arguments, where.inATerminal));
            ASSERT_TRUE(session.Start()) << session.Failure();
            const ExitResult result = session.WaitForExit();
            EXPECT_TRUE(result.exited);
            EXPECT_EQ(result.code, kExitBadCommandLine);
            const std::string errors = session.Errors();
            const std::size_t firstEnd = errors.find('\n');
            ASSERT_NE(firstEnd, std::string::npos) << errors;
            const std::string first = errors.substr(0, firstEnd);
            EXPECT_TRUE(first.starts_with("nuv: ")) << first;
            EXPECT_NE(first.find(c.named), std::string::npos) << first;
            EXPECT_EQ(errors.substr(firstEnd + 1), "Try 'nuv --help'.\n");
            EXPECT_EQ(Printable(session.Output()), "");
            EXPECT_EQ(session.PipedOutput(), "");
            const std::optional<termios> modes = session.Modes();
            ASSERT_TRUE(modes);
            EXPECT_TRUE(SameModes(*modes, session.InitialModes()));
        }
    }
}

TEST(CommandLineProgram, AChosenSpeedOpensTheFieldWithoutThePrompt) {
    PtySession session(WithArguments({"--speed", "4"}, true));
    ASSERT_TRUE(session.Start()) << session.Failure();
    const std::optional<std::size_t> status = session.WaitFor("Speed 4");
    ASSERT_TRUE(status) << Printable(session.Output());
    ASSERT_TRUE(session.WaitFor("#", *status));
    EXPECT_EQ(session.Output().find(kDifficultyPrompt), std::string::npos);
    session.Type("\x1b");
    const ExitResult result = session.WaitForExit();
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_TRUE(TerminalRestored(session));
}

// Over ssh a tone is the terminal's bell; the title sequence ends with one too.
long Bells(const std::string& output) {
    long titles = 0;
    for (std::size_t at = 0; (at = output.find("\x1b]2;", at)) != std::string::npos; ++at) ++titles;
    return std::ranges::count(output, '\x07') - titles;
}

TEST(CommandLineProgram, MutedTheLostLivesRingNoBell) {
    struct Case {
        std::vector<std::string> arguments;
        bool bells;
    };
    const Case kCases[] = {{{}, true}, {{"--mute"}, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.bells ? "with sound" : "muted");
        PtySession session(WithArguments(c.arguments, true));
        ASSERT_TRUE(session.Start()) << session.Failure();
        ASSERT_TRUE(Reach(session, Stage::ReplayPrompt));
        // Three lives lost, a tone each.
        if (c.bells) {
            EXPECT_GE(Bells(session.Output()), 3);
        } else {
            EXPECT_EQ(Bells(session.Output()), 0);
        }
        session.Type("n");
        EXPECT_EQ(session.WaitForExit().code, 0);
    }
}

}  // namespace
}  // namespace nuv::badday
