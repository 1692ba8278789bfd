// Placeholder until the terminal backend lands: runs the game on an in-memory console.
#include "console/console.h"
#include "console/memory/memory_console.h"
#include "console/native_console.h"

namespace nuv {

int RunOnNativeConsole(const std::function<void()>& program) {
    MemoryConsole console;
    UseConsolePlatform(console);
    try {
        program();
    } catch (const ProgramExit& exit) {
        return exit.exitCode;
    } catch (const MemoryConsoleStop&) {
        return 1;
    }
    return 0;
}

}  // namespace nuv
