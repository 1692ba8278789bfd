// The game on the native console: a VT terminal on POSIX systems, the Win32
// console on Windows. The command line is read first, so that --help, --version
// and a bad option never touch the terminal.
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/utc_date.h"
#include "console/core/console.h"
#include "console/stack/console_layers.h"
#include "console/core/native_console.h"
#include "console/recording/replay_notices.h"
#include "console/files/recording_files.h"
#include "frontend/command_line.h"
#include "frontend/game_start.h"
#include "flow/run_game.h"
#include "playfield/game_state.h"
#include "playfield/status_line.h"
#include "replay/replay_map.h"
#include "scores/score_commands.h"

namespace {

#ifdef _WIN32
constexpr nuv::HelpSwitch kHelpSwitch = nuv::HelpSwitch::AlsoSlashQuestionMark;
constexpr bool kCtrlZSuspends = false;  // a Windows console program is never stopped
#else
constexpr nuv::HelpSwitch kHelpSwitch = nuv::HelpSwitch::DashesOnly;
constexpr bool kCtrlZSuspends = true;
#endif

int Print(const std::string& text) { return nuv::WriteListing("nuv", text, std::cout, std::cerr); }

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

int main(int argc, char** argv) {
    const nuv::CommandLineResult parsed = nuv::ParseCommandLine(argc, argv, kHelpSwitch);
    if (const auto* error = std::get_if<nuv::CommandLineError>(&parsed)) {
        std::cerr << nuv::CommandLineErrorText(*error);
        return nuv::kBadCommandLine;
    }
    const auto& options = std::get<nuv::CommandLineOptions>(parsed);
    if (options.help) return Print(nuv::HelpText());
    if (options.version) return Print(nuv::VersionText());
    if (options.scores) return nuv::PrintScoreTables(options.game.speed, std::cout, std::cerr);
    if (options.verifyScores) return nuv::VerifyScoreTables(std::cout, std::cerr);

    // A replay says its state on the screen too, for terminals that show no title.
    std::optional<nuv::ReplayNotices> replayNotices;
    nuv::ConsoleLayers layers({.holds = {.suspendKey = kCtrlZSuspends},
                               .replayState = [&replayNotices](int paceStep, bool paused, bool atEnd) {
                                   if (replayNotices) replayNotices->Tell(paceStep, paused, atEnd);
                               },
                               .replayPlace = [&replayNotices](std::int64_t clock, const nuv::ReplayMap& map,
                                                               bool sought) {
                                   if (replayNotices) replayNotices->Place(clock, map, sought);
                               }});
    // Every session played is recorded into the state folder, so that each
    // score comes with the recording that replays to it; a replay is no session.
    std::optional<nuv::ScoreSession> scores;
    const nuv::RecordingPaths paths{
        .recordPath = options.record,
        .overwrite = options.overwrite,
        .sessionPath = options.replay ? std::nullopt : scores.emplace().SessionPath(),
        .head = {options.game.seed, options.game.speed, FirstLine(nuv::VersionText()), nuv::UtcDateNow()},
        .replayPath = options.replay,
    };
    auto opened = nuv::RecordingFiles::Open(paths, layers);
    if (const auto* error = std::get_if<std::string>(&opened)) {
        std::cerr << "nuv: " << *error << "\n";
        return nuv::kBadCommandLine;
    }
    nuv::RecordingFiles& files = *std::get<std::unique_ptr<nuv::RecordingFiles>>(opened);
    // A replay can be sought in: one pass of the game over the recording maps it first.
    if (layers.Replay()) layers.MapReplay(nuv::MapReplay(*layers.Replay()));
    const nuv::GameOptions game = nuv::StartOptions(options.game, layers.Replay());
    const int exitCode = nuv::RunOnNativeConsole([&] {
        nuv::ConsolePlatform* below = &nuv::ActiveConsolePlatform();
        if (options.replay) below = &replayNotices.emplace(*below);
        if (scores) {
            const std::string name = options.name ? *options.name : nuv::storage::LoginName();
            nuv::KeeperSetup setup;
            setup.name = name;
            setup.version = FirstLine(nuv::VersionText());
            setup.coveredShare = nuv::CoveredShareText;
            setup.sessionStopped = [&files] { return files.SessionFailure(); };
            setup.sessionChecked = [&files] { return files.CheckSession(); };
            setup.sessionProof = [&files] { return files.SessionProof(); };
            below = &scores->Start(*below, std::move(setup));
        }
        layers.Run(*below, [&] {
            nuv::ResetGameState();  // a seek back in a replay starts the game again
            nuv::InitConsole();
            nuv::RunGame(game);
        });
    });
    files.ReportAtExit(std::cerr, layers);
    const std::optional<std::string> mismatch = layers.MismatchText();
    if (mismatch) std::cerr << "nuv: " << *mismatch << "\n";
    if (scores) scores->ReportAtExit(std::cerr);
    return mismatch ? 1 : exitCode;
}
