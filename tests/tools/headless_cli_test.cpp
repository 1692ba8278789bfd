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

namespace {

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
    const char* arguments;
    const char* says;
};

TEST(HeadlessCommandLine, BadArgumentsEndWithCode2AndOneMessage) {
    const BadCommandCase kCases[] = {
        {"--seed", "--seed needs a number"},
        {"--seed x", "bad value \"x\" for --seed"},
        {"--seed -1", "bad value \"-1\" for --seed"},
        {"--seed 4294967296", "bad value"},
        {"--max-ms 1e3", "bad value"},
        {"--fast", "unknown option \"--fast\""},
        {"a.txt b.txt", "only one script"},
        {"/nonexistent/script.txt", "cannot read script"},
    };
    for (const BadCommandCase& c : kCases) {
        SCOPED_TRACE(c.arguments);
        const Outcome outcome = RunHeadless(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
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
        {"--help", "Usage: nuv-headless [--seed N] [--trace] [--max-ms M] [SCRIPT]\n"},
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

TEST(HeadlessCommandLine, ABadScriptLineIsNamedAndNothingRuns) {
    const Outcome outcome = RunHeadless("-", "10 3\n# fine\n30 Jump\n");
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("line 3: unknown key \"Jump\""), std::string::npos) << outcome.err;
    EXPECT_TRUE(outcome.out.empty());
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
