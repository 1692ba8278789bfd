// nuv-headless as a program: its command line, its exit codes and its messages.
// Runs the built program through a POSIX shell, so it is left out of Windows builds.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/message_text.h"
#include "support/printable_text.h"

namespace {

using nuv::EscapeToken;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "nuv_cli_" + std::to_string(::getpid()) + "_" + name;
}

// One argument for the shell, whatever bytes it holds.
std::string ShellWord(const std::string& argument) {
    std::string word = "'";
    for (const char c : argument) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// Runs nuv-headless with the arguments, the script text on standard input.
Outcome RunHeadless(const std::string& arguments, const std::string& input = "") {
    const std::string in = TempPath("in"), out = TempPath("out"), err = TempPath("err");
    std::ofstream(in) << input;
    const std::string command =
        std::string(NUV_BINARY_DIR) + "/nuv-headless " + arguments + " <" + in + " >" + out + " 2>" + err;
    const int status = std::system(command.c_str());
    Outcome outcome;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadFile(out);
    outcome.err = ReadFile(err);
    return outcome;
}

struct BadCommandCase {
    std::vector<std::string> arguments;
    std::string says;  // the message line after "nuv-headless: "
    bool usage;        // a bad command line is followed by the hint at --help
};

// Every echoed argument or path is quoted and escaped as nuv does it, so the
// message is one line of text, and a huge argument is cut short.
TEST(HeadlessCommandLine, BadArgumentsEndWithCode2AndOneEscapedMessage) {
    const std::string huge(100'000, 'x');
    const std::string cut = huge.substr(0, 60) + "...";
    const std::string folder = ::testing::TempDir();
    const BadCommandCase kCases[] = {
        {{"--seed"}, "option '--seed' needs a value: a whole number from 0 to 4294967295", true},
        {{"--seed", "x"}, "option '--seed' takes a whole number from 0 to 4294967295, not 'x'", true},
        {{"--seed", "-1"}, "option '--seed' takes a whole number from 0 to 4294967295, not '-1'", true},
        {{"--seed", "4294967296"}, "option '--seed' takes a whole number from 0 to 4294967295, not '4294967296'", true},
        {{"--max-ms", "1e3"}, "option '--max-ms' takes a whole number from 0 to 9223372036854775807, not '1e3'", true},
        {{"--fast"}, "unknown option '--fast'", true},
        {{"-x"}, "unknown option '-x'", true},
        {{"--trace=yes"}, "option '--trace' takes no value", true},
        {{"--max-ms"}, "option '--max-ms' needs a value: a whole number from 0 to 9223372036854775807", true},
        {{"--max-ms=-1"}, "option '--max-ms' takes a whole number from 0 to 9223372036854775807, not '-1'", true},
        {{"--seed", "+3"}, "option '--seed' takes a whole number from 0 to 4294967295, not '+3'", true},
        {{"a.txt", "b.txt"}, "unexpected argument 'b.txt' (only one script may be given)", true},
        {{"--\x1b[2Jx"}, "unknown option '--\\x1b[2Jx'", true},
        {{"--seed", "\x1b]0;t\a"},
         "option '--seed' takes a whole number from 0 to 4294967295, not '\\x1b]0;t\\x07'",
         true},
        {{"--\xc2\x9b"
          "2J"},
         "unknown option '--\\xc2\\x9b2J'",
         true},
        {{"--\xff\n"}, "unknown option '--\\xff\\x0a'", true},
        {{"--" + huge}, "unknown option '--" + huge.substr(0, 58) + "...'", true},
        {{"--seed", huge}, "option '--seed' takes a whole number from 0 to 4294967295, not '" + cut + "'", true},
        {{"/nonexistent/script.txt"},
         "cannot read the script '/nonexistent/script.txt': No such file or directory",
         false},
        {{folder}, "cannot read the script '" + EscapeToken(folder) + "': Is a directory", false},
        {{"/nonexistent/\x1b[2J" + huge},
         "cannot read the script '" + EscapeToken("/nonexistent/\x1b[2J" + huge) + "': File name too long",
         false},
    };
    for (const BadCommandCase& c : kCases) {
        SCOPED_TRACE(c.says.substr(0, 100));
        std::string arguments;
        for (const std::string& argument : c.arguments) arguments += ShellWord(argument) + " ";
        const Outcome outcome = RunHeadless(arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        const std::string usage = c.usage ? "Try 'nuv-headless --help'.\n" : "";
        EXPECT_EQ(outcome.err, "nuv-headless: " + c.says + "\n" + usage);
        EXPECT_TRUE(nuv::testing::IsPrintableAscii(outcome.err.substr(0, outcome.err.find('\n'))));
        EXPECT_TRUE(outcome.out.empty());
    }
}

struct TextCase {
    const char* arguments;
    const char* startsWith;
};

// Help and version print and end before any script is read, even one that would fail.
TEST(HeadlessCommandLine, HelpAndVersionPrintWithCode0AndRunNothing) {
    const TextCase kCases[] = {
        {"--help", "Usage: nuv-headless [OPTION]... [SCRIPT]\n"},
        {"-hV", "Usage: nuv-headless "},
        {"-h /nonexistent/script.txt", "Usage: nuv-headless "},
        {"--version", "nuv-headless 1.1\nbuilt by "},
        {"--seed 3 -V", "nuv-headless 1.1\nbuilt by "},
    };
    for (const TextCase& c : kCases) {
        SCOPED_TRACE(c.arguments);
        const Outcome outcome = RunHeadless(c.arguments, "10 Jump\n");
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.out.rfind(c.startsWith, 0), 0u) << outcome.out;
        EXPECT_TRUE(outcome.err.empty()) << outcome.err;
    }
    const Outcome both = RunHeadless("--help --fast");
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_TRUE(both.out.empty());
}

// Output that cannot be written is said, with code 74, whether help, version or the report.
TEST(HeadlessCommandLine, OutputThatCannotBeWrittenIsSaidWithCode74) {
    for (const char* arguments : {"--help", "--version", "--trace -"}) {
        SCOPED_TRACE(arguments);
        const std::string in = TempPath("in"), err = TempPath("err");
        std::ofstream(in) << "10 3\n20 Right\n2000 Esc\n";
        const std::string command =
            std::string(NUV_BINARY_DIR) + "/nuv-headless " + arguments + " <" + in + " >/dev/full 2>" + err;
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 74);
        EXPECT_EQ(ReadFile(err), "nuv-headless: cannot write to standard output\n");
    }
}

// The GNU spellings nuv takes: a value after "=", and "--" before the script.
TEST(HeadlessCommandLine, AValueAfterAnEqualsSignAndTwoDashesBeforeTheScript) {
    const std::string script = "10 2\n20 Right\n700 Esc\n";
    const std::string path = TempPath("dashes");
    std::ofstream(path) << script;
    const Outcome spaced = RunHeadless("--seed 42 --trace", script);
    const Outcome joined = RunHeadless("--seed=42 --trace -- " + path);
    EXPECT_EQ(joined.exitCode, 0) << joined.err;
    EXPECT_EQ(joined.out, spaced.out);
}

TEST(HeadlessCommandLine, ABadScriptLineIsNamedAndNothingRuns) {
    const Outcome outcome = RunHeadless("-", "10 3\n# fine\n30 Jump\n");
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("line 3: unknown key 'Jump'"), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.out.empty());
    // A file's bad line is named by the file's path, escaped.
    const std::string path = TempPath("bad\x1b[2J.txt");
    std::ofstream(path) << "10 Jump\n";
    const Outcome fromFile = RunHeadless(ShellWord(path));
    EXPECT_EQ(fromFile.exitCode, 2);
    EXPECT_TRUE(fromFile.err.starts_with("nuv-headless: " + EscapeToken(path) + ": line 1: ")) << fromFile.err;
    std::remove(path.c_str());
}

