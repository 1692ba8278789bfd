// The one replay function: every game of a recording that reached its final
// score, from the game's own code, and where a changed recording parts.
#include "replay/recording_replay.h"

#include <gtest/gtest.h>

#include <string>

#include "support/recorded_game.h"

namespace nuv {
namespace {

using nuv::testing::ReadScriptText;
using nuv::testing::RecordGame;

constexpr const char* kTwoGames = "10 5\n20 Right\n8000 Enter\n8100 Right\n";

TEST(RecordingReplay, GivesEveryGameThatReachedItsFinalScore) {
    const std::string recording = RecordGame(kTwoGames, 77);
    const ReplayOutcome outcome = ReplayRecording(ReadScriptText(recording));
    EXPECT_EQ(outcome.end, "waiting");
    EXPECT_FALSE(outcome.mismatchLine);
    ASSERT_EQ(outcome.games.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ReplayedGame& game = outcome.games[static_cast<std::size_t>(i)];
        EXPECT_EQ(game.seed, 77u);
        EXPECT_EQ(game.game, i + 1);
        EXPECT_EQ(game.difficulty, 5);
        EXPECT_EQ(game.level, 1);
        EXPECT_EQ(game.coveredShare, "0.00");
        EXPECT_GT(game.ticks, 0);
    }
}

TEST(RecordingReplay, AChangedRecordingStopsAtItsCheckLineAndCountsNoGameAfterIt) {
    std::string recording = RecordGame(kTwoGames, 77);
    // The second game steered down instead of right: it goes another way.
    const std::size_t right = recording.rfind(" Right");
    ASSERT_NE(right, std::string::npos) << recording;
    recording.replace(right, 6, " Down");
    const KeyScript script = ReadScriptText(recording);
    const ReplayOutcome outcome = ReplayRecording(script);
    EXPECT_EQ(outcome.end, "mismatch");
    ASSERT_TRUE(outcome.mismatchLine);
    EXPECT_EQ(*outcome.mismatchLine, script.checks.back().lineNumber);
    EXPECT_EQ(outcome.games.size(), 1u);
}

// What a game was played from stays the same whatever lines that change no
// play surround it, and differs as soon as anything that reaches it does.
TEST(RecordingReplay, AGamesPlayIsItsOwnWhateverSurroundsIt) {
    const std::string recording = RecordGame(kTwoGames, 77);
    const ReplayOutcome whole = ReplayRecording(ReadScriptText(recording));
    ASSERT_EQ(whole.games.size(), 2u) << recording;
    // The text with the first `from` (or, with `last`, the last) put as `to`.
    auto replaced = [](std::string text, const std::string& from, const std::string& to, bool last = false) {
        const std::size_t at = last ? text.rfind(from) : text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // The text without its lines that begin with `start`.
    auto without = [](const std::string& text, const std::string& start) {
        std::string kept;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at) + 1;
            if (text.compare(at, start.size(), start) != 0) kept += text.substr(at, end - at);
            at = end;
        }
        return kept;
    };
    // A recording whose play changes goes another way than its check lines say.
    const std::string unchecked = without(recording, "# check");
    const std::size_t firstEnd = recording.find("# check final game 1");
    ASSERT_NE(firstEnd, std::string::npos) << recording;
    const std::string throughFirst = recording.substr(0, recording.find('\n', firstEnd) + 1);

    enum class Play { Same, Other, None };
    struct Case {
        const char* what;
        std::string text;
        Play first;
        Play second;
    };
    const Case cases[] = {
        {"comments and blank lines", replaced(recording, "# check", "# a comment\n\n  \n# check") + "# end\n",
         Play::Same, Play::Same},
        {"another date", replaced(recording, "# date today", "# date 2031-01-02 03:04:05 UTC"), Play::Same, Play::Same},
        {"another version", replaced(recording, "# version nuv test", "# version nuv 9.9"), Play::Same, Play::Same},
        {"no check lines", unchecked, Play::Same, Play::Same},
        {"a last line cut short", recording + "9000 Up", Play::Same, Play::Same},
        {"the session up to its first game", throughFirst, Play::Same, Play::None},
        {"a key of the second game", replaced(unchecked, " Right", " Left", true), Play::Same, Play::Other},
        {"an event before the first game's end", unchecked + "15 Other\n", Play::Other, Play::Other},
        {"another seed", replaced(unchecked, "# seed 77", "# seed 78"), Play::Other, Play::Other},
        {"a speed line", replaced(unchecked, "# date", "# speed 5\n# date"), Play::Other, Play::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReplayOutcome outcome = ReplayRecording(ReadScriptText(c.text));
        EXPECT_FALSE(outcome.mismatchLine) << c.text;
        const Play expected[] = {c.first, c.second};
        for (std::size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k + 1);
            if (expected[k] == Play::None) {
                EXPECT_LE(outcome.games.size(), k);
                continue;
            }
            if (expected[k] == Play::Other && outcome.games.size() <= k) continue;  // gone another way indeed
            ASSERT_GT(outcome.games.size(), k);
            EXPECT_EQ(outcome.games[k].game, static_cast<int>(k + 1));
            const bool same = PlayOf(outcome, outcome.games[k]) == PlayOf(whole, whole.games[k]);
            EXPECT_EQ(same, expected[k] == Play::Same) << PlayOf(outcome, outcome.games[k]);
        }
    }
    // Each game's play begins with the one before it, and says more.
    EXPECT_TRUE(PlayOf(whole, whole.games[1]).starts_with(PlayOf(whole, whole.games[0])));
    EXPECT_GT(whole.games[1].playLength, whole.games[0].playLength);
}

}  // namespace
}  // namespace nuv
