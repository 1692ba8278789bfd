// Small programs through the terminal backend in a real pseudo-terminal: the
// modes, the screen and the window title come back on every way out, and the
// keyboard protocol is pushed and popped where the terminal speaks it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "console/core/console.h"
#include "console/core/native_console.h"
#include "support/pty_session.h"

namespace nuv::posix {
namespace {

constexpr std::string_view kQueries = "\x1b[?u\x1b[c";
constexpr std::string_view kDeviceAttributes = "\x1b[?62;22c";
constexpr std::string_view kKeyboardProtocolAndAttributes = "\x1b[?0u\x1b[?62;22c";
constexpr std::string_view kPushKeyboard = "\x1b[>15u";
constexpr std::string_view kPopKeyboard = "\x1b[<u";
constexpr std::string_view kEnterScreen = "\x1b[?1049h";
constexpr std::string_view kLeaveScreen = "\x1b[?1049l";
constexpr std::string_view kPushTitle = "\x1b[22;0t";
constexpr std::string_view kPopTitle = "\x1b[23;0t";
constexpr std::string_view kGameTitle = "\x1b]2;GAME\x07";

using nuv::testing::ExitResult;
using nuv::testing::PtySession;
using nuv::testing::SameModes;
using nuv::testing::SessionOptions;

const std::vector<std::string> kXterm = {"TERM=xterm-256color"};

// Sets a title, draws, shows a block cursor, then reads keys until ESC.
void DrawAndWaitForEscape() {
    InitConsole();
    SetWindowTitle("GAME");
    ClearScreen();
    SetCursorShape(100, true);
    WriteAt(3, 5, "READY", 2);
    while (PollKey() != 27) {
    }
}

bool InRawMode(const std::optional<termios>& modes) { return modes && (modes->c_lflag & (ECHO | ICANON)) == 0; }

// The program through the terminal backend, on a terminal whose start-up
// queries the test answers itself.
SessionOptions OnTerminal(void (*program)(), const std::vector<std::string>& environment) {
    SessionOptions options;
    options.replies = nuv::testing::TerminalReplies::Nothing;
    options.function = [program] { return RunOnNativeConsole(program); };
    options.environment = environment;
    options.stderrToTerminal = true;
    return options;
}

bool ModesAsAtStart(const PtySession& child) {
    const std::optional<termios> modes = child.Modes();
    return modes && SameModes(*modes, child.InitialModes());
}

// What the terminal must have been sent after `from` for it to be as before:
// the keyboard protocol popped, then the title, then colours, the cursor's
// own shape, a visible cursor, the main screen last.
void ExpectScreenRestoredAfter(const std::string& output, std::size_t from, bool keyboardProtocol) {
    const std::size_t leave = output.rfind(kLeaveScreen);
    ASSERT_NE(leave, std::string::npos);
    EXPECT_GT(leave, from);
    EXPECT_EQ(output.find(kEnterScreen, leave), std::string::npos);
    const std::string tail = output.substr(from, leave - from);
    const std::size_t popTitle = tail.find(kPopTitle);
    ASSERT_NE(popTitle, std::string::npos) << nuv::testing::Printable(tail);
    EXPECT_EQ(tail.find(kPopTitle, popTitle + 1), std::string::npos) << "popped once";
    EXPECT_EQ(tail.find(kPushTitle, popTitle), std::string::npos);
    EXPECT_NE(tail.find("\x1b[0m", popTitle), std::string::npos);
    EXPECT_NE(tail.find("\x1b[0 q", popTitle), std::string::npos);
    EXPECT_NE(tail.find("\x1b[?25h", popTitle), std::string::npos);
    const std::size_t popKeyboard = tail.find(kPopKeyboard);
    EXPECT_EQ(popKeyboard != std::string::npos, keyboardProtocol);
    if (keyboardProtocol) {
        EXPECT_LT(popKeyboard, popTitle);
    }
}

// The title pushed once, on the alternate screen, before the program's own is set.
void ExpectTitlePushedBeforeItIsSet(const std::string& output, std::size_t from) {
    const std::size_t push = output.find(kPushTitle, from);
    ASSERT_NE(push, std::string::npos) << nuv::testing::Printable(output.substr(from));
    EXPECT_GT(push, output.find(kEnterScreen, from));
    EXPECT_EQ(output.find(kPushTitle, push + 1), std::string::npos);
    EXPECT_LT(push, output.find(kGameTitle, from));
}

// Starts the program, answers the start-up queries with `reply` and waits for the drawn screen.
std::size_t StartAndWaitForScreen(PtySession& child, std::string_view reply) {
    EXPECT_TRUE(child.Start()) << child.Failure();
    EXPECT_TRUE(child.WaitFor(kQueries));
    child.Type(reply);
    EXPECT_TRUE(child.WaitFor("READY"));
    EXPECT_TRUE(child.WaitFor(kGameTitle));
    EXPECT_TRUE(InRawMode(child.Modes()));
    return child.Output().find("READY");
}

struct WayOut {
    const char* name;
    std::string_view reply;  // to the start-up queries
    std::string_view keys;   // typed once the screen is drawn
    int signal;              // sent instead, when not 0
    int exitCode;            // -1: ends by the signal itself
};

const WayOut kWaysOut[] = {
    {"ESC", kDeviceAttributes, "\x1b", 0, 0},
    {"ESC from a terminal that answers no query", "", "\x1b", 0, 0},
    {"ESC pressed and released under the keyboard protocol", kKeyboardProtocolAndAttributes, "\x1b[27u\x1b[27;1:3u", 0,
     0},
    {"SIGTERM", kDeviceAttributes, "", SIGTERM, 128 + SIGTERM},
    {"SIGTERM under the keyboard protocol", kKeyboardProtocolAndAttributes, "", SIGTERM, 128 + SIGTERM},
    {"SIGHUP", kDeviceAttributes, "", SIGHUP, 128 + SIGHUP},
    {"SIGQUIT", kDeviceAttributes, "", SIGQUIT, 128 + SIGQUIT},
    {"Ctrl-C typed", kDeviceAttributes, "\x03", 0, 130},
    {"Ctrl-C as a keyboard-protocol key", kKeyboardProtocolAndAttributes, "\x1b[99;5u", 0, 130},
    {"a crash signal, raised again after the restore", kDeviceAttributes, "", SIGABRT, -1},
};

TEST(TerminalRestore, ModesAndScreenComeBackOnEveryWayOut) {
    for (const WayOut& way : kWaysOut) {
        SCOPED_TRACE(way.name);
        PtySession child(OnTerminal(DrawAndWaitForEscape, kXterm));
        const std::size_t drawn = StartAndWaitForScreen(child, way.reply);
        const bool keyboardProtocol = way.reply == kKeyboardProtocolAndAttributes;
        const std::size_t pushed = child.Output().find(kPushKeyboard);
        EXPECT_EQ(pushed != std::string::npos, keyboardProtocol);
        if (keyboardProtocol) {
            EXPECT_GT(pushed, child.Output().find(kPushTitle));
        }
        ExpectTitlePushedBeforeItIsSet(child.Output(), 0);

        if (way.signal != 0) {
            child.Signal(way.signal);
        } else {
            child.Type(way.keys);
        }
        const ExitResult result = child.WaitForExit();
        if (way.exitCode < 0) {
            ASSERT_FALSE(result.exited);
            EXPECT_EQ(result.signal, way.signal);
        } else {
            ASSERT_TRUE(result.exited);
            EXPECT_EQ(result.code, way.exitCode);
        }
        EXPECT_TRUE(ModesAsAtStart(child));
        ExpectScreenRestoredAfter(child.Output(), drawn, keyboardProtocol);
    }
}

struct Suspension {
    const char* name;
    std::string_view reply;
    std::string_view suspendKey;
    std::string_view escape;
};

const Suspension kSuspensions[] = {
    {"Ctrl-Z typed", kDeviceAttributes, "\x1a", "\x1b"},
    {"Ctrl-Z as a keyboard-protocol key", kKeyboardProtocolAndAttributes, "\x1b[122;5u", "\x1b[27u\x1b[27;1:3u"},
};

// Stopped, the terminal is the shell's as before; continued, the modes and the
// keyboard protocol come back and the whole screen is drawn again.
TEST(TerminalRestore, SuspendGivesTheTerminalBackAndResumeRedraws) {
    for (const Suspension& suspension : kSuspensions) {
        SCOPED_TRACE(suspension.name);
        PtySession child(OnTerminal(DrawAndWaitForEscape, kXterm));
        const std::size_t drawn = StartAndWaitForScreen(child, suspension.reply);
        const bool keyboardProtocol = suspension.reply == kKeyboardProtocolAndAttributes;

        child.Type(suspension.suspendKey);
        ASSERT_TRUE(child.WaitForStop());
        // The bytes written just before the stop may still be on their way through the terminal.
        EXPECT_TRUE(child.WaitFor(kLeaveScreen, drawn));
        EXPECT_TRUE(ModesAsAtStart(child));
        ExpectScreenRestoredAfter(child.Output(), drawn, keyboardProtocol);

        const std::size_t stopped = child.OutputSize();
        child.Signal(SIGCONT);
        EXPECT_TRUE(child.WaitFor("READY", stopped));
        EXPECT_TRUE(child.WaitFor(kGameTitle, stopped));
        EXPECT_TRUE(InRawMode(child.Modes()));
        const std::string resumed = child.Output().substr(stopped);
        EXPECT_NE(resumed.find(kEnterScreen), std::string::npos);
        ExpectTitlePushedBeforeItIsSet(resumed, 0);
        EXPECT_NE(resumed.find("\x1b[2J"), std::string::npos);
        EXPECT_EQ(resumed.find(kPushKeyboard) != std::string::npos, keyboardProtocol);

        child.Type(suspension.escape);
        const ExitResult result = child.WaitForExit();
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.code, 0);
        EXPECT_TRUE(ModesAsAtStart(child));
        ExpectScreenRestoredAfter(child.Output(), stopped, keyboardProtocol);
    }
}

// Plays a tone between two marks; the second tells how long PlayTone took.
void ToneBetweenMarks() {
    InitConsole();
    ClearScreen();
    WriteAt(1, 1, "BEFORE", 7);
    const std::uint32_t start = GetTickCount();
    PlayTone(880, 150);
    // No blanks in the marks: blanks over a blank screen are not sent.
    WriteAt(2, 1, "TOOK" + std::to_string(GetTickCount() - start) + "MS", 7);
    while (PollKey() != 27) {
    }
}

struct ToneSessionCase {
    const char* name;
    std::vector<std::string> environment;
    std::string_view tone;    // sent between the marks
    std::string_view atExit;  // sent at the end
};

const ToneSessionCase kToneSessions[] = {
    {"terminal bell over ssh", {"TERM=xterm-256color", "SSH_CONNECTION=10.0.0.1 50000 10.0.0.2 22"}, "\x07", ""},
    {"the Linux console's own bell",
     {"TERM=linux", "SSH_CONNECTION=10.0.0.1 50000 10.0.0.2 22"},
     "\x1b[10;880]\x1b[11;150]\x07",
     "\x1b[10]\x1b[11]"},
};

TEST(TerminalTones, EachPathSoundsAndTakesTheToneLength) {
    for (const ToneSessionCase& session : kToneSessions) {
        SCOPED_TRACE(session.name);
        PtySession child(OnTerminal(ToneBetweenMarks, session.environment));
        ASSERT_TRUE(child.Start()) << child.Failure();
        ASSERT_TRUE(child.WaitFor(kQueries));
        child.Type(kDeviceAttributes);
        const std::optional<std::size_t> took = child.WaitFor("TOOK");
        ASSERT_TRUE(took);
        ASSERT_TRUE(child.WaitFor("MS", *took));
        const std::string output = child.Output();
        const std::size_t before = output.find("BEFORE");
        ASSERT_NE(before, std::string::npos);
        EXPECT_NE(output.substr(before, *took - before).find(session.tone), std::string::npos);
        EXPECT_GE(std::stoi(output.substr(*took + 4)), 150);

        child.Type("\x1b");
        const ExitResult result = child.WaitForExit();
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.code, 0);
        if (!session.atExit.empty()) {
            EXPECT_NE(child.Output().find(session.atExit, *took), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace nuv::posix
