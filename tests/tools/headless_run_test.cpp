// The headless runner's output contract, read back as outside tools read it.
#include "headless/headless_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/json_value.h"

namespace nuv::headless {
namespace {

using nuv::testing::JsonValue;

// Plays short key scripts through the headless runner in-process and checks the text it writes.
// RunScript turns a script into keys, captures the run's output in a string and parses it line by
// line as JSON: the last line becomes the report, the lines before it the per-tick traces. Most of
// the tests then look fields up in those parsed values; the repeatability test compares raw output
// instead. The expected clocks follow from the script's key times plus the pause per tick, so a
// changed key time changes the expected tick counts too.
struct HeadlessOutput {
    RunResult result;
    std::vector<JsonValue> traces;
    JsonValue report;
};

// The script must be well formed: std::get throws std::bad_variant_access when ReadKeyScript
// returned an error, which ends the calling test. Tracing depends on the options passed in;
// without it the report is the only line.
HeadlessOutput RunScript(const std::string& scriptText, RunOptions options = {}) {
    auto script = ReadKeyScript(scriptText);
    HeadlessOutput run;
    std::ostringstream out;
    run.result = RunHeadless(options, std::get<std::vector<ScriptedKey>>(script), out);
    std::istringstream lines(out.str());
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    EXPECT_FALSE(all.empty());
    // Stops one short of the end because the last line is the report. Writing i + 1 < size, not i
    // < size - 1, keeps the unsigned arithmetic from wrapping at size 0.
    for (std::size_t i = 0; i + 1 < all.size(); ++i) run.traces.push_back(JsonValue::Parse(all[i]));
    run.report = JsonValue::Parse(all.back());
    return run;
}

// Order matters here: the tests compare this list with KeyOrder() as whole vectors, so a state
// field added, dropped or moved in the output fails them until the list follows.
const std::vector<std::string> kStateKeys = {"level",
                                             "lives",
                                             "score",
                                             "covered",
                                             "speed",
                                             "playerHit",
                                             "player",
                                             "playerPrev",
                                             "playerDir",
                                             "playerHand",
                                             "leaveRequested",
                                             "drawing",
                                             "zombie1",
                                             "zombie1Prev",
                                             "zombie2",
                                             "zombie2Prev",
                                             "trailZombieActive",
                                             "trailZombie",
                                             "snakeHead",
                                             "snakeTail",
                                             "snakeDir",
                                             "snakeTarget",
                                             "snakeLength",
                                             "snakeStalled"};

// A trace line holds the state fields at its own top level, after the tick and the clock, while
// the report nests the same fields under "state".
std::vector<std::string> TraceKeys() {
    std::vector<std::string> keys = {"tick", "clock"};
    keys.insert(keys.end(), kStateKeys.begin(), kStateKeys.end());
    return keys;
}

TEST(HeadlessRun, WithNoKeysTheRunWaitsAtTheDifficultyPromptWithAZeroedState) {
    const HeadlessOutput run = RunScript("");
    const JsonValue& report = run.report;
    EXPECT_EQ(report.KeyOrder(), (std::vector<std::string>{"end", "exitCode", "clock", "ticks", "screen", "attrs",
                                                           "cursor", "title", "tones", "state", "cells", "glyphs"}));
    EXPECT_EQ(report["end"].AsString(), "waiting");
    EXPECT_EQ(report["exitCode"].AsInt(), 0);
    EXPECT_EQ(report["clock"].AsInt(), 0);
    EXPECT_EQ(report["ticks"].AsInt(), 0);
    EXPECT_TRUE(run.traces.empty());
    EXPECT_EQ(report["title"].AsString(), "   NUV  1.1   ");
    EXPECT_EQ(report["cursor"]["row"].AsInt(), 23);
    EXPECT_EQ(report["cursor"]["column"].AsInt(), 60);
    EXPECT_TRUE(report["cursor"]["visible"].AsBool());
    EXPECT_EQ(report["cursor"]["size"].AsInt(), 25);
    EXPECT_TRUE(report["tones"].AsArray().empty());
    EXPECT_EQ(report["state"].KeyOrder(), kStateKeys);
    EXPECT_EQ(report["state"]["level"].AsInt(), 0);
    EXPECT_EQ(report["state"]["player"][0].AsInt(), 0);
    // ASSERT, not EXPECT, because the rows are indexed right after; a wrong size has to stop the
    // test first.
    ASSERT_EQ(report["cells"].AsArray().size(), 26u);
    EXPECT_EQ(report["cells"][0].AsString(), std::string(82, '0'));
    EXPECT_EQ(report["glyphs"][3].AsString(), std::string(82, ' '));
    ASSERT_EQ(report["screen"].AsArray().size(), 25u);
    EXPECT_EQ(report["screen"][22].AsString().substr(18, 16), "Difficulty level");
    // The title's middle part is light red on light grey: "7c" per cell.
    ASSERT_EQ(report["attrs"].AsArray().size(), 25u);
    const std::string& top = report["attrs"][0].AsString();
    // Two hex digits per cell make 160 characters for 80 columns, so column c starts at offset 2 *
    // c: columns 29 to 31 are read at 58, columns 32 and 33 at 64.
    ASSERT_EQ(top.size(), 160u);
    EXPECT_EQ(top.substr(2 * 29, 6), "0f0f0f");
    EXPECT_EQ(top.substr(2 * 32, 4), "7c7c");
}

TEST(HeadlessRun, TraceLinesCountTheTicksAndCarryTheStateInOrder) {
    // ESC at 300 ms falls between the third trace's clock, 20 + 3 * 90 = 290, and the 380 a fourth
    // would have, so the run gives exactly three ticks.
    const HeadlessOutput run =
        RunScript("10 3\n20 Right\n300 Esc\n", RunOptions{0, true, MemoryConsole::kDefaultMaxMs, {}, {}});
    EXPECT_EQ(run.report["end"].AsString(), "quit");
    EXPECT_EQ(run.report["exitCode"].AsInt(), 0);
    const auto ticks = run.report["ticks"].AsInt();
    ASSERT_EQ(static_cast<std::size_t>(ticks), run.traces.size());
    // Also guards the later read of traces[0], which needs at least one trace.
    ASSERT_EQ(ticks, 3);
    for (std::size_t i = 0; i < run.traces.size(); ++i) {
        EXPECT_EQ(run.traces[i].KeyOrder(), TraceKeys());
        // Ticks are numbered from 1, the vector from 0.
        EXPECT_EQ(run.traces[i]["tick"].AsInt(), static_cast<std::int64_t>(i + 1));
        // Speed 2: each tick begins with a 90 ms pause after the key at 20 ms.
        EXPECT_EQ(run.traces[i]["clock"].AsInt(), 20 + 90 * static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(run.traces[i]["speed"].AsInt(), 2);
    }
    EXPECT_EQ(run.traces[0]["player"][1].AsInt(), 2);
    // ESC ends the run with the screen cleared and the cursor shown.
    for (const JsonValue& row : run.report["screen"].AsArray()) EXPECT_EQ(row.AsString(), std::string(80, ' '));
    EXPECT_TRUE(run.report["cursor"]["visible"].AsBool());
    // The final state is the game's as it stood.
    EXPECT_EQ(run.report["state"]["level"].AsInt(), 1);
    EXPECT_EQ(run.report["cells"][1].AsString().substr(0, 3), "100");
    // Lengths count UTF-8 bytes: a box-drawing character takes three, so ".┌─" is 1 + 3 + 3 = 7
    // and ".│ " is 1 + 3 + 1 = 5.
    EXPECT_EQ(run.report["glyphs"][1].AsString().substr(0, 7), ".┌─");
    EXPECT_EQ(run.report["glyphs"][12].AsString().substr(0, 5), ".│ ");
}

TEST(HeadlessRun, KeysAtTimeZeroAreDroppedByTheStartUpFlush) {
    // Had the key been read, the end would be "quit", as with the later ESC in the trace test;
    // "waiting" is what a script without keys gives.
    const HeadlessOutput run = RunScript("0 Esc\n");
    EXPECT_EQ(run.report["end"].AsString(), "waiting");
}

TEST(HeadlessRun, MaxMsEndsTheRunInsideATickWithoutItsTraceLine) {
    RunOptions options;
    options.trace = true;
    options.maxMs = 1000;
    const HeadlessOutput run = RunScript("10 1\n20 x\n", options);
    EXPECT_EQ(run.report["end"].AsString(), "timeout");
    // Speed 4: 150 ms a tick from 20 ms; the seventh pause crosses 1000 ms.
    EXPECT_EQ(run.report["clock"].AsInt(), 20 + 7 * 150);
    // The sixth pause ends at 20 + 6 * 150 = 920, inside the limit. The seventh reaches 1070,
    // which the clock reports uncut, but its tick is neither counted nor traced.
    EXPECT_EQ(run.report["ticks"].AsInt(), 6);
    EXPECT_EQ(run.traces.size(), 6u);
}

// Both runs happen in one process, so state left behind by the first would show up as a difference
// in the second.
TEST(HeadlessRun, OneSeedAndOneScriptAlwaysGiveTheSameGame) {
    const std::string script = "10 5\n20 x\n400 Space\n600 Down\n3000 Esc\n";
    RunOptions options;
    options.seed = 7;
    // With tracing on, games that diverge midway and still end alike are told apart.
    options.trace = true;
    std::string outputs[2];
    for (std::string& output : outputs) {
        std::ostringstream out;
        RunHeadless(options, std::get<std::vector<ScriptedKey>>(ReadKeyScript(script)), out);
        output = out.str();
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

}  // namespace
}  // namespace nuv::headless
