// nuv-server: one shared table of NUV scores, each proved by the recording
// that replays to it, and the web page beside it.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "flow/command_line.h"
#include "server/http_server.h"
#include "server/replay_pool.h"
#include "server/score_service.h"
#include "server/server_options.h"

#ifndef NUV_INSTALLED_WEB_DIR
#define NUV_INSTALLED_WEB_DIR ""
#endif

// The exit code tells a caller what happened: 2 for a command line that does not parse, 1 for a
// database, address or internal failure, 0 after help, a version or an ordinary stop. Failures go
// to stderr, so stdout carries just the requested text or the listening line.
int main(int argc, char** argv) {
    using namespace nuv::server;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    auto parsed = ParseServerOptions(args);
    if (const auto* error = std::get_if<ServerOptionsError>(&parsed)) {
        std::cerr << "nuv-server: " << error->message << "\n" << kServerUsage << "\n";
        return 2;
    }
    ServerOptions options = std::get<ServerOptions>(parsed);
    if (options.help || options.version) {
        std::cout << (options.help ? std::string(kServerHelp) : nuv::VersionText("nuv-server")) << std::flush;
        // The flush above makes a failed write show in the stream's state, so help sent to a full
        // disk exits 1.
        return std::cout ? 0 : 1;
    }
    // hardware_concurrency may return 0 when the count is unknown; the floor of 1 keeps the worker
    // count positive.
    const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    if (options.workers == 0) options.workers = cores;
    // Must follow the workers' default, since it multiplies it: 15 cores give 15 workers and a
    // queue of 120.
    if (options.queue == 0) options.queue = 8 * options.workers;
    if (options.database.empty()) options.database = DefaultDatabase(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (options.web.empty()) options.web = NUV_INSTALLED_WEB_DIR;

    try {
        std::unique_ptr<ScoreStore> store;
        try {
            store = OpenScoreStore(options.database);
        } catch (const std::exception& failure) {
            std::cerr << "nuv-server: " << failure.what() << "\n";
            return 1;
        }
        ReplayPool pool(options.workers, static_cast<std::size_t>(options.queue));
        // The second argument is a sixth of the rate but at least 1: a rate of 30 gives 5, while 4
        // would divide down to 0 and is raised to 1.
        RateLimiter submissions(options.rate, std::max(1, options.rate / 6));
        ScoreService service(*store, pool, submissions, WebFolder(options.web), VerifyLimits{});
        HttpOptions http;
        http.host = options.host;
        http.port = options.port;
        http.headerTimeout = std::chrono::seconds(options.timeoutSeconds);
        http.bodyTimeout = std::chrono::seconds(options.timeoutSeconds);
        http.trustedProxy = options.trustedProxy;
        http.connections = options.connections;
        // A few connection threads: more of them on the one I/O context only contend
        // for it (with 15 on 15 cores, a call cost four times the CPU it costs with 4).
        http.threads = std::min(4, std::max(2, cores / 2));
        HttpServer server(http, service);
        std::string address;
        try {
            address = server.Listen();
        } catch (const std::exception& failure) {
            std::cerr << "nuv-server: " << failure.what() << "\n";
            return 1;
        }
        // Printed after Listen has succeeded, and flushed by endl, so a script that waits for this
        // line on a pipe gets it at once.
        std::cout << "listening on http://" << address << "/" << std::endl;
        server.Run();
        // Stopped once Run has returned, so the pool stays up for as long as the server runs.
        pool.Stop();
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "nuv-server: internal failure: " << failure.what() << "\n";
        return 1;
    }
}
