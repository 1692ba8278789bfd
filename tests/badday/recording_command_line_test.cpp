// --record, --overwrite and --replay as the built nuv takes them: every bad
// input is one line and code 2 before the terminal is touched; a recording
// that cannot be written stops, the game does not, and the end says so.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "badday/game_stages.h"
#include "base/message_text.h"
#include "support/file_text.h"
#include "support/json_value.h"
#include "support/printable_text.h"

namespace nuv::badday {
namespace {

using nuv::EscapeToken;
using nuv::QuotedToken;
using nuv::testing::ReadFileText;

// The exit code expected of every refused command line. A process killed by a signal leaves the
// code at -1, so it cannot match this value.
constexpr int kExitBadCommandLine = 2;

// The process id keeps test processes that run at the same time apart. Within one process each
// call gives the same path, so the fixture and the helpers agree on the folder without a shared
// variable.
std::string Folder() { return ::testing::TempDir() + "nuv_rec_cli_" + std::to_string(::getpid()); }

// The stream is a temporary that is destroyed at the end of its statement, so the text is flushed
// and the file closed before the path is returned and nuv can open it. Binary mode keeps the
// newlines as given. The folder must exist already, which SetUp sees to.
std::string Write(const std::string& name, const std::string& text) {
    const std::string path = Folder() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

class RecordingCommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        // Leftovers of an earlier run with the same process id go first: create_directories
        // returns false for a folder that is already there, which would fail the assertion below.
        std::filesystem::remove_all(Folder());
        ASSERT_TRUE(std::filesystem::create_directories(Folder())) << "cannot make " << Folder();
    }
    void TearDown() override {
        // With an error code the clean-up does not throw for a file system error, so a folder that
        // cannot be removed does not fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
    }
};

// The arguments for one refused run and a piece of the message it must give. The piece is searched
// for, so it may stand anywhere in the first line.
struct BadInputCase {
    std::vector<std::string> arguments;
    std::string says;  // in the first line on standard error
};

// A file's error names the file as every message names an echoed path, and the system's reason.
std::string CannotWrite(const std::string& path, const char* reason) {
    return "cannot write the recording " + QuotedToken(path) + ": " + reason;
}

std::string CannotRead(const std::string& path, const char* reason) {
    return "cannot read the recording " + QuotedToken(path) + ": " + reason;
}

TEST_F(RecordingCommandLine, EveryBadInputIsOneLineAndCode2WithTheTerminalUntouched) {
    const std::string head = "# nuv recording 1\n# seed 5\n";
    const std::string existing = Write("existing.rec", "kept\n");
    const std::string good = Write("good.rec", head + "10 5\n");
    const BadInputCase kCases[] = {
        {{"--record", existing}, "exists already (--overwrite replaces it)"},
        {{"--record", Folder() + "/no/such/folder.rec"},
         CannotWrite(Folder() + "/no/such/folder.rec", "No such file or directory")},
        {{"--record", Folder() + "/no/such/folder.rec", "--overwrite"},
         CannotWrite(Folder() + "/no/such/folder.rec", "No such file or directory")},
        {{"--record", Folder() + "/" + std::string(300, 'n')},
         CannotWrite(Folder() + "/" + std::string(300, 'n'), "File name too long")},
        {{"--record", Folder(), "--overwrite"}, CannotWrite(Folder(), "Is a directory")},
        {{"--record", Folder() + "/\x1b]0;t\a/x.rec"},
         CannotWrite(Folder() + "/\x1b]0;t\a/x.rec", "No such file or directory")},
        {{"--overwrite", "--replay", good}, "--replay and --overwrite do not go together"},
        {{"--replay", good, "--record", Folder() + "/new.rec"}, "--replay and --record do not go together"},
        {{"--seed", "3", "--replay", good}, "--replay and --seed do not go together"},
        {{"--replay", Folder() + "/missing.rec"}, CannotRead(Folder() + "/missing.rec", "No such file or directory")},
        {{"--replay", Folder()}, CannotRead(Folder(), "Is a directory")},
        {{"--replay", Folder() + "/\x1b[2J" + std::string(1000, 'r')},
         CannotRead(Folder() + "/\x1b[2J" + std::string(1000, 'r'), "File name too long")},
        {{"--replay", Write("bad-line.rec", head + "10 5\n\n20 Bogus\n")}, "line 5: unknown key 'Bogus'"},
        {{"--replay", Write("\x1b]0;t\a.rec", head + "20 Bogus\n")},
         EscapeToken(Folder() + "/\x1b]0;t\a.rec") + ": line 3: unknown key"},
        {{"--replay", Write("bad-time.rec", head + "-4 Up\n")}, "line 3: bad time"},
        {{"--replay", Write("big-seed.rec", "# nuv recording 1\n# seed 4294967296\n")}, "line 2: bad seed"},
        {{"--replay", Write("no-seed.rec", "# nuv recording 1\n# seed x\n")}, "line 2: bad seed"},
        {{"--replay", Write("speed.rec", head + "# speed 9\n")}, "line 3: bad speed"},
        {{"--replay", Write("format.rec", "# nuv recording 2\n")}, "line 1: a recording of format '2'"},
    };
    for (const BadInputCase& c : kCases) {
        SCOPED_TRACE(c.says.substr(0, 100));
        SessionOptions options;
        options.arguments = c.arguments;
        PtySession session(options);
        ASSERT_TRUE(session.Start()) << session.Failure();
        const ExitResult result = session.WaitForExit();
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.code, kExitBadCommandLine);
        const std::string errors = session.Errors();
        const std::string first = errors.substr(0, errors.find('\n'));
        EXPECT_TRUE(first.starts_with("nuv: ")) << errors;
        EXPECT_NE(first.find(c.says), std::string::npos) << errors;
        EXPECT_TRUE(nuv::testing::IsPrintableAscii(first)) << first;
        EXPECT_EQ(Printable(session.Output()), "");
        const std::optional<termios> modes = session.Modes();
        ASSERT_TRUE(modes);
        EXPECT_TRUE(SameModes(*modes, session.InitialModes()));
    }
    EXPECT_EQ(ReadFileText(existing), "kept\n");
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/new.rec")) << "no file made for a refused line";
}

