// The score server under load, over 127.0.0.1 in one run, with the load
// generator of bench/http_load.h (kept-alive connections, each sending its
// next request once the last is answered):
//  - the 50th and 99th percentile of /api/scores at 50, 200 and 1000
//    connections, on SQLite and on a PostgreSQL cluster started in a
//    temporary folder;
//  - the 99th percentile of a 4 KB static file at 200 connections;
//  - the page's bytes on the wire from nuv-server on a first visit and on a
//    reload, when a built page is there (build-web/web, or --web DIR).
// The servers' connection caps are raised by their options.
//
//   nuv_server_load_benchmark [--quick] [--web DIR]
//
// Exits non-zero when a goal is missed (not with --quick, whose runs are too
// short to judge): /api/scores under 20 ms at the 99th percentile with 200
// connections on both databases, the static file under 5 ms, a reload under 5 KB.
#include <sys/resource.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "http_load.h"
#include "support/postgres_cluster.h"
#include "support/recordings.h"
#include "support/server_process.h"

namespace {

using namespace nuv::testing;
namespace fs = std::filesystem;
namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

// 1000 connections and the server's side of them need more descriptors than
// a shell's usual soft limit; the servers started after this inherit it.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The caps raised far above the load: the total, and the one per address
// (all of the load comes from 127.0.0.1).
std::vector<std::string> RaisedCaps() { return {"--connections", "20000", "--per-address", "20000"}; }

std::vector<std::string> Arguments(std::vector<std::string> arguments, const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

struct Timing {
    std::chrono::milliseconds warmUp;
    std::chrono::milliseconds duration;
};

nuv::bench::LoadResult Load(int port, const std::string& target, int connections, const Timing& timing) {
    nuv::bench::LoadPlan plan;
    plan.port = port;
    plan.target = target;
    plan.connections = connections;
    plan.warmUp = timing.warmUp;
    plan.duration = timing.duration;
    return nuv::bench::RunLoad(plan);
}

void Print(const std::string& what, int connections, const nuv::bench::LoadResult& result) {
    std::printf("%-22s %5d connections  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms  %8.0f answers/s  %llu failed\n",
                what.c_str(), connections, result.latencies.PercentileMs(0.5), result.latencies.PercentileMs(0.99),
                result.latencies.MaxMs(), static_cast<double>(result.answered) / result.seconds,
                static_cast<unsigned long long>(result.failed));
}

// /api/scores on a table of a few games at 50, 200 and 1000 connections; whether
// its p99 at 200 is under 20 ms with no call failed.
bool ScoresOn(const std::string& name, const std::string& database, const std::vector<std::string>& caps,
              const Timing& timing) {
    ServerProcess server(Arguments({"--database", database, "--rate", "0"}, caps));
    if (!server.Started()) return false;
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        if (server.Post("/api/games?name=bench", StandingRecording(seed, 5)).status != 201) {
            std::printf("%s: a game for the table was refused\n", name.c_str());
            return false;
        }
    }
    bool met = true;
    for (const int connections : {50, 200, 1000}) {
        const nuv::bench::LoadResult result = Load(server.Port(), "/api/scores?speed=5", connections, timing);
        Print(name + " /api/scores", connections, result);
        if (connections == 200) met = result.latencies.PercentileMs(0.99) < 20.0 && result.failed == 0;
    }
    return met;
}

// A file of 4 KB at 200 connections; whether its p99 is under 5 ms.
bool StaticFile(const std::string& folder, const std::vector<std::string>& caps, const Timing& timing) {
    const fs::path page = fs::path(folder) / "static";
    fs::create_directories(page);
    std::ofstream(page / "four_kb.txt") << std::string(4096, 'x');
    ServerProcess server(Arguments({"--database", "sqlite:" + folder + "/static.sqlite", "--web", page}, caps));
    if (!server.Started()) return false;
    const nuv::bench::LoadResult result = Load(server.Port(), "/four_kb.txt", 200, timing);
    Print("4 KB static file", 200, result);
    return result.latencies.PercentileMs(0.99) < 5.0 && result.failed == 0;
}

// The requests of a visit on one kept-alive connection, as a browser makes
// them: each answer's bytes as they came (status line, header and body).
class Visitor {
public:
    explicit Visitor(int port) : stream_(io_) {
        stream_.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
    }

