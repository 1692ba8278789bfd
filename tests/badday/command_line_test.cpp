// The built nuv's command line in a real terminal and without one: help and
// version need no terminal, a bad option leaves the terminal untouched, and the
// game's own options reach the game.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "badday/game_stages.h"
#include "support/printable_text.h"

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

// Every listing that cannot be written is a failed write, as in the game:
// code 74 and a line on standard error. The score commands list an empty
// table of their own here.
TEST(CommandLineProgram, AListingIntoAFullDeviceIsAFailedWrite) {
    const std::string errors = ::testing::TempDir() + "nuv_full_" + std::to_string(::getpid());
    const std::string state = ::testing::TempDir() + "nuv_full_state_" + std::to_string(::getpid());
    for (const char* option : {"--help", "--version", "--scores", "--scores --speed 2", "--verify-scores"}) {
        SCOPED_TRACE(option);
        const std::string command = "XDG_STATE_HOME='" + state + "' " + std::string(NUV_BINARY_DIR) + "/nuv " +
                                    option + " >/dev/full 2>" + errors + " </dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 74);
        std::FILE* file = std::fopen(errors.c_str(), "r");
        ASSERT_NE(file, nullptr);
        char line[200] = {};
        EXPECT_NE(std::fgets(line, sizeof line, file), nullptr);
        std::fclose(file);
        EXPECT_STREQ(line, "nuv: cannot write to standard output\n");
    }
    std::remove(errors.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(state, ignored);
}

struct BadCase {
    std::vector<std::string> arguments;
    std::string named;  // the argument that the first line names, as it names it
};

// A typed argument is echoed escaped and cut short: it can neither move the
// cursor, set the title nor clear the terminal, and a huge one costs one short line.
TEST(CommandLineProgram, ABadLineIsOneLineAndTheHintWithCode2AndNothingOnTheTerminal) {
    const std::string huge(100'000, 'x');
    const BadCase kCases[] = {
        {{"--fast"}, "'--fast'"},
        {{"--speed", "0"}, "'--speed'"},
        {{"--speed=6"}, "'--speed'"},
        {{"--seed"}, "'--seed'"},
        {{"--seed", "-3"}, "'--seed'"},
        {{"--mute=no"}, "'--mute'"},
        {{"again"}, "'again'"},
        {{"--", "-h"}, "'-h'"},
        {{"-h", "--speed"}, "'--speed'"},
        {{"--overwrite"}, "--overwrite needs --record"},
        {{"--scores", "--record", "f", "--seed", "5", "--overwrite", "--name", "foo"},
         "--scores and --record do not go together"},
        {{"--replay", "f", "--name", "foo"}, "--replay and --name do not go together"},
        {{"--\x1b[2Jx"}, "'--\\x1b[2Jx'"},
        {{"--seed", "\x1b]0;t\a"}, "not '\\x1b]0;t\\x07'"},
        {{"--\xc2\x9b"
          "2J"},
         "'--\\xc2\\x9b2J'"},
        {{"--speed", "\xff\n"}, "not '\\xff\\x0a'"},
        {{huge}, "'" + huge.substr(0, 60) + "...' (nuv takes options only)"},
    };
    for (const Where& where : kPlaces) {
        for (const BadCase& c : kCases) {
            SCOPED_TRACE(std::string(where.name) + " " + c.arguments.front().substr(0, 20) + " " +
                         c.named.substr(0, 30));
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
            EXPECT_TRUE(nuv::testing::IsPrintableAscii(first)) << first;
            EXPECT_LT(first.size(), 200u);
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
