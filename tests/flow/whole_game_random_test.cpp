// Long games on the real RunGame with keys from a seeded random source mixed
// into the capturing pilot's: thousands of ticks over many seeds, game after
// game through the replay prompt, with every rule between two ticks checked
// after each of them. The run must end where the script ends it, by ESC.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "playfield/game_state.h"
#include "whole_game_cut_pilot.h"
#include "whole_game_harness.h"

namespace nuv::testing {
namespace {

constexpr std::int64_t kTicksPerRun = 4000;

// Every key that means something during play but ESC, and one that does not.
const std::vector<std::string> kPlayKeys = {"Up", "Down", "Left", "Right", "8",     "2",     "4", "6",
                                            "H",  "P",    "K",    "M",     "Space", "Enter", "a"};

struct RandomRun {
    WholeGameRun run;
    int games = 1;
    int maxLevel = 1;
    int captures = 0;
};

RandomRun PlayRandomly(std::uint32_t seed) {
    RandomRun result;
    std::mt19937 keys(seed);
    CutPilot pilot(8, 4);
    int covered = 0;
    result.run = PlayWholeGame(seed, OpeningKeys("5", "Right"), [&](std::int64_t tick) -> std::vector<PilotKey> {
        if (tick >= kTicksPerRun) return {{"Esc"}};
        result.maxLevel = std::max(result.maxLevel, game.level);
        result.captures += game.covered > covered;
        covered = game.covered;
        if (game.lives <= 0) {
            // ENTER plays on at once; "Y" brings the intro and the prompt back.
            ++result.games;
            covered = 0;
            if (keys() % 2 == 0) return {{"Enter"}, {"Right", 1000}};
            return {{"Y"}, {std::to_string(1 + keys() % 5), 500}, {"Down", 1000}};
        }
        if (keys() % 100 < 15) return {{kPlayKeys[keys() % kPlayKeys.size()], static_cast<std::int64_t>(keys() % 40)}};
        return pilot();
    });
    return result;
}

TEST(WholeGameRandom, EveryRuleHoldsAfterEveryTickOfLongRandomGames) {
    int games = 0;
    int captures = 0;
    for (std::uint32_t seed = 100; seed < 108; ++seed) {
        SCOPED_TRACE(seed);
        const RandomRun played = PlayRandomly(seed);
        EXPECT_TRUE(played.run.violations.empty()) << played.run.violations.front();
        EXPECT_EQ(played.run.result.end, "quit");
        EXPECT_EQ(played.run.result.exitCode, 0);
        EXPECT_EQ(played.run.result.ticks, kTicksPerRun);
        games += played.games;
        captures += played.captures;
    }
    // The runs went through the replay prompt and captured along the way.
    EXPECT_GT(games, 50);
    EXPECT_GT(captures, 200);
}

}  // namespace
}  // namespace nuv::testing
