// A game recorded in a terminal that speaks the keyboard protocol, so that
// every key is a press and, when the key is let go, a release: keys held at the
// prompt, held across ticks, pressed while another is still down. A held key
// holds the game; at that moment the recording replays in nuv-headless to the
// very screen the terminal shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

std::string Press(char key) { return "\x1b[" + std::to_string(static_cast<unsigned char>(key)) + "u"; }
std::string Release(char key) { return "\x1b[" + std::to_string(static_cast<unsigned char>(key)) + ";1:3u"; }
// Cursor keys by their final byte: A up, B down, C right, D left.
std::string PressArrow(char final) { return std::string("\x1b[1;1:1") + final; }
std::string ReleaseArrow(char final) { return std::string("\x1b[1;1:3") + final; }

TEST(RecordingWithKeyReleases, AHeldKeyHoldsTheGameOnTheScreenTheRecordingReplaysTo) {
    const std::string recording = ::testing::TempDir() + "nuv_kp_" + std::to_string(::getpid()) + ".rec";
    std::remove(recording.c_str());
    SessionOptions options;
    options.replies = TerminalReplies::KeyboardProtocol;
    options.arguments = {"--record", recording};
    PtySession session(options);
    ASSERT_TRUE(session.Start()) << session.Failure();
    ASSERT_TRUE(session.WaitFor(kDifficultyPrompt)) << Printable(session.Output());

    // "5" held at the prompt: the prompt takes it at its release.
    std::size_t mark = session.OutputSize();
    session.Type(Press('5'));
    std::this_thread::sleep_for(150ms);
    session.Type(Release('5'));
    ASSERT_TRUE(session.WaitFor("Speed 5", mark));
    ASSERT_TRUE(session.WaitFor("#", mark));

    // Right held for a few ticks' worth, then Down and SPACE pressed together,
    // Down let go after SPACE.
    session.Type(PressArrow('C'));
    std::this_thread::sleep_for(120ms);
    session.Type(ReleaseArrow('C'));
    std::this_thread::sleep_for(200ms);
    session.Type(PressArrow('B'));
    session.Type(Press(' '));
    std::this_thread::sleep_for(40ms);
    session.Type(Release(' '));
    std::this_thread::sleep_for(30ms);
    session.Type(ReleaseArrow('B'));
    std::this_thread::sleep_for(350ms);
    session.Type(PressArrow('D') + ReleaseArrow('D'));
    std::this_thread::sleep_for(500ms);

    // Up pressed and held: the game waits for its release.
    session.Type(PressArrow('A'));
    WaitUntilQuiet(session);

    const std::string report = HeadlessReport(recording);
    const JsonValue replayed = JsonValue::Parse(report);
    EXPECT_EQ(replayed["end"].AsString(), "waiting");
    const TerminalModel screen = ScreenAt(session.Output(), session.OutputSize());
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(screen.Row(row), replayed["screen"][static_cast<std::size_t>(row - 1)].AsString())
            << "row " << row << "\n"
            << ReadFileText(recording);
    }
    const std::string text = ReadFileText(recording);
    EXPECT_NE(text.find("# terminal release events"), std::string::npos);
    EXPECT_NE(text.find(" Up down\n"), std::string::npos) << text;

    session.Type(ReleaseArrow('A'));
    session.Type(Press('\x1b') + Release('\x1b'));
    const ExitResult exit = session.WaitForExit();
    EXPECT_EQ(exit.ShellStatus(), 0) << session.Errors();
    if (std::getenv("NUV_SHOW_RECORDING")) std::fputs(ReadFileText(recording).c_str(), stderr);
    std::remove(recording.c_str());
}

}  // namespace
}  // namespace nuv::badday
