#include "server/game_verifier.h"

#include <sstream>
#include <variant>

#include "console/console.h"
#include "console/memory/memory_console.h"
#include "console/script/key_script.h"
#include "flow/run_game.h"
#include "flow/text_format.h"
#include "playfield/game_state.h"
#include "playfield/playfield.h"

namespace nuv::server {

namespace {

// The share as the status line writes it, without the blanks that align it there.
std::string CoveredText(std::int32_t covered) {
    const std::string text = FormatFixed(static_cast<double>(covered) / kInteriorCells * 100.0, 2);
    return text.substr(text.find_first_not_of(' '));
}

// Speed 0 is the fastest game, difficulty 5.
int DifficultyOfSpeed(std::int32_t speed) { return 5 - speed; }

}  // namespace

VerifiedGames Verify(std::string_view recording, const VerifyLimits& limits) {
    VerifiedGames verified;
    std::istringstream in{std::string(recording)};
    auto read = ReadScript(in);
    if (const auto* error = std::get_if<ScriptError>(&read)) {
        verified.error = error->message;
        return verified;
    }
    const KeyScript& script = std::get<KeyScript>(read);
    if (!script.recording) {
        verified.error = "not a recording: its first line must be \"# nuv recording 1\"";
        return verified;
    }
    const std::uint32_t seed = script.seed.value_or(0);

    ResetGameState();
    MemoryConsole console(seed, limits.maxPlayMs);
    for (const ScriptedKey& key : script.keys) console.QueueScripted(key);
    UseConsolePlatform(console);

    // A game is over once a tick leaves it without lives: the final score
    // follows at once, with no input or time in between.
    std::int64_t ticksBefore = 0;
    std::int64_t ticks = 0;
    SetTickObserver([&] {
        ++ticks;
        if (game.lives > 0) return;
        VerifiedGame finished;
        finished.game = static_cast<int>(verified.games.size()) + 1;
        finished.seed = seed;
        finished.speed = DifficultyOfSpeed(game.speed);
        finished.score = game.score + game.covered;
        finished.level = game.level;
        finished.covered = CoveredText(game.covered);
        finished.ticks = ticks - ticksBefore;
        ticksBefore = ticks;
        verified.games.push_back(std::move(finished));
    });
    std::string end;
    try {
        InitConsole();
        // As nuv-headless plays it: the console's tick count is the seed.
        GameOptions options;
        options.speed = script.speed;
        RunGame(options);
    } catch (const ProgramExit&) {
        end = "exit";
    } catch (const MemoryConsoleStop& stop) {
        end = stop.reason;
    }
    SetTickObserver({});

    if (end == "timeout") {
        verified.games.clear();
        verified.error = "the replay passes the limit of play (ten hours of the game's clock)";
    } else if (verified.games.empty()) {
        verified.error = "the recording holds no finished game";
    }
    return verified;
}

}  // namespace nuv::server
