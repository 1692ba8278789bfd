// Recordings that say where they stop matching: the recorder writes a check
// line at each final score, the headless runner stops at the first one the
// game does not meet, and recordings without them replay as before.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "console/core/console.h"
#include "console/memory/memory_console.h"
#include "console/recording/console_recorder.h"
#include "console/files/recording_file.h"
#include "headless/headless_run.h"
#include "support/file_text.h"
#include "support/json_value.h"
#include "support/recorded_game.h"

namespace nuv {
namespace {

using nuv::testing::JsonValue;
using nuv::testing::ReadScriptText;
using nuv::testing::RecordGame;

// Two games at difficulty 5 that the zombies end soon, the second started with ENTER.
constexpr const char* kTwoGames = "10 5\n20 Right\n8000 Enter\n8100 Right\n";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

JsonValue ReplayReport(const std::string& recording) {
    const KeyScript script = ReadScriptText(recording);
    headless::RunOptions options;
    options.seed = script.seed.value_or(0);
    options.speed = script.speed;
    options.checks = script.checks;
    std::ostringstream out;
    headless::RunHeadless(options, script.keys, out);
    return JsonValue::Parse(Lines(out.str()).back());
}

// The number (from 1) of the first line starting with `prefix`.
int LineNumberOf(const std::vector<std::string>& lines, const std::string& prefix, int skip = 0) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(prefix, 0) == 0 && skip-- == 0) return static_cast<int>(i) + 1;
    }
    return 0;
}

TEST(CheckLines, EachFinalScoreIsWrittenWithTheGamesResultsAndTheRecordingReplaysPastThem) {
    const std::string recording = RecordGame(kTwoGames, 3);
    const std::vector<std::string> lines = Lines(recording);
    EXPECT_EQ(lines.front(), "# nuv recording 1");
    const KeyScript script = ReadScriptText(recording);
    ASSERT_EQ(script.checks.size(), 2u) << recording;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const GameResult& result = script.checks[static_cast<std::size_t>(i)].result;
        EXPECT_EQ(result.moment, GameResult::Moment::FinalScore);
        EXPECT_EQ(result.game, i + 1);
        EXPECT_EQ(result.difficulty, 5);
        EXPECT_EQ(result.level, 1);
    }
    EXPECT_LT(script.checks[0].clock, script.checks[1].clock);
    EXPECT_EQ(lines[static_cast<std::size_t>(script.checks[1].lineNumber - 1)],
              CheckLineText(script.checks[1].result, script.checks[1].clock));

    const JsonValue report = ReplayReport(recording);
    EXPECT_EQ(report["end"].AsString(), "waiting");
    EXPECT_EQ(report.AsObject().count("line"), 0u);
}

TEST(CheckLines, AReplayStopsAtTheFirstCheckLineItsGameDoesNotMeet) {
    const std::vector<std::string> lines = Lines(RecordGame(kTwoGames, 3));
    const int second = LineNumberOf(lines, "# check final game 2");
    ASSERT_GT(second, 0);
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> change;
        int line;
    };
    const std::vector<Case> cases = {
        {"another score", [&](auto& l) { l[second - 1].replace(l[second - 1].find("score 0"), 7, "score 9"); }, second},
        {"another clock", [&](auto& l) { l[second - 1] += "1"; }, second},
        {"a game never played",
         [&](auto& l) {
             l.push_back(CheckLineText({GameResult::Moment::FinalScore, 3, 5, 0, 1, 0}, 1));
         },
         static_cast<int>(lines.size()) + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> changed = lines;
        c.change(changed);
        const JsonValue report = ReplayReport(Joined(changed));
        EXPECT_EQ(report["end"].AsString(), "mismatch");
        EXPECT_EQ(report["line"].AsInt(), c.line);
        EXPECT_EQ(report["exitCode"].AsInt(), 0);
    }
}

TEST(CheckLines, ARecordingWithoutThemReplaysAsBefore) {
    const std::string recording = RecordGame(kTwoGames, 3);
    std::string without;
    for (const std::string& line : Lines(recording)) {
        if (line.rfind("# check", 0) != 0) without += line + "\n";
    }
    const JsonValue with = ReplayReport(recording);
    const JsonValue plain = ReplayReport(without);
    EXPECT_EQ(plain["end"].AsString(), with["end"].AsString());
    EXPECT_EQ(plain["ticks"].AsInt(), with["ticks"].AsInt());
    for (std::size_t row = 0; row < 25; ++row)
        EXPECT_EQ(plain["screen"][row].AsString(), with["screen"][row].AsString());
}

TEST(CheckLines, ACompletedLevelIsWrittenAsALevelCheck) {
    MemoryConsole below;
    const std::string path = ::testing::TempDir() + "nuv_level_check";
    auto created = RecordingFile::Create(path, true);
    RecordingFile& file = *std::get<std::unique_ptr<RecordingFile>>(created);
    {
        ConsoleRecorder recorder(below, file, RecordingHead{7u, std::nullopt, "nuv test", "today"});
        recorder.Sleep(120);
        recorder.ReportGameResult({GameResult::Moment::LevelComplete, 1, 2, 1900, 1, 1300});
    }
    file.Close();
    const std::vector<std::string> lines = Lines(nuv::testing::ReadFileText(path));
    EXPECT_EQ(lines.back(), "# check level game 1 difficulty 2 level 1 score 1900 covered 1300 clock 120");
}

TEST(CheckLines, TheReaderRefusesABadCheckLineAndANewerFormatNamingTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"# nuv recording 1\n# check final game x\n", "line 2: bad check line"},
        {"# nuv recording 1\n10 5\n# check final game 1 difficulty 5 level 1 score 0 covered 0\n",
         "line 3: bad check line"},
        {"# nuv recording 2\n10 5\n", "line 1: a recording of format '2', which this program does not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = ReadScript(c.text);
        ASSERT_TRUE(std::holds_alternative<ScriptError>(read));
        EXPECT_EQ(std::get<ScriptError>(read).message.rfind(c.message, 0), 0u) << std::get<ScriptError>(read).message;
    }
}

}  // namespace
}  // namespace nuv
