// The program's flow over the in-memory console: start-up, the two prompts,
// the tick delay and the ends of a game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/core/us_keyboard.h"
#include "playfield/random.h"
#include "flow/run_game.h"
#include "support/game_fixture.h"

namespace nuv::testing {
namespace {

// Thrown by a tick observer to leave RunGame from inside the tick loop.
struct StopGame {};

struct GameOutcome {
    std::string end;  // "quit", "exit", "waiting", "stopped"
    int exitCode = -1;
};

class GameFlow : public GameFixture {
protected:
    ~GameFlow() override { SetTickObserver({}); }

    void Key(std::int64_t time, std::string_view name) { console.QueueKey(time, *UsKeyEvent(name)); }

    GameOutcome Play() {
        try {
            RunGame();
        } catch (const ProgramExit& exit) {
            return {LastGameEnd() == GameEnd::Quit ? "quit" : "exit", exit.exitCode};
        } catch (const MemoryConsoleStop& stop) {
            return {stop.reason};
        } catch (const StopGame&) {
            return {"stopped"};
        }
        return {"returned"};
    }

    // Ends every game after its first tick, with the given share and score.
    void EndEachGameAfterOneTick(int covered, int score) {
        SetTickObserver([this, covered, score] {
            tickClocks.push_back(console.Clock());
            game.covered = covered;
            game.score = score;
            game.lives = 0;
        });
    }

