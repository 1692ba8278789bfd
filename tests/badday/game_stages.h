// Bringing nuv in a PtySession to the moment a bad day strikes, and judging
// the terminal it leaves behind.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "badday/terminal_model.h"
#include "support/pty_session.h"

namespace nuv::badday {

using nuv::testing::ExitResult;
using nuv::testing::kHangGuard;
using nuv::testing::Printable;
using nuv::testing::PtySession;
using nuv::testing::SameModes;
using nuv::testing::SessionOptions;
using nuv::testing::TerminalReplies;
using namespace std::chrono_literals;

inline constexpr std::string_view kDifficultyPrompt = "Difficulty level (1..5, 1=Slow, 5=Fast)?";
inline constexpr std::string_view kReplayPrompt = "Play again? (Y/N)";
inline constexpr std::string_view kPauseNotice = "Paused - press p to go on";
// After a stop or a window that was too small.
inline constexpr std::string_view kResumeNotice = "Paused - press any key to go on";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
inline constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";

enum class Stage {
    DifficultyPrompt,
    LevelStart,  // the fresh field, waiting for the first key
    MidGame,
    ReplayPrompt,
};
std::string StageName(Stage stage);
inline void PrintTo(Stage stage, std::ostream* out) { *out << StageName(stage); }

// A key as the terminal types it: one byte, or under the keyboard protocol its
// press and its release.
std::string KeyBytes(char key, bool keyboardProtocol);
// Ctrl with a letter under the keyboard protocol, as a press.
std::string CtrlKeyPress(char letter);

::testing::AssertionResult Reach(PtySession& session, Stage stage, bool keyboardProtocol = false);

// The terminal as nuv left it: the modes the shell had, and every mode that
// nuv switched on switched off again at the end of its output.
::testing::AssertionResult TerminalRestored(const PtySession& session);

// Zombies move one cell a tick, the trail zombie two: in a held game each
// stands within a step of where it stood; a game that ran on unseen for a
// second has moved them dozens of cells.
bool EachWithinAStep(const std::vector<std::pair<int, int>>& now, const std::vector<std::pair<int, int>>& then);

// Waits until nuv has written nothing for a while: the game stands still.
void WaitUntilQuiet(PtySession& session);

// nuv-headless's one-line report on a script file, as it prints it.
std::string HeadlessReport(const std::string& script);

// The screen as it stood at byte `end` of the output.
TerminalModel ScreenAt(const std::string& output, std::size_t end);
// Waits for a repaint of every cell after byte `from`; the screen at the
// moment its last cell was painted.
std::optional<TerminalModel> WaitForFullRedraw(PtySession& session, std::size_t from);

}  // namespace nuv::badday
