#include "replay/checked_run.h"

#include <utility>

#include "console/core/console.h"
#include "flow/run_game.h"
#include "playfield/game_state.h"

namespace nuv {

CheckedRun::CheckedRun(MemoryConsole& console, std::vector<RecordedCheck> checks)
    : checked_(console, std::move(checks),
               [](const RecordedCheck& check) { throw RecordingMismatch{check.lineNumber}; }) {}

CheckedRunEnd CheckedRun::Play(ConsolePlatform& top, std::optional<int> speed) {
    ResetGameState();
    UseConsolePlatform(top);
    CheckedRunEnd result;
    try {
        InitConsole();
        GameOptions options;
        options.speed = speed;
        RunGame(options);
    } catch (const ProgramExit& exit) {
        result.end = LastGameEnd() == GameEnd::Quit ? "quit" : "exit";
        result.exitCode = exit.exitCode;
    } catch (const MemoryConsoleStop& stop) {
        result.end = stop.reason;
    } catch (const RecordingMismatch& mismatch) {
        result.end = "mismatch";
        result.mismatchLine = mismatch.lineNumber;
    }
    // A run stopped on purpose ("enough") was never meant to reach the rest.
    if (result.end != "timeout" && result.end != "mismatch" && result.end != "enough" &&
        checked_.FirstUnmet() != nullptr) {
        result.end = "mismatch";
        result.mismatchLine = checked_.FirstUnmet()->lineNumber;
    }
    return result;
}

}  // namespace nuv