    std::vector<std::int64_t> tickClocks;
};

TEST_F(GameFlow, StartUpPreparesTheConsoleAndShowsTheDifficultyPrompt) {
    console.SetTextAttribute(15);
    console.SetCursorInfo({40, false});
    InitConsole();
    EXPECT_EQ(Play().end, "waiting");
    EXPECT_EQ(game.savedCursorSize, 40);
    EXPECT_EQ(console.CodePage(), 437u);
    EXPECT_EQ(console.Screen().Title(), "   NUV  1.1   ");
    EXPECT_EQ(console.TextAttribute(), 7);
    EXPECT_EQ(ScreenRow(23).substr(18, 41), "Difficulty level (1..5, 1=Slow, 5=Fast)? ");
    EXPECT_EQ(ScreenAttribute(23, 19), 15);
    EXPECT_EQ(CursorRow(), 23);
    EXPECT_EQ(CursorColumn(), 60);
    EXPECT_TRUE(console.CursorInfo().visible);
    EXPECT_EQ(console.CursorInfo().size, 40);
    // The cleared screen behind the intro is in the dimmed attribute.
    EXPECT_EQ(ScreenAttribute(2, 1), 7);
}

TEST_F(GameFlow, RandomIsSeededFromTheTickCount) {
    MemoryConsole seeded(1234);
    UseConsolePlatform(seeded);
    InitConsole();
    Play();
    // The same seed gives the same first draw as a generator seeded by hand.
    const std::int32_t afterGame = Random(1 << 30);
    SeedRandom(1234);
    EXPECT_EQ(Random(1 << 30), afterGame);
}

struct SpeedCase {
    const char* answer;
    int speed;
    int tickMs;
    char digit;
};

TEST_F(GameFlow, TheDigitAnsweredSetsSpeedTickDelayAndTheSpeedText) {
    constexpr SpeedCase kCases[] = {
        {"1", 4, 150, '1'}, {"2", 3, 120, '2'}, {"3", 2, 90, '3'}, {"4", 1, 60, '4'}, {"5", 0, 30, '5'},
    };
    for (const SpeedCase& c : kCases) {
        SCOPED_TRACE(c.answer);
        ResetGameState();
        MemoryConsole fresh;
        UseConsolePlatform(fresh);
        InitConsole();
        fresh.QueueKey(10, *UsKeyEvent(c.answer));
        fresh.QueueKey(1000, *UsKeyEvent("x"));
        std::vector<std::int64_t> clocks;
        SetTickObserver([&] {
            clocks.push_back(fresh.Clock());
            if (clocks.size() == 3) throw StopGame{};
        });
        try {
            RunGame();
        } catch (const StopGame&) {
        }
        ASSERT_EQ(clocks.size(), 3u);
        EXPECT_EQ(game.speed, c.speed);
        EXPECT_EQ(clocks[0], 1000 + c.tickMs);
        EXPECT_EQ(clocks[2] - clocks[1], c.tickMs);
        EXPECT_EQ(fresh.Screen().RowGlyphs(24).substr(42, 7), std::string("Speed ") + c.digit);
    }
}

TEST_F(GameFlow, EnterIsIgnoredAtTheFirstPromptAndOtherKeysWithoutFeedback) {
    Key(10, "Enter");
    Key(20, "q");
    Key(30, "6");
    Key(40, "0");
    Key(50, "2");
    Key(100, "x");
    EndEachGameAfterOneTick(0, 0);
    EXPECT_EQ(Play().end, "waiting");
    ASSERT_EQ(tickClocks.size(), 1u);
    EXPECT_EQ(game.speed, 3);
    EXPECT_EQ(tickClocks[0], 100 + 120);
}

TEST_F(GameFlow, GameOverAddsCoveredOnceAndAsksToPlayAgain) {
    Key(10, "4");
    Key(20, "x");
    EndEachGameAfterOneTick(250, 40);
    EXPECT_EQ(Play().end, "waiting");
    EXPECT_EQ(game.score, 290);
    EXPECT_EQ(ScreenRow(20).substr(29, 16), "Final score: 290");
    EXPECT_EQ(ScreenAttribute(20, 30), 15);
    EXPECT_EQ(ScreenRow(22).substr(29, 18), "Play again? (Y/N) ");
    EXPECT_EQ(CursorRow(), 22);
    EXPECT_EQ(CursorColumn(), 48);
    EXPECT_TRUE(console.CursorInfo().visible);
}

struct EndCase {
    std::vector<const char*> keys;  // after the first game has ended
    const char* end;
    int games;              // games started in all
    bool introShownAgain;   // the difficulty prompt is on the screen at the end
};

TEST_F(GameFlow, ReplayPromptAnswers) {
    const std::vector<EndCase> kCases = {
        {{"n"}, "exit", 1, false},
        {{"N"}, "exit", 1, false},
        {{"Esc"}, "quit", 1, false},
        {{"q", "z", "1", "N"}, "exit", 1, false},
        {{"y"}, "waiting", 1, true},
        {{"Y"}, "waiting", 1, true},
        {{"Enter", "x", "n"}, "exit", 2, false},
        {{"Y", "Esc"}, "quit", 1, false},
        {{"Y", "Enter", "x", "N"}, "exit", 2, false},
    };
    for (const EndCase& c : kCases) {
        SCOPED_TRACE(c.keys.front());
        ResetGameState();
        MemoryConsole fresh;
        UseConsolePlatform(fresh);
        InitConsole();
        fresh.QueueKey(10, *UsKeyEvent("2"));
        fresh.QueueKey(20, *UsKeyEvent("x"));
        std::int64_t time = 10'000;
        for (const char* key : c.keys) fresh.QueueKey(time += 10'000, *UsKeyEvent(key));
        int games = 0;
        std::vector<int> speeds;
        SetTickObserver([&] {
            ++games;
            speeds.push_back(game.speed);
            game.lives = 0;
        });
        GameOutcome outcome;
        try {
            RunGame();
        } catch (const ProgramExit& exit) {
            outcome = {LastGameEnd() == GameEnd::Quit ? "quit" : "exit", exit.exitCode};
        } catch (const MemoryConsoleStop& stop) {
            outcome = {stop.reason};
        }
        EXPECT_EQ(outcome.end, std::string(c.end));
        if (outcome.end != "waiting") {
            EXPECT_EQ(outcome.exitCode, 0);
        }
        EXPECT_EQ(games, c.games);
        for (int speed : speeds) EXPECT_EQ(speed, 3);  // ENTER keeps the speed of the game before
        const bool promptShown =
            fresh.Screen().RowGlyphs(22).substr(18, 16) == "Difficulty level";
        EXPECT_EQ(promptShown, c.introShownAgain);
        if (outcome.end != "waiting") {
            EXPECT_EQ(fresh.Screen().RowGlyphs(19), std::string(80, ' ')) << "screen cleared at the end";
            EXPECT_TRUE(fresh.CursorInfo().visible);
        }
    }
}

TEST_F(GameFlow, EscAtTheDifficultyPromptClearsShowsTheCursorAndEndsWithZero) {
    Key(10, "Esc");
    const GameOutcome outcome = Play();
    EXPECT_EQ(outcome.end, "quit");
    EXPECT_EQ(outcome.exitCode, 0);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(ScreenRow(row), std::string(80, ' ')) << row;
    EXPECT_TRUE(console.CursorInfo().visible);
}

TEST_F(GameFlow, EscDuringAGameClearsShowsTheCursorAndEndsWithZero) {
    Key(10, "5");
    Key(20, "x");
    int ticks = 0;
    SetTickObserver([&] {
        if (++ticks == 3) Key(console.Clock(), "Esc");
    });
    const GameOutcome outcome = Play();
    EXPECT_EQ(outcome.end, "quit");
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(ticks, 3);  // the next tick's input ended it
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(ScreenRow(row), std::string(80, ' ')) << row;
    EXPECT_TRUE(console.CursorInfo().visible);
}

TEST_F(GameFlow, EnterAfterAGameKeepsTheSpeedAtTheDifficultyPrompt) {
    Key(10, "5");
    Key(20, "x");
    Key(10'000, "y");
    Key(20'000, "Enter");
    Key(30'000, "x");
    std::vector<int> speeds;
    SetTickObserver([&] {
        speeds.push_back(game.speed);
        game.lives = 0;
    });
    EXPECT_EQ(Play().end, "waiting");
    EXPECT_EQ(speeds, (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace nuv::testing
