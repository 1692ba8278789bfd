// A whole game played through the hold layer twice: once straight, once with
// pauses, help and a resume at the prompt, in the wait for the first key and
// in play, every key after a hold coming that much later. The game must not
// tell them apart: the same state, screen and tick count after every tick.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "console/core/console.h"
#include "console/hold/hold_layer.h"
#include "console/memory/memory_console.h"
#include "console/script/key_script.h"
#include "console/core/us_keyboard.h"
#include "flow/run_game.h"
#include "headless/headless_run.h"
#include "playfield/game_state.h"
#include "support/file_text.h"

namespace nuv {
namespace {

struct TickRecord {
    std::string state;
    std::string screen;
    std::uint32_t tickCount = 0;
    friend bool operator==(const TickRecord&, const TickRecord&) = default;
};

struct HeldRun {
    std::vector<TickRecord> ticks;
    std::string end;
};

// A hold that starts at `timeMs` and lasts `lengthMs`: "p" to "p", "?" to a
// key, or a resume reported by the backend to a key.
struct InsertedHold {
    std::int64_t timeMs;
    std::int64_t lengthMs;
    const char* startKey;  // nullptr: a resume
    const char* endKey;
};

std::vector<ScriptedKey> BenchGameScript() {
    auto read = ReadKeyScript(testing::ReadFileText(NUV_SOURCE_DIR "/bench/terminal_game.keys"));
    EXPECT_TRUE(std::holds_alternative<std::vector<ScriptedKey>>(read));
    return std::get<std::vector<ScriptedKey>>(read);
}

HeldRun Play(const std::vector<ScriptedKey>& script, const std::vector<InsertedHold>& holds) {
    ResetGameState();
    MemoryConsole console(1);
    HoldLayer hold(console, {.suspendKey = true});
    std::int64_t shift = 0;
    std::size_t next = 0;
    for (const ScriptedKey& key : script) {
        for (; next < holds.size() && holds[next].timeMs <= key.timeMs; ++next) {
            const InsertedHold& h = holds[next];
            if (h.startKey != nullptr) {
                console.QueueKey(h.timeMs + shift, *UsKeyEvent(h.startKey));
            } else {
                console.QueueEvent(h.timeMs + shift, {ConsoleEventType::Resumed, {}});
            }
            console.QueueKey(h.timeMs + shift + h.lengthMs, *UsKeyEvent(h.endKey));
            shift += h.lengthMs;
        }
        console.QueueKey(key.timeMs + shift, key.key, key.pressLengthMs);
    }
    UseConsolePlatform(hold);
    HeldRun run;
    SetTickObserver([&] {
        const ScreenBuffer& screen = console.Screen();
        std::string cells;
        for (const ConsoleCell& cell : console.ReadCells({0, 0}, 80 * 25)) {
            cells += static_cast<char>(cell.glyph);
            cells += static_cast<char>(cell.attribute);
        }
        cells += std::to_string(screen.Cursor().row) + "," + std::to_string(screen.Cursor().column);
        run.ticks.push_back({headless::StateFields(), cells, hold.TickCount()});
    });
    try {
        InitConsole();
        RunGame();
    } catch (const ProgramExit& exit) {
        run.end = "exit " + std::to_string(exit.exitCode);
    } catch (const MemoryConsoleStop& stop) {
        run.end = stop.reason;
    }
    SetTickObserver({});
    return run;
}

TEST(HeldGame, PausesHelpAndResumesChangeNothingInTheGame) {
    const std::vector<ScriptedKey> script = BenchGameScript();
    ASSERT_FALSE(script.empty());
    // The script answers the prompt at 10 and starts play at 20; its keys
    // then come every few hundred milliseconds up to ESC at 20521.
    const std::vector<InsertedHold> holds = {
        {5, 3'000, "p", "p"},             // at the difficulty prompt
        {15, 2'000, "?", "x"},            // in the wait for the first key
        {1'003, 60'000, "p", "p"},        // in play: a long pause
        {2'517, 4'000, "F1", "Space"},    // help in play
        {4'001, 9'000, nullptr, "Down"},  // back after a stop
        {7'777, 1'234, "Pause", "p"},
    };
    const HeldRun straight = Play(script, {});
    const HeldRun held = Play(script, holds);
    EXPECT_EQ(straight.end, "exit 0");
    EXPECT_EQ(held.end, straight.end);
    EXPECT_GT(straight.ticks.size(), 400u);
    ASSERT_EQ(held.ticks.size(), straight.ticks.size());
    for (std::size_t tick = 0; tick < straight.ticks.size(); ++tick) {
        ASSERT_TRUE(held.ticks[tick] == straight.ticks[tick]) << "tick " << tick + 1 << "\n"
                                                              << straight.ticks[tick].state << "\n"
                                                              << held.ticks[tick].state;
    }
}

}  // namespace
}  // namespace nuv