// A script whose first line never ends is refused once the line passes the
// reader's limit: one line of error, and no more of the input read than that
// limit and a block (the rest of a 10 MiB stream is left in its pipe).
TEST(HeadlessCommandLine, AnEndlessLineIsRefusedAtOnce) {
    const Outcome endless = RunHeadless("/dev/zero");
    EXPECT_EQ(endless.exitCode, 2);
    EXPECT_NE(endless.err.find("/dev/zero: line 1: longer than 65536 bytes\n"), std::string::npos) << endless.err;
    EXPECT_EQ(endless.err.find('\n'), endless.err.size() - 1);
    EXPECT_TRUE(endless.out.empty());

    constexpr long kStream = 10L << 20;
    const std::string left = TempPath("left"), err = TempPath("err");
    const std::string command = "head -c " + std::to_string(kStream) + " /dev/zero | { " + NUV_BINARY_DIR +
                                "/nuv-headless - 2>" + err + "; wc -c >" + left + "; }";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_NE(ReadFile(err).find("-: line 1: longer than 65536 bytes"), std::string::npos) << ReadFile(err);
    const long unread = std::stol(ReadFile(left));
    EXPECT_GT(unread, kStream - (1L << 20)) << "the reader took " << kStream - unread << " bytes";
}

TEST(HeadlessCommandLine, AScriptFileAndStandardInputPlayTheSameGame) {
    const std::string script = "10 2\n20 Right\n700 Esc\n";
    const std::string path = TempPath("script");
    std::ofstream(path) << script;
    const Outcome fromFile = RunHeadless("--trace --seed 42 " + path);
    const Outcome fromStdin = RunHeadless("--seed 42 --trace", script);
    EXPECT_EQ(fromFile.exitCode, 0);
    EXPECT_EQ(fromFile.out, fromStdin.out);
    EXPECT_NE(fromFile.out.find("{\"tick\":1,\"clock\":140,"), std::string::npos);
    EXPECT_NE(fromFile.out.find("{\"end\":\"quit\",\"exitCode\":0,"), std::string::npos);
    EXPECT_TRUE(fromFile.err.empty());
}

