// A game recorded through the recorder replays to the same game. The console
// beneath the recorder is an in-memory console driven by a key script with
// overlapping holds, keys at the prompts, during the tick delay and while the
// field waits: its clock jumps while the game blocks on a held key, so the
// recording's stamps (the game's own clock and the query at it) differ from
// the script's times, and only an exact stamping rule replays to the same end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/core/console.h"
#include "console/memory/memory_console.h"
#include "console/recording/console_recorder.h"
#include "console/script/key_script.h"
#include "console/files/recording_file.h"
#include "console/core/us_keyboard.h"
#include "flow/run_game.h"
#include "headless/headless_run.h"
#include "playfield/game_state.h"
#include "support/file_text.h"

namespace nuv {
namespace {

using nuv::testing::ReadFileText;

// What a run ends with, as far as the player or a caller can see it.
struct GameEndPicture {
    std::string end;
    std::vector<ScreenCell> cells;
    std::string state;
    std::vector<RecordedTone> tones;
    std::int64_t ticks = 0;
};

GameEndPicture Play(MemoryConsole& console, ConsolePlatform& top, const GameOptions& options) {
    ResetGameState();
    UseConsolePlatform(top);
    GameEndPicture picture;
    SetTickObserver([&] { ++picture.ticks; });
    try {
        InitConsole();
        RunGame(options);
    } catch (const ProgramExit&) {
        picture.end = LastGameEnd() == GameEnd::Quit ? "quit" : "exit";
    } catch (const MemoryConsoleStop& stop) {
        picture.end = stop.reason;
    }
    SetTickObserver({});
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) picture.cells.push_back(console.Screen().CellAt(column, row));
    picture.state = headless::StateFields();
    picture.tones = console.Tones();
    return picture;
}

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "nuv_round_trip_" + std::to_string(::getpid()) + "_" + name;
}

struct Recorded {
    GameEndPicture original;
    std::string recording;
};

// Plays `script` on a console beneath a recorder; the recording's text.
Recorded Record(const std::string& script, std::uint32_t seed) {
    auto read = ReadScript(script);
    EXPECT_TRUE(std::holds_alternative<KeyScript>(read)) << std::get<ScriptError>(read).message;
    MemoryConsole real(seed);
    for (const ScriptedKey& line : std::get<KeyScript>(read).keys) real.QueueScripted(line);
    const std::string path = TempPath("rec");
    auto file = RecordingFile::Create(path, true);
    auto& recordingFile = *std::get<std::unique_ptr<RecordingFile>>(file);
    Recorded recorded;
    {
        ConsoleRecorder recorder(real, recordingFile, RecordingHead{std::nullopt, std::nullopt, "nuv test", "today"});
        recorded.original = Play(real, recorder, {});
        recorder.Finish();
    }
    recordingFile.Close();
    recorded.recording = ReadFileText(path);
    std::remove(path.c_str());
    return recorded;
}

GameEndPicture Replay(const std::string& recording) {
    auto read = ReadScript(recording);
    EXPECT_TRUE(std::holds_alternative<KeyScript>(read)) << std::get<ScriptError>(read).message;
    const KeyScript& script = std::get<KeyScript>(read);
    EXPECT_TRUE(script.recording);
    EXPECT_TRUE(script.seed.has_value());
    MemoryConsole console(script.seed.value_or(0));
    for (const ScriptedKey& line : script.keys) console.QueueScripted(line);
    GameOptions options;
    options.speed = script.speed;
    return Play(console, console, options);
}

void ExpectSameEnd(const GameEndPicture& replayed, const GameEndPicture& original) {
    EXPECT_EQ(replayed.end, original.end);
    EXPECT_EQ(replayed.ticks, original.ticks);
    EXPECT_EQ(replayed.state, original.state);
    EXPECT_TRUE(replayed.tones == original.tones);
    ASSERT_EQ(replayed.cells.size(), original.cells.size());
    int differing = 0;
    for (std::size_t i = 0; i < original.cells.size(); ++i) differing += replayed.cells[i] == original.cells[i] ? 0 : 1;
    EXPECT_EQ(differing, 0) << "cells differ";
}

// A random player: steering keys, SPACE, answers at the prompts, some held
// across ticks and overlapping the next key, some quick taps, at uneven moments.
std::string RandomScript(std::uint32_t seed, bool holds) {
    std::mt19937 random(seed);
    const char* keys[] = {"Up", "Down", "Left", "Right", "Space", "Enter", "8",    "2",     "4",     "6",
                          "3",  "y",    "Y",    "x",     "Shift", "Up",    "Left", "Space", "Enter", "5"};
    std::ostringstream script;
    std::int64_t time = 5;
    script << time << " 2\n";
    for (int i = 0; i < 900; ++i) {
        time += std::uniform_int_distribution<int>(0, 3)(random) == 0
                    ? 0
                    : std::uniform_int_distribution<int>(1, 400)(random);
        script << time << " " << keys[std::uniform_int_distribution<int>(0, 19)(random)];
        if (holds && std::uniform_int_distribution<int>(0, 2)(random) == 0) {
            script << " " << std::uniform_int_distribution<int>(0, 700)(random);
        }
        script << "\n";
    }
    return script.str();
}

