// A game recorded with a pause at the prompt, help in the wait for the first
// key, a pause, help and a suspension in play: none of their keys and none of
// their time is in the recording, which replays in nuv-headless to the very
// screen the terminal shows at the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "badday/game_stages.h"
#include "badday/terminal_model.h"
#include "support/file_text.h"
#include "support/json_value.h"
#include "support/pty_session.h"

namespace nuv::badday {
namespace {

using nuv::testing::ReadFileText;

using nuv::testing::JsonValue;

std::string Key(char key) { return KeyBytes(key, true); }
std::string Arrow(char final) { return std::string("\x1b[1;1:1") + final + "\x1b[1;1:3" + final; }

TEST(RecordingWithHolds, ReplaysToTheSameScreenWithNoneOfTheHoldsKeys) {
    const std::string recording = ::testing::TempDir() + "nuv_holds_" + std::to_string(::getpid()) + ".rec";
    std::remove(recording.c_str());
    SessionOptions options;
    options.replies = TerminalReplies::KeyboardProtocol;
    options.arguments = {"--record", recording};
    PtySession session(options);
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(session.WaitFor(kDifficultyPrompt)) << Printable(session.Output());

    const auto hold = [&](const std::string& start, std::string_view shown, const std::string& keys) {
        const std::size_t mark = session.OutputSize();
        session.Type(start);
        ASSERT_TRUE(session.WaitFor(shown, mark)) << Printable(session.Output().substr(mark));
        std::this_thread::sleep_for(300ms);
        session.Type(keys);
        std::this_thread::sleep_for(200ms);
    };

    hold(Key('p'), kPauseNotice, Key('6') + Key('p'));
    std::size_t mark = session.OutputSize();
    session.Type(Key('5'));
    ASSERT_TRUE(session.WaitFor("Speed 5", mark));
    ASSERT_TRUE(session.WaitFor("#", mark));
    hold(Key('?'), "this help", Key('x'));

    session.Type(Arrow('C'));
    std::this_thread::sleep_for(300ms);
    hold(Key('p'), kPauseNotice, Arrow('B') + Key('p'));
    session.Type(Key(' ') + Arrow('B'));
    std::this_thread::sleep_for(300ms);
    hold(Key('?'), "this help", Key('x'));
    session.Type(CtrlKeyPress('z'));
    ASSERT_TRUE(session.WaitForStop()) << Printable(session.Output());
    mark = session.OutputSize();
    session.Signal(SIGCONT);
    ASSERT_TRUE(session.WaitFor(kResumeNotice, mark)) << Printable(session.Output().substr(mark));
    session.Type(Key('x'));
    std::this_thread::sleep_for(300ms);
    session.Type(Arrow('D'));
    std::this_thread::sleep_for(300ms);

    // Up pressed and held: the game waits for its release, and so does the replay.
    session.Type("\x1b[1;1:1A");
    WaitUntilQuiet(session);

    const std::string text = ReadFileText(recording);
    const JsonValue replayed = JsonValue::Parse(HeadlessReport(recording));
    EXPECT_EQ(replayed["end"].AsString(), "waiting") << text;
    const TerminalModel screen = ScreenAt(session.Output(), session.OutputSize());
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(screen.Row(row), replayed["screen"][static_cast<std::size_t>(row - 1)].AsString())
            << "row " << row << "\n"
            << text;
    }
    // Keys of the holds only: "p", "?" and the "x" that ended them.
    for (const char* key : {" p", " ?", " x"}) {
        EXPECT_EQ(text.find(std::string(key) + "\n"), std::string::npos) << key << "\n" << text;
        EXPECT_EQ(text.find(std::string(key) + " "), std::string::npos) << key << "\n" << text;
    }

    session.Type("\x1b[1;1:3A" + Key('\x1b'));
    const ExitResult exit = session.WaitForExit();
    EXPECT_EQ(exit.ShellStatus(), 0) << session.Errors();
    std::remove(recording.c_str());
}

}  // namespace
}  // namespace nuv::badday
