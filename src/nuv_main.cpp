// The game on the native console: a VT terminal on POSIX systems, the Win32
// console on Windows. The command line is read first, so that --help, --version
// and a bad option never touch the terminal.
#include <iostream>
#include <variant>

#include "console/console.h"
#include "console/console_layers.h"
#include "console/native_console.h"
#include "flow/command_line.h"
#include "flow/run_game.h"

namespace {

#ifdef _WIN32
constexpr nuv::HelpSwitch kHelpSwitch = nuv::HelpSwitch::AlsoSlashQuestionMark;
constexpr bool kCtrlZSuspends = false;  // a Windows console program is never stopped
#else
constexpr nuv::HelpSwitch kHelpSwitch = nuv::HelpSwitch::DashesOnly;
constexpr bool kCtrlZSuspends = true;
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

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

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

    nuv::LayerChoice choice;
    choice.recordPath = options.record;
    choice.overwrite = options.overwrite;
    choice.replayPath = options.replay;
    choice.holds.suspendKey = kCtrlZSuspends;
    choice.head = {options.game.seed, options.game.speed, FirstLine(nuv::VersionText()), nuv::RecordingDateNow()};
    auto prepared = nuv::ConsoleLayers::Prepare(choice);
    if (const auto* error = std::get_if<std::string>(&prepared)) {
        std::cerr << "nuv: " << *error << "\n";
        return kBadCommandLine;
    }
    nuv::ConsoleLayers& layers = *std::get<std::unique_ptr<nuv::ConsoleLayers>>(prepared);
    nuv::GameOptions game = options.game;
    if (const auto& recording = layers.Replay()) {
        game.seed = recording->seed.value_or(0);
        game.speed = recording->speed;
    }
    const int exitCode = nuv::RunOnNativeConsole([&] {
        layers.Run(nuv::ActiveConsolePlatform(), [&] {
            nuv::InitConsole();
            nuv::RunGame(game);
        });
    });
    layers.ReportAtExit(std::cerr);
    return layers.Mismatched() ? 1 : exitCode;
}
