// The game in a web page: run after run on the page's console. The end of a
// program (ESC, or "N" at the replay prompt) is shown on the page, and the
// next key starts the program again from its start-up.
#include "console/console.h"
#include "console/web/web_console.h"
#include "flow/run_game.h"
#include "playfield/game_state.h"

int main() {
    static nuv::web::WebConsole console;
    for (;;) {
        console.Reset();
        nuv::ResetGameState();
        nuv::UseConsolePlatform(console);
        try {
            nuv::InitConsole();
            nuv::RunGame();
        } catch (const nuv::ProgramExit&) {
        }
        console.WaitForNewRun();
    }
}
