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

}  // namespace
}  // namespace nuv