struct RoundTripCase {
    std::uint32_t scriptSeed;
    std::uint32_t gameSeed;
    bool holds;
};

TEST(RecordingRoundTrip, ARecordedGameReplaysToTheSameEnd) {
    constexpr RoundTripCase kCases[] = {
        {1, 11, true}, {2, 22, true}, {3, 33, false}, {4, 44, true}, {5, 55, false}, {6, 66, true},
    };
    for (const RoundTripCase& c : kCases) {
        SCOPED_TRACE("script " + std::to_string(c.scriptSeed));
        const Recorded recorded = Record(RandomScript(c.scriptSeed, c.holds), c.gameSeed);
        EXPECT_GT(recorded.original.ticks, 100);
        ExpectSameEnd(Replay(recorded.recording), recorded.original);
    }
}

// Orders that a plain "<time> <key> [hold]" line cannot give: a key pressed
// while another is held and let go after it, a key that comes at the second
// poll of a prompt, presses at the moment the field starts waiting.
TEST(RecordingRoundTrip, InterleavedPressesAndKeysAtLaterPollsKeepTheirOrder) {
    const std::string scripts[] = {
        "5 3\n300 Right 200\n350 Up 100\n2000 Down 300\n2100 Left 50\n2100 Space\n9000 Esc\n",
        // Events that no key name gives: one that is not a key, and a raw key.
        "5 2\n100 Left\n400 Other\n450 Up\n700 Raw(0,0,0,0) 90\n720 Down down\n800 Down up\n9000 Esc\n",
        "5 1 40\n6 2\n45 3\n200 Right\n201 Down 0\n201 Left\n8000 Space 500\n8200 Up 100\n30000 Esc\n",
        // Keys through a whole game and the replay prompt, ended with "n".
        "5 5\n100 Up\n" + std::string("200000 n\n200100 Enter\n400000 y\n400050 4\n400100 Left\n600000 n\n"),
    };
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        const Recorded recorded = Record(script, 7);
        ExpectSameEnd(Replay(recorded.recording), recorded.original);
        for (const char* kept : {" Other\n", " Raw(0,0,0,0)"}) {
            if (script.find(kept + 1) != std::string::npos) {
                EXPECT_NE(recorded.recording.find(kept), std::string::npos) << recorded.recording;
            }
        }
    }
}

TEST(RecordingRoundTrip, TheHeadSaysHowTheGameStartedAndEachKeyIsOneLine) {
    const Recorded recorded = Record("5 3\n300 Right\n400 Up 1000\n9000 Esc\n", 1234);
    std::istringstream lines(recorded.recording);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    ASSERT_GE(all.size(), 6u);
    EXPECT_EQ(all[0], "# nuv recording 1");
    EXPECT_EQ(all[1], "# seed 1234");
    EXPECT_EQ(all[2], "# date today");
    EXPECT_EQ(all[3], "# version nuv test");
    EXPECT_EQ(all[4], "# terminal release events");
    // The game's clock stands still at the prompt and while the field waits:
    // "3" came at the prompt's second poll (the third query, after the
    // start-up flush), Right (typed 300 ms later) at the seventh query at
    // 0 ms, when the waiting field saw it. Up, held across ticks
    // while the game stood still, is a press and a release at their own
    // queries; ESC quits.
    const std::vector<std::string> events(all.begin() + 5, all.end());
    EXPECT_EQ(events, (std::vector<std::string>{"0:3 3", "0:7 Right", "180 Up down", "180:3 Up up", "7810 Esc"}))
        << recorded.recording;
    ExpectSameEnd(Replay(recorded.recording), recorded.original);
}

// A program that ends abruptly leaves its last line half written: the
// recording still replays, up to its last whole line.
TEST(RecordingRoundTrip, ARecordingCutAtAnyByteReplaysUpToItsLastWholeLine) {
    const Recorded recorded = Record(RandomScript(9, true), 99);
    const std::string& text = recorded.recording;
    const std::size_t headEnd = text.find("\n0") + 1;
    std::mt19937 random(2026);
    for (int i = 0; i < 12; ++i) {
        const std::size_t cut = std::uniform_int_distribution<std::size_t>(headEnd, text.size() - 1)(random);
        SCOPED_TRACE("cut at byte " + std::to_string(cut));
        const std::string whole = text.substr(0, text.rfind('\n', cut - 1) + 1);
        ExpectSameEnd(Replay(text.substr(0, cut)), Replay(whole));
    }
}

}  // namespace
}  // namespace nuv