    // The bytes of the answer to a GET of `target`; the answer's validators are kept for the next visit.
    std::size_t Get(const std::string& target, const std::string& acceptEncoding, bool revalidate) {
        http::request<http::empty_body> request(http::verb::get, target, 11);
        request.set(http::field::host, "127.0.0.1");
        if (!acceptEncoding.empty()) request.set(http::field::accept_encoding, acceptEncoding);
        const auto kept = validators_.find(target);
        if (revalidate && kept != validators_.end()) {
            request.set(http::field::if_none_match, kept->second.first);
            request.set(http::field::if_modified_since, kept->second.second);
        }
        http::write(stream_, request);
        http::response_parser<http::string_body> parser;
        parser.body_limit(64 * 1024 * 1024);
        const std::size_t bytes = http::read(stream_, buffer_, parser);
        const auto& response = parser.get();
        if (response.result() == http::status::ok) {
            validators_[target] = {std::string(response[http::field::etag]),
                                   std::string(response[http::field::last_modified])};
        } else if (response.result() != http::status::not_modified) {
            throw std::runtime_error(target + " answered " + std::to_string(response.result_int()));
        }
        return bytes;
    }

private:
    net::io_context io_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::map<std::string, std::pair<std::string, std::string>> validators_;
};

// The files a visit loads: the page and what it names, and the service
// worker; the worker, once installed, asks again for the files it keeps (as
// the build's nuv_sw.js lists them).
constexpr const char* kVisitFiles[] = {"/",         "/nuv_page.css",    "/nuv_page.js",  "/nuv.js",
                                       "/nuv.wasm", "/nuv.webmanifest", "/nuv_icon.svg", "/nuv_sw.js"};
constexpr const char* kWorkerFiles[] = {"/",       "/index.html", "/nuv_page.css",    "/nuv_page.js",
                                        "/nuv.js", "/nuv.wasm",   "/nuv.webmanifest", "/nuv_icon.svg"};

// Whether a reload is under 5 KB for every Accept-Encoding a browser sends.
bool PageBytes(const std::string& folder, const fs::path& web, const std::vector<std::string>& caps) {
    ServerProcess server(Arguments({"--database", "sqlite:" + folder + "/page.sqlite", "--web", web}, caps));
    if (!server.Started()) return false;
    struct Client {
        const char* what;
        const char* acceptEncoding;
    };
    const Client clients[] = {
        {"taking brotli", "gzip, deflate, br"},
        {"taking gzip only", "gzip, deflate"},
        {"no compression taken", ""},
    };
    bool met = true;
    for (const Client& client : clients) {
        Visitor visitor(server.Port());
        std::size_t first = 0;
        for (const char* file : kVisitFiles) first += visitor.Get(file, client.acceptEncoding, false);
        std::size_t install = 0;
        for (const char* file : kWorkerFiles) install += visitor.Get(file, client.acceptEncoding, true);
        std::size_t reload = 0;
        for (const char* file : kVisitFiles) reload += visitor.Get(file, client.acceptEncoding, true);
        std::printf("page, %-28s first visit %7zu bytes (%zu, and %zu for the worker's checks)  reload %5zu bytes\n",
                    client.what, first + install, first, install, reload);
        met = met && reload < 5 * 1024;
    }
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
    fs::path web = fs::path(NUV_SOURCE_DIR) / "build-web" / "web";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--quick") {
            quick = true;
        } else if (argument == "--web" && i + 1 < argc) {
            web = argv[++i];
        } else {
            std::fprintf(stderr, "usage: nuv_server_load_benchmark [--quick] [--web DIR]\n");
            return 2;
        }
    }
    RaiseDescriptorLimit();
    const std::vector<std::string> caps = RaisedCaps();
    const Timing timing = quick ? Timing{std::chrono::milliseconds(200), std::chrono::milliseconds(300)}
                                : Timing{std::chrono::milliseconds(1000), std::chrono::milliseconds(5000)};
    const std::string folder = FreshFolder("load");
    bool met = true;
    auto goal = [&](bool reached, const char* what) {
        if (!reached) std::printf("GOAL MISSED: %s\n", what);
        met = met && reached;
    };

    goal(ScoresOn("sqlite", "sqlite:" + folder + "/scores.sqlite", caps, timing),
         "/api/scores on SQLite under 20 ms at the 99th percentile with 200 connections, none failed");
    std::unique_ptr<PostgresCluster> cluster = PostgresCluster::Start("load");
    if (cluster) {
        goal(ScoresOn("postgresql", cluster->NewDatabase("load"), caps, timing),
             "/api/scores on PostgreSQL under 20 ms at the 99th percentile with 200 connections, none failed");
    } else {
        std::printf("postgresql: not installed here, not measured\n");
    }
    goal(StaticFile(folder, caps, timing), "a 4 KB static file under 5 ms at the 99th percentile, none failed");
    if (fs::exists(web / "index.html")) {
        goal(PageBytes(folder, web, caps), "a reload of the page under 5 KB");
    } else {
        std::printf("page: no built page in %s (docs/web.md builds it), not measured\n", web.c_str());
    }
    return met || quick ? 0 : 1;
}
