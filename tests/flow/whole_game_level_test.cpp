// A whole game on the real RunGame in which a level is completed: after the
// first tick the test closes two cuts down the field with the game's own
// capture, as if the player had drawn them, so that only a band of twenty
// columns around the snake is left; the pilot then draws the last pockets
// with its keys until the quota is covered. The next level follows inside the
// closing tick, the game goes on there until the lives are gone, and the final
// score holds the level's bonus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/core/console.h"
#include "playfield/status_line.h"
#include "playfield/actor_style.h"
#include "playfield/area_capture.h"
#include "playfield/game_state.h"
#include "support/position_printing.h"
#include "support/trail_builder.h"
#include "whole_game_cut_pilot.h"
#include "whole_game_harness.h"

namespace nuv::testing {
namespace {

// The band left between the two cuts: columns 31..50, 440 cells, so that
// `covered` is 1276 and a pocket of 11 cells completes the level.
constexpr int kLeftCut = 30;
constexpr int kRightCut = 51;
constexpr int kCoveredAfterCuts = 1716 - 20 * 22;

// A straight trail down the whole field at `column`, closed on the bottom
// border and captured, with the player left on the landing cell.
void CutDownColumn(int column) {
    for (int row = 2; row <= 23; ++row) {
        if (game.playfield.At(row, column).state != Free)
            ADD_FAILURE() << "the cut at column " << column << " meets row " << row;
    }
    WriteGlyphAt(game.player, game.playfield[game.player].glyph, kCellColour);
    LayClosedTrail(TrailPath({{1, column}, {24, column}}), MakePosition(1, column - 1));
    CaptureArea();
    DrawStatus(game.covered, game.score, game.lives);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct LevelGame {
    WholeGameRun run;
    bool cut = false;
    std::int64_t completedAtTick = 0;
    int coveredBeforeClosing = 0;
    GameState atCompletion{};
    std::string statusAtCompletion;
    int scoreAtGameOver = -1;
    int coveredAtGameOver = -1;
};

LevelGame PlayToTheNextLevel(std::uint32_t seed) {
    LevelGame result;
    CutPilot pilot(6, 2);
    int covered = 0;
    result.run = PlayWholeGame(seed, OpeningKeys("5", "Right"), [&](std::int64_t tick) -> std::vector<PilotKey> {
        auto& console = dynamic_cast<MemoryConsole&>(ActiveConsolePlatform());
        if (tick == 1) {
            // The snake has just begun to wander from (12, 40).
            EXPECT_GT(game.snakeTail.column, kLeftCut);
            EXPECT_LT(game.snakeHead.column, kRightCut);
            CutDownColumn(kLeftCut);
            CutDownColumn(kRightCut);
            result.cut = game.covered == kCoveredAfterCuts;
            if (!result.cut) return {{"Esc"}};
        }
        if (game.level == 2 && result.completedAtTick == 0) {
            result.completedAtTick = tick;
            result.coveredBeforeClosing = covered;
            result.atCompletion = game;
            result.statusAtCompletion = console.Screen().RowGlyphs(24);
        }
        covered = game.covered;
        if (game.lives > 0) return pilot();
        // The run ends waiting at the replay prompt.
        result.scoreAtGameOver = game.score;
        result.coveredAtGameOver = game.covered;
        return {};
    });
    return result;
}

TEST(WholeGameLevel, TheLastPocketCompletesTheLevelAndTheNextLevelIsPlayedToTheFinalScore) {
    // The enemies decide whether the pilot gets its last pocket closed; of a
    // few games, one at least does.
    LevelGame played;
    std::uint32_t seed = 1;
    for (; seed <= 12; ++seed) {
        played = PlayToTheNextLevel(seed);
        ASSERT_TRUE(played.cut);
        EXPECT_TRUE(played.run.violations.empty()) << "seed " << seed << ": " << played.run.violations.front();
        if (played.completedAtTick != 0) break;
    }
    ASSERT_NE(played.completedAtTick, 0) << "no game completed its level";
    SCOPED_TRACE(seed);

    // The closing step: score covered + (covered - 1287), the jingle, three
    // lives and a fresh level, all within the one tick.
    const GameState& next = played.atCompletion;
    const int closedAt = (next.score + 1287) / 2;
    EXPECT_GE(closedAt, 1287);
    EXPECT_GT(closedAt, played.coveredBeforeClosing);
    EXPECT_EQ(next.score, closedAt + closedAt - 1287);
    EXPECT_EQ(next.lives, 3);
    EXPECT_EQ(next.covered, 0);
    EXPECT_FALSE(next.drawing);
    EXPECT_FALSE(next.leaveRequested);
    EXPECT_EQ(next.player, MakePosition(1, 1));
    EXPECT_EQ(next.playerPrev, MakePosition(2, 1));
    EXPECT_EQ(played.statusAtCompletion.substr(1, 39),
              "Covered  0.00  Score  " + std::to_string(next.score) + "  Lives # # #");
    EXPECT_EQ(played.statusAtCompletion.substr(42, 7), "Speed 5");
    EXPECT_TRUE(Contains(played.run.report, "[55,500],[110,500],[220,500],[440,500]"));

    // Level 2 is played until the lives are gone; its claimed cells join the
    // score once, at game over.
    EXPECT_EQ(played.run.result.end, "waiting");
    EXPECT_EQ(played.scoreAtGameOver, next.score);
    const int finalScore = next.score + played.coveredAtGameOver;
    EXPECT_TRUE(Contains(played.run.report, "\"level\":2,\"lives\":0,\"score\":" + std::to_string(finalScore) +
                                                ",\"covered\":" + std::to_string(played.coveredAtGameOver)));
    EXPECT_TRUE(Contains(played.run.report, "Final score: " + std::to_string(finalScore) + " "));
    EXPECT_TRUE(Contains(played.run.report, "Play again? (Y/N) "));
}

// The same cuts at the start of every level, so that the levels come quickly:
// the enemies' extra steps begin on level 5 and grow to their full number
// on level 10, and every rule between two ticks still holds.
TEST(WholeGameLevel, LevelAfterLevelTheRulesHoldAndEachBonusIsPaid) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        CutPilot pilot(6, 2);
        int level = 0;
        int score = 0;
        const WholeGameRun run =
            PlayWholeGame(seed, OpeningKeys("5", "Right"), [&](std::int64_t) -> std::vector<PilotKey> {
                if (game.lives <= 0) return {};
                if (game.level != level) {
                    EXPECT_EQ(game.level, level + 1);
                    EXPECT_EQ(game.lives, 3);
                    EXPECT_EQ(game.covered, 0);
                    // covered + (covered - 1287), with covered at least 1287.
                    const int bonus = game.score - score;
                    if (level > 0) {
                        EXPECT_GE(bonus, 1287);
                        EXPECT_EQ(bonus % 2, 1);
                    }
                    level = game.level;
                    score = game.score;
                    if (level > 12) return {{"Esc"}};
                    CutDownColumn(kLeftCut);
                    CutDownColumn(kRightCut);
                    if (game.covered != kCoveredAfterCuts) ADD_FAILURE() << "the cuts met the snake on level " << level;
                }
                return pilot();
            });
        EXPECT_TRUE(run.violations.empty()) << run.violations.front();
        EXPECT_GE(level, 10);
    }
}

}  // namespace
}  // namespace nuv::testing