TEST_F(RecordingCommandLine, OverwriteReplacesAnExistingRecording) {
    // The old text does not begin like a recording, so the check of the first lines can pass only
    // if it was replaced.
    const std::string path = Write("again.rec", "an older recording\n");
    SessionOptions options;
    options.arguments = {"--record", path, "--overwrite", "--speed", "3"};
    PtySession session(options);
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(session.WaitFor("Speed 3")) << Printable(session.Output());
    // The field's wait for a key first drops keys typed while the field is
    // still being drawn: ESC is typed again until the game ends.
    const std::size_t drawn = session.OutputSize();
    // Each round types ESC and waits up to 500ms, which makes about 40 tries within the 20s guard.
    // If none works the loop just ends, and WaitForExit applies its own guard.
    for (const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
         std::chrono::steady_clock::now() < deadline;) {
        session.Type("\x1b");
        if (session.WaitFor(kLeaveAlternateScreen, drawn, 500ms)) break;
    }
    const ExitResult result = session.WaitForExit();
    EXPECT_EQ(result.ShellStatus(), 0) << session.Errors();
    const std::string text = ReadFileText(path);
    EXPECT_TRUE(text.starts_with("# nuv recording 1\n# seed ")) << text;
    EXPECT_NE(text.find("\n# speed 3\n"), std::string::npos) << text;
    // The space before and the newline after make this match a whole key at the end of a line.
    EXPECT_NE(text.find(" Esc\n"), std::string::npos) << text;
    EXPECT_EQ(session.Errors(), "");
}

