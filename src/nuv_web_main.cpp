// The game in a web page: run after run on the page's console, with the
// options of the page's address. The end of a program (ESC, or "N" at the
// replay prompt) is shown on the page, and the next key starts the program
// again from its start-up. A recording opened on the page (picked, dropped, or
// named by ?replay=URL) is shown through the replay input above the page's
// console, at the pace of ?rate=N, and the game starts again after it.
// The game (not a replay, whose keys are the viewer's) runs through the hold
// layer, as on a terminal: pause, help, and the wait for a key after the page
// was hidden or too small.
#include <variant>

#include "base/message_text.h"
#include "console/console.h"
#include "console/hold/hold_layer.h"
#include "console/script/key_script.h"
#include "console/recording/replay_console.h"
#include "console/web/web_console.h"
#include "flow/page_query.h"
#include "flow/run_game.h"
#include "playfield/game_state.h"

namespace {

void RunProgram(nuv::ConsolePlatform& console, const nuv::GameOptions& game) {
    nuv::ResetGameState();
    nuv::UseConsolePlatform(console);
    try {
        nuv::InitConsole();
        nuv::RunGame(game);
    } catch (const nuv::ProgramExit&) {
    }
}

// Shows a recording; false, with the fault said on the page, when it is no recording.
bool Replay(nuv::web::WebConsole& console, const nuv::web::WebConsole::Recording& recording,
            const nuv::PageQuery& query) {
    const auto read = nuv::ReadScript(recording.text);
    if (const auto* error = std::get_if<nuv::ScriptError>(&read)) {
        console.ShowMessage(nuv::EscapeToken(recording.name) + ": " + error->message + "; not played.");
        return false;
    }
    const auto& script = std::get<nuv::KeyScript>(read);
    nuv::ReplayConsole replay(console, script);
    replay.SetPaceStep(query.rateStep);
    replay.ShowStateWith(
        [&console](int paceStep, bool paused, bool atEnd) { console.ShowReplayState(paceStep, paused, atEnd); });
    nuv::GameOptions game = query.game;
    game.seed = script.seed.value_or(0);
    game.speed = script.speed;
    RunProgram(replay, game);
    console.HideReplayState();
    return true;
}

}  // namespace

int main() {
    static nuv::web::WebConsole console;
    const nuv::PageQuery query = nuv::ReadPageQuery(console.AddressQuery());
    for (const std::string& note : query.notes) console.ShowMessage(note);
    if (query.replay) console.FetchRecording(*query.replay);
    for (;;) {
        console.Reset();
        if (const auto recording = console.TakeRecording()) {
            if (Replay(console, *recording, query) && !console.RecordingWaiting()) {
                console.WaitForNewRun(true);
            }
            continue;
        }
        // In a page Ctrl-Z does nothing and Ctrl-C is the browser's copy: the
        // help names neither.
        nuv::HoldLayer hold(console, nuv::HoldOptions{.suspendKey = false, .stopKey = false});
        RunProgram(hold, query.game);
        if (!console.RecordingWaiting()) console.WaitForNewRun();
    }
}
