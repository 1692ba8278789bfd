// Writes the key script of the terminal-output benchmark's game. The game is
// seeded and the in-memory console's clock is virtual, so a script prefix
// always plays out the same way: the finder grows the script one trail at a
// time, trying many random sweeps (walk, leave the line, turn up to three
// times) from where the prefix leaves the player and keeping the one that
// claims most without losing a life. It stops once a level change is behind it
// and enough ticks have been played, and ends the script with ESC.
//
//   nuv_find_game_script SEED TICKS > bench/terminal_game.keys
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/core/console.h"
#include "console/memory/memory_console.h"
#include "flow/run_game.h"
#include "console/script/key_script.h"
#include "playfield/game_state.h"

namespace nuv::bench {
namespace {

constexpr int kTickMs = 30;  // the fastest speed, answered with "5"
constexpr int kCandidates = 400;

struct TimedName {
    std::int64_t timeMs;
    std::string key;
};

struct StopHere {};

struct Outcome {
    GameState state;
    std::vector<std::int64_t> tickClocks;  // the clock at the end of each tick
    std::vector<int> tickCovered;          // covered at the end of each tick
    std::int64_t clock = 0;
    bool waiting = false;  // the game waits for a key no script line gives
};

Outcome Play(std::uint32_t seed, const std::vector<TimedName>& script, int stopTick) {
    ResetGameState();
    MemoryConsole console(seed, 3'600'000);
    for (const TimedName& line : script) {
        ConsoleKeyEvent key;
        if (!nuv::ParseScriptKey(line.key, key)) std::abort();
        console.QueueKey(line.timeMs, key);
    }
    UseConsolePlatform(console);
    Outcome outcome;
    SetTickObserver([&] {
        outcome.tickClocks.push_back(console.Clock());
        outcome.tickCovered.push_back(game.covered);
        if (static_cast<int>(outcome.tickClocks.size()) >= stopTick) throw StopHere{};
    });
    try {
        InitConsole();
        RunGame();
    } catch (const StopHere&) {
    } catch (const ProgramExit&) {
    } catch (const MemoryConsoleStop& stop) {
        outcome.waiting = stop.reason == "waiting";
    }
    SetTickObserver({});
    outcome.state = game;
    outcome.clock = console.Clock();
    return outcome;
}

const char* const kDirections[] = {"Up", "Down", "Left", "Right"};

}  // namespace
}  // namespace nuv::bench

int main(int argc, char** argv) {
    using namespace nuv;
    using namespace nuv::bench;
    const std::uint32_t seed = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1;
    const int wantedTicks = argc > 2 ? std::atoi(argv[2]) : 400;
    std::mt19937 draw(seed);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(draw); };

    std::vector<TimedName> script = {{10, "5"}, {20, "Right"}};
    // Up to the end of tick `ticks` the game is decided.
    int ticks = 1;
    for (int round = 0; round < 300; ++round) {
        const Outcome now = Play(seed, script, ticks);
        if (now.waiting) {
            // A completed level waits for its first key.
            script.push_back({now.clock + 100, "Right"});
            std::fprintf(stderr, "level %d at tick %d\n", now.state.level, ticks);
            continue;
        }
        if (now.state.level >= 2 && ticks >= wantedTicks) break;
        if (static_cast<int>(now.tickClocks.size()) < ticks) {
            std::fprintf(stderr, "the game ended before tick %d\n", ticks);
            return 1;
        }
        const std::int64_t base = now.tickClocks.back();
        const GameState before = now.state;
        // The key for the k-th tick from here (k >= 1) is taken by that tick.
        const auto keyTime = [&](int k) { return base + static_cast<std::int64_t>(k - 1) * kTickMs + 1; };

        std::vector<TimedName> best;
        int bestScore = 0;
        int bestTicks = 0;
        for (int candidate = 0; candidate < kCandidates; ++candidate) {
            std::vector<std::pair<int, const char*>> sweep;  // (k, key)
            int k = 1;
            sweep.push_back({k, kDirections[pick(0, 3)]});
            k += pick(0, 40);
            sweep.push_back({k, "Space"});
            ++k;
            const int legs = pick(1, 4);
            for (int leg = 0; leg < legs; ++leg) {
                sweep.push_back({k, kDirections[pick(0, 3)]});
                k += pick(1, 24);
            }
            std::vector<TimedName> trial = script;
            for (const auto& [at, name] : sweep) trial.push_back({keyTime(at), name});
            const Outcome after = Play(seed, trial, ticks + k + 30);
            const bool levelDone = after.waiting && after.state.level > before.level;
            int closedAt = 0;  // ticks from here to the tick that closed the trail
            for (std::size_t t = static_cast<std::size_t>(ticks); t < after.tickCovered.size(); ++t) {
                if (closedAt == 0 && after.tickCovered[t] > before.covered) closedAt = static_cast<int>(t + 1) - ticks;
            }
            if (levelDone) closedAt = static_cast<int>(after.tickClocks.size() + 1) - ticks;
            if (closedAt == 0) continue;
            // A life lost before the close makes the sweep useless.
            const Outcome atClose = levelDone ? after : Play(seed, trial, ticks + closedAt);
            if (!levelDone && atClose.state.lives < before.lives) continue;
            const int gain = levelDone ? 1287 : atClose.state.covered - before.covered;
            // Prefer big claims, but keep the level for later until some trails are cut.
            const int score = levelDone && ticks < wantedTicks / 3 ? 50 : gain;
            if (score > bestScore) {
                bestScore = score;
                bestTicks = closedAt;
                best.clear();
                for (const auto& [at, name] : sweep) {
                    if (at <= closedAt) best.push_back({keyTime(at), name});
                }
            }
        }
        if (best.empty()) {
            // Nothing works from here: walk on a little and let the enemies move.
            script.push_back({keyTime(1), kDirections[pick(0, 3)]});
            ticks += 10;
            std::fprintf(stderr, "tick %d: no sweep\n", ticks);
            continue;
        }
        script.insert(script.end(), best.begin(), best.end());
        ticks += bestTicks;
        std::fprintf(stderr, "tick %d: score %d\n", ticks, bestScore);
    }
    const Outcome end = Play(seed, script, ticks);
    script.push_back({end.tickClocks.back() + 1, "Esc"});
    std::printf(
        "# The terminal-output benchmark's game, seed %u: %d ticks at the fastest speed,\n"
        "# written by nuv_find_game_script %u %d. Replay: nuv-headless --seed %u FILE\n",
        seed, ticks + 1, seed, wantedTicks, seed);
    for (const TimedName& line : script)
        std::printf("%lld %s\n", static_cast<long long>(line.timeMs), line.key.c_str());
    return 0;
}
