// Games played in a real terminal emulator (tmux) with --record, at uneven real
// moments: keys at the prompts, while the field waits, during the tick delay.
// The recording then replays in nuv-headless to the screen, glyph and colour
// of every cell, that tmux shows at the end; and `nuv --replay` shows the same
// recording in tmux and ends on that screen too.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/vt/vt_renderer.h"
#include "e2e/tmux_game.h"
#include "support/json_value.h"

namespace nuv::e2e {
namespace {

using nuv::testing::JsonValue;

constexpr std::chrono::seconds kGameGuard = 60s;

struct Colours {
    int foreground = 39;
    int background = 49;
    friend bool operator==(const Colours&, const Colours&) = default;
};

// The colours the terminal backend sends for a console attribute.
Colours ColoursOf(int attribute) {
    PaneCell colours;
    const std::string sgr = SgrForAttribute(static_cast<std::uint16_t>(attribute));
    ApplySgr(sgr.substr(2, sgr.size() - 3), colours);
    return {colours.foreground, colours.background};
}

// nuv-headless's report on the recording.
JsonValue Headless(const std::string& recording) {
    const std::string report = CommandOutput("'" + std::string(NUV_BINARY_DIR) + "/nuv-headless' '" + recording + "'");
    return JsonValue::Parse(report);
}

// Every cell of the pane against the report: its glyph and its colours. Cells
// past the end of a row that tmux trims are blanks.
::testing::AssertionResult SameScreen(const std::string& paneText, const JsonValue& report) {
    const auto pane = ParsePane(paneText);
    for (int row = 0; row < 25; ++row) {
        const std::vector<std::string> glyphs = Utf8Cells(report["screen"][static_cast<std::size_t>(row)].AsString());
        const std::string& attrs = report["attrs"][static_cast<std::size_t>(row)].AsString();
        for (int column = 0; column < 80; ++column) {
            const std::size_t c = static_cast<std::size_t>(column);
            const int attribute = std::stoi(attrs.substr(2 * c, 2), nullptr, 16);
            const bool shown = row < static_cast<int>(pane.size()) && c < pane[static_cast<std::size_t>(row)].size();
            const PaneCell cell = shown ? pane[static_cast<std::size_t>(row)][c] : PaneCell{" "};
            const Colours colours{cell.foreground, cell.background};
            const bool sameColours = colours == ColoursOf(attribute) || (cell.glyph == " " && glyphs[c] == " ");
            if (cell.glyph != glyphs[c] || !sameColours) {
                return ::testing::AssertionFailure()
                       << "row " << row + 1 << ", column " << column + 1 << ": tmux shows \"" << cell.glyph << "\" in "
                       << cell.foreground << ";" << cell.background << ", the replay \"" << glyphs[c]
                       << "\" in attribute " << attribute << "\n"
                       << paneText;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

class TmuxRecording : public TmuxGame {
protected:
    std::optional<std::string> WaitForPane(const std::string& text, std::chrono::seconds guard = kGameGuard) {
        return TmuxGame::WaitForPane(text, guard);
    }

    // The player's "#" on the field, as (row, column).
    std::optional<std::pair<int, int>> Player() {
        const auto rows = Rows();
        for (int row = 1; row <= 24 && row <= static_cast<int>(rows.size()); ++row) {
            const auto cells = Utf8Cells(rows[static_cast<std::size_t>(row - 1)]);
            for (std::size_t column = 0; column < cells.size(); ++column)
                if (cells[column] == "#") return std::pair{row, static_cast<int>(column) + 1};
        }
        return std::nullopt;
    }

    bool WaitForPlayer(bool (*where)(int row, int column)) {
        for (auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;) {
            if (const auto at = Player(); at && where(at->first, at->second)) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // Down the field from the top border and left to the left border: a
    // capture, unless an enemy comes first (the comparison holds either way).
    void CutACorner() {
        SendKeys("Right");
        WaitForPlayer([](int row, int column) { return row == 1 && column >= 5; });
        SendKeys("Down Space");
        WaitForPlayer([](int row, int) { return row >= 5; });
        SendKeys("Left");
    }

    // Keys at uneven real moments while the game runs, until it is over.
    void PlayOn(std::mt19937& random) {
        const char* keys[] = {"Up", "Left", "Down", "Right", "Space", "8", "4"};
        for (int i = 0; i < 40 && CapturePane(false).find("Play again?") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 250)(random)));
            SendKeys(keys[std::uniform_int_distribution<int>(0, 6)(random)]);
        }
    }
};

TEST_F(TmuxRecording, GamesRecordedInTheTerminalReplayToItsLastScreen) {
    const std::string recording = Dir() + "/games.rec";
    Start("--record '" + recording + "'");
    std::mt19937 random(16);
    ASSERT_TRUE(WaitForPane("Difficulty level"));
    SendKeys("x 5");  // a key the prompt ignores, then the answer
    ASSERT_TRUE(WaitForPane("Speed 5"));
    CutACorner();
    PlayOn(random);
    ASSERT_TRUE(WaitForPane("Play again?")) << CapturePane(false);

    // ENTER plays again at once, at the same speed; "y" shows the prompt again.
    SendKeys("Enter");
    ASSERT_TRUE(WaitForPane("Speed 5"));
    SendKeys("Up");
    PlayOn(random);
    ASSERT_TRUE(WaitForPane("Play again?"));
    SendKeys("y");
    ASSERT_TRUE(WaitForPane("Difficulty level"));
    SendKeys("5");
    ASSERT_TRUE(WaitForPane("Speed 5"));
    CutACorner();
    PlayOn(random);
    const auto end = WaitForPane("Play again?");
    ASSERT_TRUE(end);

    // The game now polls its prompt: every key it saw is in the file, which is
    // kept as it stands for the replays.
    const std::string last = CapturePane(true);
    const std::string atPrompt = Dir() + "/at-prompt.rec";
    ASSERT_EQ(std::system(("cp '" + recording + "' '" + atPrompt + "'").c_str()), 0);
    const JsonValue report = Headless(atPrompt);
    EXPECT_EQ(report["end"].AsString(), "waiting");
    EXPECT_TRUE(SameScreen(last, report));
    EXPECT_NE(report["screen"][19].AsString().find("Final score: "), std::string::npos);

    SendKeys("n");
    ExpectEndedWithTheTerminalRestored();

    // The same recording shown by the game itself, sped up by "+", ends on that
    // screen and stays until a key is pressed. In a window a row taller than
    // the field, the replay's state stands on that row, under the field; a
    // quick run of "+" is a step for every press.
    Start("--replay '" + atPrompt + "'");
    ASSERT_TRUE(WaitForPane("Difficulty level"));
    Tmux("resize-window -t game -x 80 -y 26");
    ASSERT_TRUE(WaitForText(26, "replay x1")) << CapturePane(false);
    SendKeys("+++");
    ASSERT_TRUE(WaitForText(26, "replay x8")) << CapturePane(false);
    SendKeys("+++");
    ASSERT_TRUE(WaitForText(26, "replay x64")) << CapturePane(false);
    std::optional<std::string> shown;
    for (auto deadline = std::chrono::steady_clock::now() + kGameGuard; std::chrono::steady_clock::now() < deadline;) {
        const std::string pane = CapturePane(true);
        if (SameScreen(pane, report)) {
            shown = pane;
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(shown) << CapturePane(false);
    EXPECT_TRUE(WaitForText(26, "replay over - press a key to end")) << CapturePane(false);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(SameScreen(CapturePane(true), report)) << "the last screen stays, the field uncovered";
    EXPECT_TRUE(Recorded("code").empty());
    SendKeys("z");
    ExpectEndedWithTheTerminalRestored();
}

}  // namespace
}  // namespace nuv::e2e
