// Seeking in `nuv --replay` in a real terminal emulator (tmux): over the
// shipped recordings (and a key script of a long game, which replays alike), a table of seeks (the start, 10 s on and back, the next
// and the previous moment that matters, the end) made while the replay is
// paused at four times its pace. After each, the pane shows cell for cell the
// screen that nuv-headless gives with its clock limit at the seek's target,
// the state line under the field names the clock that run stopped at, and
// the pause and the pace are as they were.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console/recording/replay_seek.h"
#include "console/recording/replay_title.h"
#include "console/script/key_script.h"
#include "console/memory/memory_console.h"
#include "e2e/tmux_game.h"
#include "replay/replay_map.h"
#include "support/file_text.h"
#include "support/json_value.h"

namespace nuv::e2e {
namespace {

using nuv::testing::JsonValue;

// nuv-headless's report on the recording, stopped once the clock passes `maxMs`.
JsonValue HeadlessAt(const std::string& recording, std::int64_t maxMs) {
    return JsonValue::Parse(CommandOutput("'" + std::string(NUV_BINARY_DIR) + "/nuv-headless' --max-ms " +
                                          std::to_string(maxMs) + " '" + recording + "'"));
}

// The pane's 25 rows of the field against the report's screen, glyph by glyph.
bool SameGlyphs(const std::vector<std::string>& rows, const JsonValue& report) {
    for (std::size_t row = 0; row < 25; ++row) {
        std::vector<std::string> shown = row < rows.size() ? Utf8Cells(rows[row]) : std::vector<std::string>{};
        shown.resize(80, " ");
        std::vector<std::string> wanted = Utf8Cells(report["screen"][row].AsString());
        for (std::string& cell : shown)
            if (cell.empty()) cell = " ";
        if (shown != wanted) return false;
    }
    return true;
}

struct Seek {
    const char* key;  // as tmux names it
    SeekKey seek;
};

constexpr Seek kSeeks[] = {
    {"Home", SeekKey::Start},         {"Right", SeekKey::Forward},     {"Right", SeekKey::Forward},
    {"NPage", SeekKey::NextMoment},   {"NPage", SeekKey::NextMoment},  {"Left", SeekKey::Back},
    {"PPage", SeekKey::PreviousMoment}, {"End", SeekKey::End},         {"Home", SeekKey::Start},
    {"NPage", SeekKey::NextMoment},
};

class TmuxReplaySeek : public TmuxGame, public ::testing::WithParamInterface<const char*> {
protected:
    // Polls the pane until the field is the report's screen, up to a guard
    // that only a replay showing the wrong screen reaches.
    bool WaitForScreen(const JsonValue& report) {
        for (auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;) {
            if (SameGlyphs(Rows(), report)) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
};

TEST_P(TmuxReplaySeek, EverySeekShowsTheHeadlessScreenAtItsTarget) {
    const std::string recording = std::string(NUV_SOURCE_DIR) + "/tests/" + GetParam();
    const KeyScript script = std::get<KeyScript>(ReadScript(nuv::testing::ReadFileText(recording)));
    const ReplayMap map = MapReplay(script);
    ASSERT_FALSE(map.moments.empty());
    EXPECT_EQ(map.total, HeadlessAt(recording, MemoryConsole::kDefaultMaxMs)["clock"].AsInt());

    Start("--replay '" + recording + "'");
    Tmux("resize-window -t game -x 80 -y 26");
    ASSERT_TRUE(WaitForText(26, "replay x1")) << CapturePane(false);
    SendKeys("+ + Space");
    ASSERT_TRUE(WaitForText(26, "replay x4 - paused")) << CapturePane(false);

    std::int64_t clock = 0;
    for (const Seek& seek : kSeeks) {
        const std::int64_t target = SeekTarget(seek.seek, clock, map);
        const JsonValue report = HeadlessAt(recording, target);
        SendKeys(seek.key);
        ASSERT_TRUE(WaitForScreen(report)) << seek.key << " to " << target << "\n" << CapturePane(false);
        clock = report["clock"].AsInt();
        const std::string place = ReplayPlaceText(clock, map);
        const bool atEnd = report["end"].AsString() != "timeout";
        const std::string state = atEnd ? "replay over - press a key to end" : "replay x4 - paused";
        EXPECT_TRUE(WaitForText(26, state + " - " + place)) << seek.key << " to " << target << "\n"
                                                             << CapturePane(false);
        EXPECT_NE(Display("#{pane_title}").find(place), std::string::npos) << Display("#{pane_title}");
    }
    SendKeys("q");
    ExpectEndedWithTheTerminalRestored();
}

std::string FixtureName(const ::testing::TestParamInfo<const char*>& fixture) {
    std::string name = fixture.param;
    name = name.substr(name.rfind('/') + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(ShippedRecordings, TmuxReplaySeek, 
                         ::testing::Values("web/fixtures/level.txt", "web/fixtures/capture.txt",
                                           "flow/fixtures/capture-beside-the-body.keys"), FixtureName);

// In a window with no room outside the field, a seek is told in a notice over
// the field that goes by itself.
TEST_F(TmuxGame, InAnExactWindowASeekIsANoticeThatGoesByItself) {
    const std::string recording = std::string(NUV_SOURCE_DIR) + "/tests/web/fixtures/level.txt";
    const ReplayMap map = MapReplay(std::get<KeyScript>(ReadScript(nuv::testing::ReadFileText(recording))));
    Start("--replay '" + recording + "'");
    ASSERT_TRUE(WaitForText(25, "Speed 2")) << CapturePane(false);
    SendKeys("Space NPage");
    const std::string place = ReplayPlaceText(HeadlessAt(recording, map.moments.front().clock)["clock"].AsInt(), map);
    const std::string told = place.substr(0, place.find(" - "));
    bool shown = false;
    for (auto deadline = std::chrono::steady_clock::now() + 10s; !shown && std::chrono::steady_clock::now() < deadline;) {
        shown = CapturePane(false).find(place) != std::string::npos;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(shown) << place << "\n" << CapturePane(false);
    bool gone = false;
    for (auto deadline = std::chrono::steady_clock::now() + 10s; !gone && std::chrono::steady_clock::now() < deadline;) {
        gone = CapturePane(false).find("moment 1/") == std::string::npos;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(gone) << CapturePane(false);
    EXPECT_NE(Display("#{pane_title}").find(told), std::string::npos) << Display("#{pane_title}");
    SendKeys("q");
    ExpectEndedWithTheTerminalRestored();
}

}  // namespace
}  // namespace nuv::e2e
