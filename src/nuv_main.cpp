// The game on the native console: a VT terminal on POSIX systems, the Win32
// console on Windows.
#include "console/native_console.h"
#include "console/console.h"
#include "flow/run_game.h"

int main() {
    return nuv::RunOnNativeConsole([] {
        nuv::InitConsole();
        nuv::RunGame();
    });
}
