// The game on the native console: a VT terminal on POSIX systems, the Win32
// console on Windows. The command line is read first, so that --help, --version
// and a bad option never touch the terminal.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/message_text.h"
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
#include "scores/score_sender.h"
#include "scores/shared_table.h"
#include "console/core/http_client.h"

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

int UsageError(const std::string& message) {
    std::cerr << nuv::CommandLineErrorText({message});
    return nuv::kBadCommandLine;
}

// --server, or NUV_SERVER for play: the variable names where games go, and
// leaves `nuv --scores` the local table (and what waits to be sent).
std::variant<std::optional<std::string>, std::string> NamedServer(const nuv::CommandLineOptions& options) {
    if (options.server) return std::optional<std::string>(nuv::ServerBase(*options.server));
    const char* variable = std::getenv("NUV_SERVER");
    if (!variable || !*variable || options.replay || options.scores || options.verifyScores) {
        return std::optional<std::string>();
    }
    if (!nuv::IsHttpAddress(variable)) {
        return std::string("NUV_SERVER ") + nuv::QuotedToken(variable) + " is not an http:// or https:// address";
    }
    return std::optional<std::string>(nuv::ServerBase(variable));
}

}  // namespace

int main(int argc, char** argv) {
    const nuv::CommandLineResult parsed = nuv::ParseCommandLine(argc, argv, kHelpSwitch);
    if (const auto* error = std::get_if<nuv::CommandLineError>(&parsed)) {
        std::cerr << nuv::CommandLineErrorText(*error);
        return nuv::kBadCommandLine;
    }
    nuv::CommandLineOptions options = std::get<nuv::CommandLineOptions>(parsed);
    if (options.help) return Print(nuv::HelpText());
    if (options.version) return Print(nuv::VersionText());
    const auto named = NamedServer(options);
    if (const auto* error = std::get_if<std::string>(&named)) return UsageError(*error);
    const std::optional<std::string> server = std::get<std::optional<std::string>>(named);
    if (server && !nuv::http::ClientBuilt()) {
        return UsageError(std::string(options.server ? "--server: " : "NUV_SERVER: ") +
                          std::string(nuv::http::BuiltWithoutClientText()));
    }
    if (options.replay && nuv::IsHttpAddress(*options.replay) && !nuv::http::ClientBuilt()) {
        return UsageError("--replay " + nuv::QuotedToken(*options.replay) + ": " +
                          std::string(nuv::http::BuiltWithoutClientText()));
    }
    if (options.scores && server) return nuv::PrintSharedTables(*server, options.game.speed, std::cout, std::cerr);
    if (options.scores) return nuv::PrintScoreTables(options.game.speed, std::cout, std::cerr);
    if (options.verifyScores) return nuv::VerifyScoreTables(std::cout, std::cerr);
    // The seed of the day and a recording at an address are asked for before
    // the terminal is touched, so that an unreachable server is one line.
    if (options.daily) {
        if (!server) return UsageError("--daily needs a score server: --server URL, or NUV_SERVER");
        auto daily = nuv::FetchDailySeed(*server);
        if (const auto* failure = std::get_if<std::string>(&daily)) {
            std::cerr << "nuv: " << *failure << "\n";
            return 1;
        }
        options.game.seed = std::get<nuv::DailySeed>(daily).seed;
    }
    std::optional<std::string> replayText;
    if (options.replay && nuv::IsHttpAddress(*options.replay)) {
        auto fetched = nuv::FetchRecordingText(*options.replay);
        if (fetched.index() == 1) {
            std::cerr << "nuv: " << std::get<1>(fetched) << "\n";
            return 1;
        }
        replayText = std::move(std::get<0>(fetched));
    }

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
        .replayText = replayText,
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
    std::optional<nuv::ScoreSender> sender;
    const int exitCode = nuv::RunOnNativeConsole([&] {
        nuv::ConsolePlatform* below = &nuv::ActiveConsolePlatform();
        if (options.replay) below = &replayNotices.emplace(*below);
        const std::string name = options.name ? *options.name : nuv::storage::LoginName();
        // Beneath the keeper: its panel lines pass here, and the sends' outcomes join them.
        if (server && scores) {
            nuv::SenderSetup send;
            send.server = *server;
            send.name = name;
            send.folder = scores->Folder().value_or("");
            send.session = scores->SessionPath().value_or("");
            send.sessionBytes = [&files] { return files.SessionProof().bytes; };
            if (options.daily) send.title = "Today's game";
            below = &sender.emplace(*below, std::move(send));
        } else if (options.daily) {
            // Without a session nothing is sent, and the title still says what is played.
            nuv::SenderSetup send;
            send.title = "Today's game";
            below = &sender.emplace(*below, std::move(send));
        }
        if (scores) {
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
    if (sender) sender->ReportAtExit(std::cerr);
    return mismatch ? 1 : exitCode;
}
