// Whole games in which lives are lost: to a zombie on the border, to the trail
// zombie on an open trail; then game over, the final score and the replay
// prompt's answers, and the recorded keys replayed as a script.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "playfield/game_state.h"
#include "support/position_printing.h"
#include "whole_game_harness.h"

namespace nuv::testing {
namespace {

int TrailCells() {
    int count = 0;
    for (const auto& row : game.playfield.cells) {
        for (const Cell& cell : row) count += cell.state == Trail;
    }
    return count;
}

// Leaves the top border three cells from the corner, draws three cells down,
// then turns back into its own trail and waits there: the trail zombie, let
// loose by the bump, runs down the trail onto the player.
std::vector<PilotKey> TrailZombieTrap() {
    if (game.lives <= 0) return {};
    if (!game.drawing) return {{game.leaveRequested ? "Down" : "Space"}};
    if (game.player.row >= 4 && game.playerDir.row != -1) return {{"Up"}};
    return {};
}

// What to answer at each replay prompt, in turn; with none left the run ends
// waiting at the prompt. ENTER and "Y" start a new game, so the pilot also
// presses the key that starts play (and, after "Y", the difficulty answer).
struct ReplayAnswers {
    std::vector<std::string> answers;
    std::string difficultyAfterY = "5";
    std::size_t next = 0;

