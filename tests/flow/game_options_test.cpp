// The choices made before the first screen: a speed that skips the first
// prompt, a seed that replaces the tick count, and silent tones that keep
// their time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/core/us_keyboard.h"
#include "flow/run_game.h"
#include "headless/headless_run.h"
#include "support/game_fixture.h"

namespace nuv::testing {
namespace {

// Thrown by a tick observer to leave RunGame from inside the tick loop.
struct StopGame {};

class GameOptionsTest : public GameFixture {
protected:
    ~GameOptionsTest() override { SetTickObserver({}); }

    void Key(std::int64_t time, std::string_view name) { console.QueueKey(time, *UsKeyEvent(name)); }

    // Plays until the game waits for a key that is not coming, or ends.
    std::string Play(const GameOptions& options) {
        try {
            RunGame(options);
        } catch (const ProgramExit&) {
            return "ended";
        } catch (const MemoryConsoleStop& stop) {
            return stop.reason;
        } catch (const StopGame&) {
            return "stopped";
        }
        return "returned";
    }

    // A fresh console whose tick count starts at `tickCount`, for a second game in one test.
    void Restart(std::uint32_t tickCount) {
        ResetGameState();
        console = MemoryConsole(tickCount);
        UseConsolePlatform(console);
        InitConsole();
    }
};

GameOptions AtSpeed(int choice) {
    GameOptions options;
    options.speed = choice;
    return options;
}

GameOptions Seeded(std::optional<std::uint32_t> seed) {
    GameOptions options;
    options.seed = seed;
    return options;
}

GameOptions Muted(bool mute) {
    GameOptions options;
    options.mute = mute;
    return options;
}

struct SpeedCase {
    int choice;
    int speed;
    int tickMs;
};

TEST_F(GameOptionsTest, AChosenSpeedStartsTheFirstGameWithoutThePrompt) {
    constexpr SpeedCase kCases[] = {{1, 4, 150}, {2, 3, 120}, {3, 2, 90}, {4, 1, 60}, {5, 0, 30}};
    for (const SpeedCase& c : kCases) {
        SCOPED_TRACE(c.choice);
        Restart(0);
        Key(100, "x");
        std::vector<std::int64_t> clocks;
        SetTickObserver([&] {
            clocks.push_back(console.Clock());
            if (clocks.size() == 2) throw StopGame{};
        });
        ASSERT_EQ(Play(AtSpeed(c.choice)), "stopped");
        EXPECT_EQ(game.speed, c.speed);
        // The field waited for the first key, and nothing asked for a digit before it.
        ASSERT_EQ(clocks.size(), 2u);
        EXPECT_EQ(clocks[0], 100 + c.tickMs);
        EXPECT_EQ(clocks[1] - clocks[0], c.tickMs);
        EXPECT_EQ(ScreenRow(25).substr(42, 7), "Speed " + std::to_string(c.choice));
        EXPECT_FALSE(console.CursorInfo().visible);
    }
}

struct ReplayCase {
    std::vector<const char*> keys;  // at the replay prompt after the first game
    int games;                      // games played in all
    int secondSpeed;                // the speed of the second game
};

TEST_F(GameOptionsTest, AfterTheFirstGameThePromptsAreAsWithoutAChosenSpeed) {
    const std::vector<ReplayCase> kCases = {
        {{"Enter", "x"}, 2, 3},       // ENTER plays again at once at the chosen speed
        {{"Y", "Enter", "x"}, 2, 3},  // "Y" asks, and ENTER there keeps the chosen speed
        {{"y", "1", "x"}, 2, 4},      // "y" asks, and "1" changes it
        {{"n"}, 1, 0},
    };
    for (const ReplayCase& c : kCases) {
        SCOPED_TRACE(c.keys.front());
        Restart(0);
        Key(100, "x");
        std::int64_t time = 10'000;
        for (const char* key : c.keys) Key(time += 10'000, key);
        std::vector<int> speeds;
        SetTickObserver([&] {
            speeds.push_back(game.speed);
            game.lives = 0;
        });
        EXPECT_EQ(Play(AtSpeed(2)), c.games == 2 ? "waiting" : "ended");
        ASSERT_EQ(static_cast<int>(speeds.size()), c.games);
        EXPECT_EQ(speeds[0], 3);
        if (c.games == 2) {
            EXPECT_EQ(speeds[1], c.secondSpeed);
        }
    }
}

TEST_F(GameOptionsTest, AChosenSeedPlaysTheGameOfThatTickCount) {
    struct Run {
        std::uint32_t tickCount;
        std::optional<std::uint32_t> seed;
    };
    auto play = [this](const Run& run) {
        Restart(run.tickCount);
        Key(10, "3");
        Key(20, "Down");
        Key(3000, "Right");
        std::vector<std::string> trace;
        SetTickObserver([&] {
            trace.push_back(headless::StateFields());
            if (trace.size() == 150) throw StopGame{};
        });
        EXPECT_EQ(Play(Seeded(run.seed)), "stopped");
        return trace;
    };
    const std::vector<std::string> byTickCount = play({42, std::nullopt});
    EXPECT_EQ(play({9999, 42}), byTickCount);
    EXPECT_EQ(play({42, 42}), byTickCount);
    // The seed, not the tick count, decides: another seed is another game.
    EXPECT_NE(play({42, 43}), byTickCount);
}

TEST_F(GameOptionsTest, MutedTonesAreSilencesOfTheSameLength) {
    auto play = [this](bool mute) {
        Restart(0);
        Key(10, "3");
        Key(20, "x");
        std::vector<std::int64_t> clocks;
        // A contact after the first tick: the second tick loses a life, with its tone.
        SetTickObserver([&] {
            clocks.push_back(console.Clock());
            if (clocks.size() == 1) game.playerHit = true;
            if (clocks.size() == 3) throw StopGame{};
        });
        EXPECT_EQ(Play(Muted(mute)), "stopped");
        return clocks;
    };
    const std::vector<std::int64_t> withSound = play(false);
    EXPECT_EQ(console.Tones(), (std::vector<RecordedTone>{{330, 250}}));
    EXPECT_EQ(game.lives, 2);
    const std::vector<std::int64_t> muted = play(true);
    EXPECT_TRUE(console.Tones().empty());
    EXPECT_EQ(game.lives, 2);
    EXPECT_EQ(muted, withSound);
}

}  // namespace
}  // namespace nuv::testing