// However the program is ended from outside, the recording holds every key
// the game saw and replays to the screen the terminal shows.
TEST_F(RecordingCommandLine, ARecordingEndedFromOutsideReplaysToTheLastScreen) {
    struct EndCase {
        const char* name;
        int signal;  // 0: the terminal hangs up
        int status;  // 0: any failure (a sanitizer reports a crash its own way)
    };
    // 143 is 128 + 15 for SIGTERM and 129 is 128 + 1 for SIGHUP, the signal of a hang-up.
    constexpr EndCase kCases[] = {{"SIGTERM", SIGTERM, 143}, {"hang-up", 0, 129}, {"crash", SIGSEGV, 0}};
    for (const EndCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A file of its own for each case, because without --overwrite an existing recording is
        // refused.
        const std::string path = Folder() + "/" + c.name + ".rec";
        SessionOptions options;
        options.arguments = {"--record", path};
        PtySession session(options);
        ASSERT_TRUE(session.Start()) << session.Failure();
        ASSERT_TRUE(Reach(session, Stage::ReplayPrompt));
        // Taken before the key is typed, so that the wait below sees only output that follows it.
        const std::size_t mark = session.OutputSize();
        session.Type("y");
        // The prompt is the last thing drawn before the game polls for a key.
        ASSERT_TRUE(session.WaitFor(kDifficultyPrompt, mark));
        // The screen is taken before nuv is ended, so nothing it writes while ending can change
        // the picture to compare.
        const TerminalModel screen = ScreenAt(session.Output(), session.OutputSize());
        if (c.signal != 0) {
            session.Signal(c.signal);
        } else {
            session.HangUp();
        }
        const int status = session.WaitForExit().ShellStatus();
        if (c.status != 0) {
            EXPECT_EQ(status, c.status);
        } else {
            EXPECT_NE(status, 0);
        }
        // Replayed only after nuv has ended, when the recording can no longer grow.
        const nuv::testing::JsonValue report = nuv::testing::JsonValue::Parse(HeadlessReport(path));
        EXPECT_EQ(report["end"].AsString(), "waiting");
        // Terminal rows count from 1 and the report's array from 0, so row 25 is compared with
        // element 24.
        for (int row = 1; row <= 25; ++row) {
            EXPECT_EQ(screen.Row(row), report["screen"][static_cast<std::size_t>(row - 1)].AsString()) << "row " << row;
        }
    }
}

// A full disk: every write to /dev/full fails.
TEST_F(RecordingCommandLine, AFailingWriteStopsTheRecordingNotTheGameAndTheEndSaysSo) {
    SessionOptions options;
    // The device exists already, so the recording is refused without --overwrite.
    options.arguments = {"--record", "/dev/full", "--overwrite"};
    PtySession session(options);
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(Reach(session, Stage::ReplayPrompt));
    session.Type("n");
    const ExitResult result = session.WaitForExit();
    // The failed recording does not change the exit code; it shows only on standard error.
    EXPECT_EQ(result.ShellStatus(), 0);
    EXPECT_TRUE(TerminalRestored(session));
    const std::string errors = session.Errors();
    EXPECT_TRUE(errors.starts_with("nuv: the recording '/dev/full' is incomplete (No space left on device): "))
        << errors;
    EXPECT_NE(errors.find("it holds no event"), std::string::npos) << errors;
}

// A size limit that the recording passes after a few lines: the file keeps its
// whole lines, and the end names the last one.
TEST_F(RecordingCommandLine, ARecordingCutShortByTheSizeLimitSaysWhereItEnds) {
    const std::string path = Folder() + "/limited.rec";
    SessionOptions options;
    options.arguments = {"--record", path};
    PtySession session(options);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limit = before;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be put back
    // without privileges.
    limit.rlim_cur = 160;  // the head and two events
    setrlimit(RLIMIT_FSIZE, &limit);
    // Child processes inherit the limit, so it has to be low while nuv is started. The result is
    // asserted only after the limit is restored, since a failing assertion returns at once and
    // would leave it on the test process.
    const bool started = session.Start();
    setrlimit(RLIMIT_FSIZE, &before);
    ASSERT_TRUE(started) << session.Failure();
    ASSERT_TRUE(Reach(session, Stage::ReplayPrompt));
    for (const char* key : {"\r", "\x1b"}) {
        session.Type(key);
        std::this_thread::sleep_for(300ms);
    }
    const ExitResult result = session.WaitForExit();
    EXPECT_EQ(result.ShellStatus(), 0);
    const std::string errors = session.Errors();
    EXPECT_TRUE(errors.starts_with("nuv: the recording " + QuotedToken(path) + " is incomplete (")) << errors;
    const std::string text = ReadFileText(path);
    EXPECT_LE(text.size(), 160u);
    // Whole lines, and the half line that the limit cut.
    const std::string whole = text.substr(0, text.rfind('\n') + 1);
    // The search starts before the final newline and finds the one that ends the previous line.
    // For "a\n12 Up\n", 8 bytes long, it starts at 6 and finds 1, so the last line begins at 2 and
    // is "12 Up". With a single line npos + 1 wraps to 0, its start.
    const std::size_t lastLine = whole.rfind('\n', whole.size() - 2) + 1;
    const std::string last = whole.substr(lastLine, whole.size() - 1 - lastLine);
    const std::string time = last.substr(0, last.find(' '));
    const int lines = static_cast<int>(std::count(whole.begin(), whole.end(), '\n'));
    EXPECT_NE(errors.find("up to its event at " + time + " on line " + std::to_string(lines) + "\n"), std::string::npos)
        << errors << text;
}

}  // namespace
}  // namespace nuv::badday