TEST(HeadlessCommandLine, ATimedOutRunStillEndsWithCode0AndItsReport) {
    const Outcome outcome = RunHeadless("--max-ms 500", "10 1\n20 x\n");
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out.rfind("{\"end\":\"timeout\",\"exitCode\":0,\"clock\":620,\"ticks\":3,", 0), 0u)
        << outcome.out.substr(0, 80);
}

// A recording's "# seed" seeds the run unless --seed is given; its "# speed"
// starts the first game at once, as nuv --speed does.
TEST(HeadlessCommandLine, ARecordingsSeedAndSpeedStartTheRun) {
    const std::string keys = "10 Right\n3000 Esc\n";
    const std::string recording = "# nuv recording 1\n# seed 42\n# speed 4\n" + keys;
    const Outcome fromHead = RunHeadless("--trace", recording);
    const Outcome sameSeed = RunHeadless("--trace --seed 42", recording);
    const Outcome otherSeed = RunHeadless("--trace --seed 43", recording);
    EXPECT_EQ(fromHead.exitCode, 0) << fromHead.err;
    EXPECT_EQ(fromHead.out, sameSeed.out);
    EXPECT_NE(fromHead.out, otherSeed.out);
    // Right starts the game at speed 4, a 60 ms tick, with no prompt before the
    // field; without the head the prompt ignores Right and ESC ends it.
    EXPECT_NE(fromHead.out.find("{\"tick\":1,\"clock\":70,"), std::string::npos) << fromHead.out.substr(0, 200);
    EXPECT_NE(fromHead.out.find("\"speed\":1,"), std::string::npos);
    const Outcome plain = RunHeadless("--trace --seed 42", keys);
    EXPECT_EQ(plain.out.find("{\"tick\":"), std::string::npos) << "the prompt comes first";
}

}  // namespace

#endif  // _WIN32
