// The replay input over an in-memory console standing for the terminal: the
// recorded game plays to the recording's end whatever the viewer does, the
// viewer's keys pause it, change its pace within 1/4 and 64 times or end it,
// and at the end the last screen stays until the viewer presses a key. Time on
// the console beneath is the real time the replay took. The window title tells
// the replay's pace, its pause and its end, and so does the screen, through
// the notices a terminal lays beneath the replay.
#include "console/recording/replay_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/core/console.h"
#include "console/core/forwarding_console.h"
#include "console/memory/memory_console.h"
#include "console/recording/replay_notices.h"
#include "console/script/key_script.h"
#include "console/core/us_keyboard.h"
#include "flow/run_game.h"
#include "playfield/game_state.h"

namespace nuv {
namespace {

// Plays the recorded game through `replay` until the program ends or the
// memory console has nothing more to give.
void RunRecordedGame(ConsolePlatform& replay, std::optional<std::uint32_t> seed) {
    UseConsolePlatform(replay);
    GameOptions options;
    options.seed = seed;
    try {
        InitConsole();
        RunGame(options);
    } catch (const ProgramExit&) {
    } catch (const MemoryConsoleStop&) {
    }
}

// A game at speed 5 in which the player never steers again: over after 6980 ms
// of the game's clock, then the replay prompt waits with no key left.
constexpr const char* kRecording = "# nuv recording 1\n# seed 3\n10 5\n20 Right\n";
constexpr std::int64_t kGameOverMs = 6980;  // as nuv-headless ends the same recording

struct ViewerKey {
    std::int64_t at;  // on the console beneath
    const char* key;
};

struct Shown {
    std::int64_t realMs = 0;  // the console beneath's clock at the end
    std::int64_t gameMs = 0;  // the replay's own clock
    bool endedByViewer = false;
    int paceStep = 0;
    std::string row20;                // the final score row as the end shows it
    std::string title;                // the window title at the end
    std::vector<std::string> states;  // as the replay told them: "<pace step> <playing|paused|end>"
};

Shown Show(const std::vector<ViewerKey>& keys) {
    const KeyScript recording = std::get<KeyScript>(ReadScript(kRecording));
    MemoryConsole terminal(0);
    for (const ViewerKey& key : keys) terminal.QueueKey(key.at, *UsKeyEvent(key.key));
    ResetGameState();
    ReplayConsole replay(terminal, recording);
    Shown shown;
    replay.ShowStateWith([&shown](int step, bool paused, bool atEnd) {
        shown.states.push_back(std::to_string(step) + (atEnd ? " end" : paused ? " paused" : " playing"));
    });
    RunRecordedGame(replay, recording.seed);
    shown.realMs = terminal.Clock();
    shown.gameMs = static_cast<std::int64_t>(replay.TickCount() - 3);
    shown.endedByViewer = replay.EndedByViewer();
    shown.paceStep = replay.PaceStep();
    shown.row20 = terminal.Screen().RowGlyphs(19);
    shown.title = terminal.Screen().Title();
    return shown;
}

TEST(ReplayConsole, TheRecordedGamePlaysAtItsOwnPaceAndTheLastScreenWaitsForAKey) {
    // At pace 1 the replay takes the game's time and two shown waits (the
    // prompt and the field), then holds the final score until the key at 60 s.
    const Shown shown = Show({{60'000, "x"}});
    EXPECT_FALSE(shown.endedByViewer);
    EXPECT_EQ(shown.gameMs, kGameOverMs);
    EXPECT_GE(shown.realMs, 60'000);
    EXPECT_NE(shown.row20.find("Final score: 0"), std::string::npos) << shown.row20;
}

struct PaceCase {
    const char* name;
    std::vector<ViewerKey> keys;
    int paceStep;
    // Beneath, when the recording's end is reached: the game's 6980 ms, two
    // shown waits and three tones of 250 ms, at the pace, after the first slice
    // of the first wait at pace 1.
    std::int64_t realAtLeast;
    std::int64_t realAtMost;
};

TEST(ReplayConsole, PlusAndMinusDoubleAndHalveThePaceWithinItsBounds) {
    const std::vector<PaceCase> kCases = {
        {"64 times", {{1, "+"}, {2, "+"}, {3, "+"}, {4, "+"}, {5, "+"}, {6, "+"}, {7, "+"}}, 6, 100, 200},
        {"a quarter", {{1, "-"}, {2, "-"}, {3, "-"}}, -2, 4 * kGameOverMs, 4 * 10'000},
        {"8, then 4 times", {{1, "+"}, {2, "+"}, {3, "+"}, {4, "-"}}, 2, 1900, 2600},
    };
    for (const PaceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Shown shown = Show(c.keys);
        EXPECT_EQ(shown.paceStep, c.paceStep);
        EXPECT_EQ(shown.gameMs, kGameOverMs) << "the same game at any pace";
        EXPECT_NE(shown.row20.find("Final score: 0"), std::string::npos);
        EXPECT_GE(shown.realMs, c.realAtLeast);
        EXPECT_LE(shown.realMs, c.realAtMost);
    }
}

TEST(ReplayConsole, SpacePausesAndResumesAndEscOrQEndsAtOnce) {
    // Paused from 100 ms to 5000 ms: the game's clock stands still meanwhile,
    // so when ESC comes at 5500 ms the game has run about 600 ms of its own.
    for (const char* end : {"Esc", "q"}) {
        SCOPED_TRACE(end);
        const Shown shown = Show({{100, "Space"}, {5000, "Space"}, {5500, end}});
        EXPECT_TRUE(shown.endedByViewer);
        EXPECT_LT(shown.gameMs, 1000);
        EXPECT_GE(shown.realMs, 5500);
        EXPECT_LT(shown.realMs, 5600);
        EXPECT_EQ(shown.row20.find("Final score"), std::string::npos);
    }
}

TEST(ReplayConsole, TheTitleTellsThePaceThePauseAndTheEnd) {
    struct TitleCase {
        const char* name;
        std::vector<ViewerKey> keys;
        std::string title;
    };
    const TitleCase kCases[] = {
        {"at its own pace", {{500, "Esc"}}, "NUV  1.1 - replay x1"},
        {"four times", {{1, "+"}, {2, "+"}, {300, "Esc"}}, "NUV  1.1 - replay x4"},
        {"half", {{1, "-"}, {500, "Esc"}}, "NUV  1.1 - replay x1/2"},
        {"paused", {{100, "Space"}, {500, "Esc"}}, "NUV  1.1 - replay x1 - paused"},
        {"paused, then on at a quarter",
         {{100, "Space"}, {200, "-"}, {300, "-"}, {400, "Space"}, {500, "Esc"}},
         "NUV  1.1 - replay x1/4"},
        {"at its end, waiting for a key", {{60'000, "x"}}, "NUV  1.1 - replay over - press a key to end"},
    };
    for (const TitleCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Show(c.keys).title, c.title);
    }
}

TEST(ReplayTitle, NamesEveryPaceFromAQuarterTo64Times) {
    const std::pair<int, const char*> kPaces[] = {{-2, "x1/4"}, {-1, "x1/2"}, {0, "x1"}, {1, "x2"}, {6, "x64"}};
    for (const auto& [step, text] : kPaces) EXPECT_EQ(PaceText(step), text) << step;
}

TEST(ReplayConsole, TellsItsPaceItsPauseAndItsEndAsTheyChange) {
    // A "-" at the slowest pace and a key the replay does not take change nothing, and are not told.
    const Shown shown = Show({{1, "-"},
                              {2, "-"},
                              {3, "-"},
                              {4, "x"},
                              {5, "+"},
                              {100, "Space"},
                              {200, "Space"},
                              {300, "+"},
                              {400, "+"},
                              {500, "+"},
                              {600, "+"},
                              {700, "+"},
                              {800, "+"},
                              {60'000, "x"}});
    const std::vector<std::string> expected = {"0 playing",  "-1 playing", "-2 playing", "-1 playing", "-1 paused",
                                               "-1 playing", "0 playing",  "1 playing",  "2 playing",  "3 playing",
                                               "4 playing",  "5 playing",  "5 end"};
    EXPECT_EQ(shown.states, expected);
}

// The terminal as the viewer sees it: each frame the replay presents (the
// notice's row of the field, at the moment of the console beneath), and
// whether it has room for a state line outside the field, with the lines it
// was given.
class ViewedTerminal final : public ForwardingConsole {
public:
    ViewedTerminal(MemoryConsole& below, bool roomOutside) : ForwardingConsole(below), memory_(below), room_(roomOutside) {}

    void Present() override { frames_.push_back({memory_.Clock(), memory_.Screen().RowGlyphs(11)}); }
    bool ShowStateLine(std::string_view text) override {
        lines_.emplace_back(text);
        return room_;
    }

    // The notice's row as the last frame presented at or before `ms` showed it.
    std::string RowAt(std::int64_t ms) const {
        std::string row;
        for (const auto& [at, glyphs] : frames_) {
            if (at <= ms) row = glyphs;
        }
        return row;
    }
    const std::string& LastRow() const { return frames_.back().second; }
    const std::vector<std::string>& Lines() const { return lines_; }
    bool AnyFrameHas(std::string_view text) const {
        for (const auto& frame : frames_) {
            if (frame.second.find(text) != std::string::npos) return true;
        }
        return false;
    }

private:
    MemoryConsole& memory_;
    bool room_;
    std::vector<std::pair<std::int64_t, std::string>> frames_;
    std::vector<std::string> lines_;
};

// The recording replayed for a viewer whose terminal shows no title, with
// the notices a terminal's front end lays beneath the replay.
void View(ViewedTerminal& terminal, MemoryConsole& memory, const std::vector<ViewerKey>& keys) {
    const KeyScript recording = std::get<KeyScript>(ReadScript(kRecording));
    for (const ViewerKey& key : keys) memory.QueueKey(key.at, *UsKeyEvent(key.key));
    ResetGameState();
    ReplayNotices notices(terminal);
    ReplayConsole replay(notices, recording);
    replay.ShowStateWith([&notices](int step, bool paused, bool atEnd) { notices.Tell(step, paused, atEnd); });
    RunRecordedGame(replay, recording.seed);
}

TEST(ReplayConsole, WithNoRoomOutsideTheFieldANewPaceOrAPauseIsANoticeThatGoesByItself) {
    MemoryConsole memory(0);
    ViewedTerminal terminal(memory, false);
    // "+" at 1 s, then a pause from 4 s to 8 s; the last screen waits from
    // about 7 s of the game's clock on (at twice the pace) until the key at 60 s.
    View(terminal, memory, {{1000, "+"}, {4000, "Space"}, {8000, "Space"}, {60'000, "x"}});
    EXPECT_FALSE(terminal.AnyFrameHas("replay x1")) << "the pace it starts at is no news";
    EXPECT_NE(terminal.RowAt(1100).find("\xb3 replay x2 \xb3"), std::string::npos) << terminal.RowAt(1100);
    EXPECT_NE(terminal.RowAt(1000 + kReplayNoticeMs - 50).find("replay x2"), std::string::npos)
        << "still there just before its moment is over";
    EXPECT_EQ(terminal.RowAt(1000 + kReplayNoticeMs + 50).find("replay"), std::string::npos)
        << terminal.RowAt(1000 + kReplayNoticeMs + 50);
    // The pause's notice goes by itself too, though the replay stays paused.
    EXPECT_NE(terminal.RowAt(4100).find("replay x2 - paused"), std::string::npos) << terminal.RowAt(4100);
    EXPECT_EQ(terminal.RowAt(7000).find("replay"), std::string::npos) << terminal.RowAt(7000);
    // Going on is news as well; the end's notice stays until the key.
    EXPECT_NE(terminal.RowAt(8100).find("replay x2"), std::string::npos) << terminal.RowAt(8100);
    EXPECT_NE(terminal.LastRow().find("replay over - press a key to end"), std::string::npos) << terminal.LastRow();
    EXPECT_GE(memory.Clock(), 60'000);
}

TEST(ReplayConsole, WithRoomOutsideTheFieldTheStateGoesThereAndNeverOverTheField) {
    MemoryConsole memory(0);
    ViewedTerminal terminal(memory, true);
    View(terminal, memory, {{1000, "+"}, {1001, "+"}, {1100, "Space"}, {1200, "Space"}, {60'000, "x"}});
    EXPECT_FALSE(terminal.AnyFrameHas("replay"));
    std::vector<std::string> told = terminal.Lines();
    told.erase(std::unique(told.begin(), told.end()), told.end());
    const std::vector<std::string> expected = {"replay x1", "replay x2", "replay x4", "replay x4 - paused", "replay x4",
                                               "replay over - press a key to end"};
    EXPECT_EQ(told, expected);
}

}  // namespace
}  // namespace nuv
