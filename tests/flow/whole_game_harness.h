// Whole games on the real RunGame, through the headless runner's in-memory
// console. A pilot looks at the game after every tick and names the keys to
// press next; the harness queues them at least one millisecond after the
// present virtual time, so each is read by the next tick (or by the prompt
// that follows a finished game). Every key pressed is recorded with its time:
// replayed as a plain script, the recording must give the same game, byte for
// byte.
//
// Why not at the present time itself: the tick that has just ended read its
// key right after its pause, at this very clock value. A key queued at that
// time live is only seen by the next tick, but the same key in a script is
// already there for the tick that has just ended, and the replay would part
// from the game it recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "console/core/console.h"
#include "console/memory/memory_console.h"
#include "headless/headless_run.h"
#include "console/script/key_script.h"
#include "playfield/game_state.h"
#include "support/invariants.h"

namespace nuv::testing {

// A key for the harness to press, `delayMs` after the present virtual time
// (one millisecond at the least).
struct PilotKey {
    std::string name;
    std::int64_t delayMs = 0;
};

// Called after every tick with the number of that tick (from 1 over the run).
using Pilot = std::function<std::vector<PilotKey>(std::int64_t tick)>;

// A key of a script: pressed and released at `timeMs`.
struct TimedKey {
    std::int64_t timeMs = 0;
    std::string name;
};

struct WholeGameRun {
    headless::RunResult result;
    std::string report;                   // the runner's final JSON line
    std::vector<TimedKey> keys;           // every key pressed, with its time
    std::vector<std::string> violations;  // "tick N: ..." for broken invariants
    std::vector<std::string> trace;       // the clock and the state after every tick
};

inline ConsoleKeyEvent PilotKeyEvent(const std::string& name) {
    ConsoleKeyEvent key;
    EXPECT_TRUE(nuv::ParseScriptKey(name, key)) << "no such key: " << name;
    return key;
}

// The difficulty answer at 100 ms and the key that starts play at 200 ms.
inline std::vector<TimedKey> OpeningKeys(const std::string& difficulty, const std::string& first) {
    return {{100, difficulty}, {200, first}};
}

inline WholeGameRun PlayWholeGame(std::uint32_t seed, const std::vector<TimedKey>& opening, const Pilot& pilot,
                                  std::int64_t maxMs = 3'600'000) {
    WholeGameRun run;
    run.keys = opening;
    std::vector<nuv::ScriptedKey> script;
    for (const TimedKey& key : opening) script.push_back({key.timeMs, PilotKeyEvent(key.name), 0});
    std::int64_t tick = 0;
    std::ostringstream out;
    headless::RunOptions options;
    options.seed = seed;
    options.maxMs = maxMs;
    run.result = headless::RunHeadless(options, script, out, [&] {
        ++tick;
        auto& console = dynamic_cast<MemoryConsole&>(ActiveConsolePlatform());
        run.trace.push_back(std::to_string(console.Clock()) + " " + headless::StateFields());
        if (run.violations.size() < 10) {
            for (const std::string& violation : CheckInvariants(console.Screen()))
                run.violations.push_back("tick " + std::to_string(tick) + ": " + violation);
        }
        if (!pilot) return;
        for (const PilotKey& key : pilot(tick)) {
            const std::int64_t time = console.Clock() + std::max<std::int64_t>(key.delayMs, 1);
            console.QueueKey(time, PilotKeyEvent(key.name));
            run.keys.push_back({time, key.name});
        }
    });
    run.report = out.str();
    return run;
}

// The same game from the recorded keys alone, with no pilot.
inline WholeGameRun ReplayWholeGame(std::uint32_t seed, const std::vector<TimedKey>& keys,
                                    std::int64_t maxMs = 3'600'000) {
    return PlayWholeGame(seed, keys, {}, maxMs);
}

// The keys as a script for nuv-headless.
inline std::string ScriptText(const std::vector<TimedKey>& keys) {
    std::string text;
    for (const TimedKey& key : keys) text += std::to_string(key.timeMs) + " " + key.name + "\n";
    return text;
}

}  // namespace nuv::testing
