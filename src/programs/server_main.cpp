// nuv-server: one shared table of NUV scores, each proved by the recording
// that replays to it, and the web page beside it.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "base/command_line_reader.h"
#include "base/message_text.h"
#include "frontend/command_line.h"
#include "server/database_pool.h"
#include "server/http_server.h"
#include "server/live_hub.h"
#include "server/operator_commands.h"
#include "server/replay_pool.h"
#include "server/score_service.h"
#include "server/server_options.h"

#ifndef NUV_INSTALLED_WEB_DIR
#define NUV_INSTALLED_WEB_DIR ""
#endif

namespace {

constexpr std::string_view kProgram = "nuv-server";

}  // namespace

int main(int argc, char** argv) {
    using namespace nuv::server;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    auto parsed = ParseServerOptions(args);
    if (const auto* error = std::get_if<ServerOptionsError>(&parsed)) {
        std::cerr << nuv::CommandLineFaultText(kProgram, error->message);
        return nuv::kBadCommandLine;
    }
    ServerOptions options = std::get<ServerOptions>(parsed);
    if (options.help) return nuv::WriteListing(kProgram, ServerHelpText(), std::cout, std::cerr);
    if (options.version) return nuv::WriteListing(kProgram, nuv::VersionText(kProgram), std::cout, std::cerr);
    const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    if (options.workers == 0) options.workers = cores;
    if (options.queue == 0) options.queue = 8 * options.workers;
    const bool databaseGiven = !options.database.empty();
    if (!databaseGiven) options.database = DefaultDatabase(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (auto fault = CheckStartFolders(options, databaseGiven)) {
        std::cerr << kProgram << ": " << *fault << "\n";
        return 1;
    }
    // Without --web, the installed page, when one is installed; a server
    // without a page still keeps the table, and says so once it could open it.
    const std::string installed = NUV_INSTALLED_WEB_DIR;
    std::error_code missing;
    const bool pageInstalled = !installed.empty() && std::filesystem::is_directory(installed, missing);
    if (options.web.empty() && pageInstalled) options.web = installed;
    const bool noPage = options.web.empty();

    // The database's calls run on threads of their own, each with its
    // connection, enough of them that a query-bound load keeps every core of
    // a PostgreSQL server busy; one more connection is the health check's.
    const int databaseThreads = options.dbConnections > 0 ? options.dbConnections : std::clamp(2 * cores, 4, 32);
    StoreLimits limits;
    limits.statement = std::chrono::seconds(options.dbTimeoutSeconds);
    limits.connect = std::chrono::seconds(options.dbConnectSeconds);
    limits.connections = databaseThreads + 1;

    try {
        std::unique_ptr<ScoreStore> store;
        try {
            store = OpenScoreStore(options.database, limits);
        } catch (const std::exception& failure) {
            std::cerr << kProgram << ": " << nuv::EscapeText(failure.what()) << "\n";
            return 1;
        }
        if (options.OperatorCommands()) {
            try {
                return RunOperatorCommands(*store, options, std::cerr);
            } catch (const StoreUnavailable& failure) {
                std::cerr << kProgram << ": " << nuv::EscapeText(failure.what()) << "\n";
                return 1;
            }
        }
        if (noPage) {
            std::cerr << kProgram << ": serving no page: none is installed"
                      << (installed.empty() ? std::string() : " in '" + nuv::EscapeText(installed) + "'")
                      << ", and no --web was given\n";
        }
        ReplayPool pool(options.workers, static_cast<std::size_t>(options.queue));
        // Each open connection has at most one call waiting; a call that waits
        // longer than a statement may take is answered 503 without being made.
        DatabasePool database(databaseThreads, static_cast<std::size_t>(options.connections), limits.statement);
        RateLimiter submissions(options.rate, std::max(1, options.rate / 6));
        DailyStorage storage(static_cast<std::size_t>(options.storagePerDayKiB) * 1024);
        ScoreService service(*store, pool, database, submissions, WebFolder(options.web), VerifyLimits{}, storage);
        service.AllowOrigins(options.allowedOrigins);
        HttpOptions http;
        http.host = options.host;
        http.port = options.port;
        http.headerTimeout = std::chrono::seconds(options.timeoutSeconds);
        http.bodyTimeout = std::chrono::seconds(options.timeoutSeconds);
        http.trustedProxies = options.trustedProxies;
        http.connections = options.connections;
        http.connectionsPerAddress = options.connectionsPerAddress;
        // A few connection threads: more of them on the one I/O context only contend
        // for it (with 15 on 15 cores, a call cost four times the CPU it costs with 4).
        http.threads = std::min(4, std::max(2, cores / 2));
        HttpServer server(http, service);
        LiveOptions liveOptions;
        liveOptions.gamesPerServer = options.liveGames;
        liveOptions.gamesPerAddress = options.livePerAddress;
        liveOptions.watchersPerServer = options.watchers;
        liveOptions.watchersPerGame = options.watchersPerGame;
        liveOptions.watchersPerAddress = options.watchersPerAddress;
        liveOptions.grace = std::chrono::seconds(options.liveGraceSeconds);
        LiveHub live(
            liveOptions, submissions,
            [&service](std::string recording, std::string name, std::string client, std::function<void(Reply)> done) {
                service.StoreLive(std::move(recording), std::move(name), std::move(client), std::move(done));
            });
        live.AllowOrigins(options.allowedOrigins);
        service.ServeLive([&live](std::string_view path) { return live.Answer(path); });
        server.ServeLive(live);
        std::string address;
        try {
            address = server.Listen();
        } catch (const std::exception& failure) {
            std::cerr << "nuv-server: " << failure.what() << "\n";
            return 1;
        }
        std::cout << "listening on http://" << address << "/" << std::endl;
        server.Run();
        pool.Stop();
        database.Stop();
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "nuv-server: internal failure: " << failure.what() << "\n";
        return 1;
    }
}
