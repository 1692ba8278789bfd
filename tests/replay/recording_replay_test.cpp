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

// What a game did stays the same whatever input that changes nothing
// surrounds it, and differs as soon as anything changes what the game does.
TEST(RecordingReplay, AGamesPlayIsWhatItDidWhateverSurroundsIt) {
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
        {"no check lines", unchecked, Play::Same, Play::Same},
        {"a last line cut short", recording + "9000 Up", Play::Same, Play::Same},
        {"the session up to its first game", throughFirst, Play::Same, Play::None},
        {"keys at the prompt before the game", unchecked + "0 a\n0 b\n0 a\n", Play::Same, Play::Same},
        {"a key that the game's start flushes", unchecked + "10 a\n", Play::Same, Play::Same},
        {"a key that steers nowhere", unchecked + "3000 a\n", Play::Same, Play::Same},
        {"a key of the second game", replaced(unchecked, " Right", " Left", true), Play::Same, Play::Other},
        // The second game starts from the random source and the state the
        // first left, which that key did not change: it is the same game.
        {"a key the first game steers by", unchecked + "3000 Up\n", Play::Other, Play::Same},
        {"another seed", replaced(unchecked, "# seed 77", "# seed 78"), Play::Other, Play::Other},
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
            const bool same = outcome.games[k].play == whole.games[k].play;
            EXPECT_EQ(same, expected[k] == Play::Same) << outcome.games[k].play;
        }
    }
    // Each game's play starts from where the one before left the random source.
    EXPECT_TRUE(whole.games[0].play.starts_with("random 77 0 speed 0\nstate ")) << whole.games[0].play;
    EXPECT_TRUE(whole.games[1].play.starts_with("random 77 653 speed 0\nstate ")) << whole.games[1].play;
}

}  // namespace
}  // namespace nuv
