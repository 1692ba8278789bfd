// The game in a web page: run after run on the page's console, with the
// options of the page's address. The end of a program (ESC, or "N" at the
// replay prompt) is shown on the page, and the next key starts the program
// again from its start-up.
#include "console/console.h"
#include "console/web/web_console.h"
#include "flow/page_query.h"
#include "flow/run_game.h"
#include "playfield/game_state.h"

int main() {
    static nuv::web::WebConsole console;
    const nuv::PageQuery query = nuv::ReadPageQuery(console.AddressQuery());
    for (const std::string& note : query.notes) console.ShowMessage(note);
    for (;;) {
        console.Reset();
        nuv::ResetGameState();
        nuv::UseConsolePlatform(console);
        try {
            nuv::InitConsole();
            nuv::RunGame(query.game);
        } catch (const nuv::ProgramExit&) {
        }
        console.WaitForNewRun();
    }
}
