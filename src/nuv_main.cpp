// The game on the native console: a VT terminal on POSIX systems, the Win32
// console on Windows. The command line is read first, so that --help, --version
// and a bad option never touch the terminal.
#include <iostream>
#include <variant>

#include "console/console.h"
#include "console/native_console.h"
#include "flow/command_line.h"
#include "flow/run_game.h"

namespace {

#ifdef _WIN32
constexpr nuv::HelpSwitch kHelpSwitch = nuv::HelpSwitch::AlsoSlashQuestionMark;
#else
constexpr nuv::HelpSwitch kHelpSwitch = nuv::HelpSwitch::DashesOnly;
#endif

// EX_IOERR, the code the game ends with when its output goes away.
constexpr int kOutputFailed = 74;
constexpr int kBadCommandLine = 2;

int Print(const std::string& text) {
    std::cout << text << std::flush;
    if (std::cout) return 0;
    std::cerr << "nuv: cannot write to standard output\n";
    return kOutputFailed;
}

}  // namespace

int main(int argc, char** argv) {
    const nuv::CommandLineResult parsed = nuv::ParseCommandLine(argc, argv, kHelpSwitch);
    if (const auto* error = std::get_if<nuv::CommandLineError>(&parsed)) {
        std::cerr << nuv::CommandLineErrorText(*error);
        return kBadCommandLine;
    }
    const auto& options = std::get<nuv::CommandLineOptions>(parsed);
    if (options.help) return Print(nuv::HelpText());
    if (options.version) return Print(nuv::VersionText());
    return nuv::RunOnNativeConsole([&options] {
        nuv::InitConsole();
        nuv::RunGame(options.game);
    });
}