    std::vector<PilotKey> AtGameOver() {
        if (next == answers.size()) return {};
        const std::string answer = answers[next++];
        if (answer == "Enter") return {{answer, 0}, {"Right", 1000}};
        if (answer == "Y" || answer == "y") return {{answer, 0}, {difficultyAfterY, 500}, {"Right", 1000}};
        return {{answer, 0}};
    }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(WholeGameLives, ZombieOneCatchesAPlayerWaitingInTheBottomLeftCorner) {
    std::vector<int> livesAfterTick;
    Position zombieAfterHit;
    const WholeGameRun run =
        PlayWholeGame(7, OpeningKeys("5", "Down"), [&](std::int64_t tick) -> std::vector<PilotKey> {
            livesAfterTick.push_back(game.lives);
            if (tick == 39) zombieAfterHit = game.zombie1;
            if (tick == 40) return {{"Esc"}};
            return {};
        });
    EXPECT_TRUE(run.violations.empty()) << run.violations.front();
    ASSERT_EQ(livesAfterTick.size(), 40u);
    // Down from the start is a reversal onto the left border; the corner stops
    // the player at tick 23, and zombie 1, going round clockwise, is there at 39.
    EXPECT_EQ(livesAfterTick[37], 3);
    EXPECT_EQ(livesAfterTick[38], 2);
    EXPECT_EQ(zombieAfterHit, MakePosition(20, 1));  // four more steps up the border
    EXPECT_EQ(run.result.end, "quit");
    EXPECT_EQ(run.result.exitCode, 0);
    EXPECT_TRUE(Contains(run.report, "\"tones\":[[330,250]]"));
    EXPECT_TRUE(Contains(run.report, "\"screen\":[\"" + std::string(80, ' ') + "\""));
}

// Walks the top border to column 40, right above the snake's start, and draws
// straight down at it.
std::vector<PilotKey> StraightAtTheSnake() {
    if (game.lives <= 0 || game.drawing || game.player.row != 1) return {};
    if (!game.leaveRequested && game.player.column >= 37) return {{"Space"}};
    if (game.player.column == 40) return {{"Down"}};
    return {};
}

TEST(WholeGameLives, TheSnakeHuntsDownATrailDrawnStraightAtIt) {
    GameState before{};
    GameState atLoss{};
    std::int64_t lossTick = 0;
    int trailCellsAfter = -1;
    const WholeGameRun run = PlayWholeGame(9, OpeningKeys("5", "Right"), [&](std::int64_t tick) {
        if (lossTick == 0 && game.lives == 2) {
            lossTick = tick;
            atLoss = game;
            trailCellsAfter = TrailCells();
            return std::vector<PilotKey>{{"Esc"}};
        }
        before = game;
        return StraightAtTheSnake();
    });
    EXPECT_TRUE(run.violations.empty()) << run.violations.front();
    ASSERT_NE(lossTick, 0);
    // The snake, not a zombie: its head on the trail's column below the
    // border, both zombies far off on the border.
    ASSERT_TRUE(before.drawing);
    EXPECT_EQ(atLoss.snakeHead.column, 40);
    EXPECT_GE(atLoss.snakeHead.row, 2);
    EXPECT_LE(atLoss.snakeHead.row, before.player.row + 1);
    EXPECT_GT(std::abs(before.zombie1.column - 40) + std::abs(before.zombie1.row - before.player.row),
              4);
    EXPECT_GT(std::abs(before.zombie2.column - 40) + std::abs(before.zombie2.row - before.player.row),
              4);
    // The trail is gone, the player back on the border where it left it.
    EXPECT_EQ(trailCellsAfter, 0);
    EXPECT_FALSE(atLoss.drawing);
    EXPECT_FALSE(atLoss.leaveRequested);
    EXPECT_EQ(atLoss.player, MakePosition(1, 40));
    EXPECT_EQ(atLoss.playerPrev, MakePosition(1, 39));
    EXPECT_EQ(atLoss.playerHand, 0);
    EXPECT_TRUE(Contains(run.report, "\"tones\":[[330,250]]"));
}

TEST(WholeGameLives, TheTrailZombieTakesEveryLifeAndTheGameEndsWithTheFinalScore) {
    struct Loss {
        std::int64_t tick;
        Position player;
        Position playerPrev;
        int trailCells;
        bool trailZombie;
        bool leaveRequested;
    };
    std::vector<Loss> losses;
    int lives = 3;
    const WholeGameRun run = PlayWholeGame(11, OpeningKeys("5", "Right"), [&](std::int64_t tick) {
        if (game.lives < lives) {
            losses.push_back({tick, game.player, game.playerPrev, TrailCells(), game.trailZombieActive,
                              game.leaveRequested});
        }
        lives = game.lives;
        return TrailZombieTrap();
    });
    EXPECT_TRUE(run.violations.empty()) << run.violations.front();
    ASSERT_EQ(losses.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(losses[i].player, MakePosition(1, 3));
        EXPECT_EQ(losses[i].playerPrev, MakePosition(1, 2));
        EXPECT_EQ(losses[i].trailCells, 0);
        EXPECT_FALSE(losses[i].trailZombie);
        EXPECT_FALSE(losses[i].leaveRequested);
    }
    // The last life is taken with the trail still open; the game is over.
    EXPECT_EQ(losses[2].trailCells, 3);
    EXPECT_EQ(run.result.end, "waiting");
    EXPECT_TRUE(Contains(run.report, "Final score: 0 "));
    EXPECT_TRUE(Contains(run.report, "Play again? (Y/N) "));
    EXPECT_TRUE(Contains(run.report, "\"tones\":[[330,250],[330,250],[330,250]]"));
}

TEST(WholeGameLives, EnterReplaysAtTheSameSpeedYAsksAgainAndNEndsTheProgram) {
    struct Case {
        const char* name;
        std::string answerAfterY;          // at the difficulty prompt that "Y" brings back
        std::vector<int> speeds;           // of the three games
        std::vector<std::int64_t> tickMs;  // the length of a plain tick in each game
    };
    // "3" is speed 2 (90 ms ticks) and ENTER at the replay prompt keeps it.
    // After "Y" the prompt asks again: "5" is speed 0, ENTER keeps speed 2.
    const Case kCases[] = {
        {"Y then 5", "5", {2, 2, 0}, {90, 90, 30}},
        {"Y then Enter", "Enter", {2, 2, 2}, {90, 90, 90}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ReplayAnswers replay{{"Enter", "Y", "N"}, c.answerAfterY};
        std::vector<int> speedOfGame;
        std::vector<std::int64_t> plainTickMs;
        int ticksInGame = 0;
        std::int64_t lastClock = 0;
        const WholeGameRun run = PlayWholeGame(3, OpeningKeys("3", "Right"), [&](std::int64_t) {
            auto& console = dynamic_cast<MemoryConsole&>(ActiveConsolePlatform());
            if (++ticksInGame == 1) speedOfGame.push_back(game.speed);
            // The second tick of a game follows the first at once, with no
            // prompt, tone or key wait between them: its length is the delay.
            if (ticksInGame == 2) plainTickMs.push_back(console.Clock() - lastClock);
            lastClock = console.Clock();
            if (game.lives > 0) return TrailZombieTrap();
            ticksInGame = 0;
            return replay.AtGameOver();
        });
        EXPECT_TRUE(run.violations.empty()) << run.violations.front();
        EXPECT_EQ(speedOfGame, c.speeds);
        EXPECT_EQ(plainTickMs, c.tickMs);
        EXPECT_EQ(run.result.end, "exit");
        EXPECT_EQ(run.result.exitCode, 0);
        // "N" clears the screen and leaves the cursor shown.
        EXPECT_TRUE(Contains(run.report, "\"screen\":[\"" + std::string(80, ' ') + "\""));
        EXPECT_TRUE(Contains(run.report, "\"cursor\":{\"row\":1,\"column\":1,\"visible\":true"));
    }
}

TEST(WholeGameLives, EscapeAtTheReplayPromptQuits) {
    ReplayAnswers replay{{"Esc"}};
    const WholeGameRun run = PlayWholeGame(5, OpeningKeys("5", "Right"), [&](std::int64_t) {
        return game.lives <= 0 ? replay.AtGameOver() : TrailZombieTrap();
    });
    EXPECT_TRUE(run.violations.empty()) << run.violations.front();
    EXPECT_EQ(run.result.end, "quit");
    EXPECT_EQ(run.result.exitCode, 0);
    EXPECT_TRUE(Contains(run.report, "\"screen\":[\"" + std::string(80, ' ') + "\""));
    EXPECT_TRUE(Contains(run.report, "\"cursor\":{\"row\":1,\"column\":1,\"visible\":true"));
}

TEST(WholeGameLives, TheRecordedKeysReplayAsAScriptToTheSameReport) {
    ReplayAnswers replay{{"Enter", "Y", "N"}, "2"};
    const WholeGameRun played = PlayWholeGame(42, OpeningKeys("4", "Right"), [&](std::int64_t) {
        return game.lives <= 0 ? replay.AtGameOver() : TrailZombieTrap();
    });
    ASSERT_EQ(played.result.end, "exit");
    const WholeGameRun replayed = ReplayWholeGame(42, played.keys);
    for (std::size_t i = 0; i < played.trace.size() && i < replayed.trace.size(); ++i) {
        if (played.trace[i] != replayed.trace[i]) {
            ADD_FAILURE() << "tick " << i + 1 << "\n"
                          << played.trace[i] << "\n"
                          << replayed.trace[i] << "\n"
                          << ScriptText(played.keys);
            break;
        }
    }
    EXPECT_TRUE(replayed.report == played.report);

    // The program itself, given the same keys as a script file, twice.
    const std::string scriptPath = std::string(NUV_BINARY_DIR) + "/whole_game_replay_script.txt";
    std::ofstream(scriptPath) << ScriptText(played.keys);
    std::vector<std::string> outputs;
    for (int i = 0; i < 2; ++i) {
        const std::string outPath = std::string(NUV_BINARY_DIR) + "/whole_game_replay_out.json";
        const std::string command =
            std::string(NUV_BINARY_DIR) + "/nuv-headless --seed 42 --max-ms 3600000 " + scriptPath + " >" + outPath;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(outPath);
        outputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::remove(outPath.c_str());
    }
    std::remove(scriptPath.c_str());
    EXPECT_TRUE(outputs[0] == played.report);
    EXPECT_TRUE(outputs[1] == played.report);
}

}  // namespace
}  // namespace nuv::testing
