// The game in a web page: run after run on the page's console, with the
// options of the page's address. The end of a program (ESC, or "N" at the
// replay prompt) is shown on the page, and the next key starts the program
// again from its start-up. A recording opened on the page (picked, dropped, or
// named by ?replay=URL) is shown through the replay input above the page's
// console, at the pace of ?rate=N, and the game starts again after it.
// The game (not a replay, whose keys are the viewer's) runs through the hold
// layer, as on a terminal: pause, help, and the wait for a key after the page
// was hidden or too small. Each such run is a session, recorded as it is
// played and handed line by line to the page, which keeps every final score
// in its table with the session's recording that replays to it.
#include <optional>
#include <string>

#include "console/core/console.h"
#include "console/stack/console_layers.h"
#include "console/recording/recording_lines.h"
#include "console/web/web_console.h"
#include "frontend/command_line.h"
#include "frontend/game_start.h"
#include "frontend/page_query.h"
#include "flow/run_game.h"
#include "playfield/status_line.h"
#include "playfield/game_state.h"

namespace {

// The session's recording goes to the page, a line at a time.
class PageSessionLines final : public nuv::RecordingLines {
public:
    explicit PageSessionLines(nuv::web::WebConsole& console) : console_(console) {}
    void WriteLine(const std::string& text) override { console_.KeepSessionLine(text); }
    bool Failed() const override { return false; }

private:
    nuv::web::WebConsole& console_;
};

}  // namespace

int main() {
    static nuv::web::WebConsole console;
    const nuv::PageQuery query = nuv::ReadPageQuery(console.AddressQuery());
    for (const std::string& note : query.notes) console.ShowMessage(note);
    if (query.replay) console.FetchRecording(*query.replay);
    const std::string version = nuv::VersionLine();
    PageSessionLines sessionLines(console);
    for (;;) {
        console.Reset();
        // In a page Ctrl-Z does nothing and Ctrl-C is the browser's copy: the
        // help names neither. The end of a replay is said on the page, which
        // then waits for its own key.
        nuv::ConsoleLayers layers({
            .holds = {.suspendKey = false, .stopKey = false},
            .replayPaceStep = query.rateStep,
            .awaitKeyAfterReplay = false,
            .replayState = [](int paceStep, bool paused, bool atEnd) { console.ShowReplayState(paceStep, paused, atEnd); },
        });
        const std::optional<nuv::web::WebConsole::Recording> recording = console.TakeRecording();
        if (recording) {
            if (const auto error = layers.ShowRecording(recording->name, recording->text)) {
                console.ShowMessage(*error + "; not played.");
                continue;
            }
        }
        if (!recording) {
            layers.RecordTo(sessionLines, {query.game.seed, query.game.speed, version, console.UtcDateNow()});
            console.StartSession(version, nuv::CoveredShareText);
        }
        const nuv::GameOptions game = nuv::StartOptions(query.game, layers.Replay());
        nuv::ResetGameState();
        try {
            layers.Run(console, [&] {
                nuv::InitConsole();
                nuv::RunGame(game);
            });
        } catch (const nuv::ProgramExit&) {
        }
        if (recording) console.HideReplayState();
        console.EndSession();
        // A recording whose check line this game does not meet stops there, and says so.
        if (const auto mismatch = layers.MismatchText()) console.ShowMessage(*mismatch + ".");
        if (!console.RecordingWaiting()) console.WaitForNewRun(recording.has_value());
    }
}
