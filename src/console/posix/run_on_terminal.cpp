// The game on the terminal it was started from.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "console/core/console.h"
#include "console/core/native_console.h"
#include "console/posix/terminal_console.h"
#include "console/posix/terminal_signals.h"

namespace nuv {

int RunOnNativeConsole(const std::function<void()>& program) {
    // Checked before anything changes, so that a redirected run leaves no trace but the message.
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        constexpr std::string_view kMessage = "nuv: standard input and standard output must both be a terminal\n";
        [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, kMessage.data(), kMessage.size());
        return posix::kExitNotATerminal;
    }
    if (const std::string refusal = posix::UnusableTerminalMessage(std::getenv("TERM")); !refusal.empty()) {
        [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, refusal.data(), refusal.size());
        return posix::kExitNotATerminal;
    }
    posix::TerminalConsole console(STDIN_FILENO, STDOUT_FILENO, posix::TerminalTraits::FromEnvironment());
    int exitCode = 0;
    try {
        console.Start();
        UseConsolePlatform(console);
        program();
    } catch (const ProgramExit& exit) {
        exitCode = exit.exitCode;
    }
    console.Stop();
    return exitCode;
}

}  // namespace nuv
