// Every bound of the server, each with its refusal: the body's size, the
// replay queue, the rate per client (and the proxy it believes), the time a
// client has for its request, the page's folder, and the command line.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/database_fixture.h"
#include "support/recordings.h"

namespace nuv::testing {
namespace {

class ServerBounds : public ServerOnDatabase {};

TEST_P(ServerBounds, ABodyOverOneMiBIsRefusedWith413) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    // Exactly 1 MiB is read (and refused as a recording without a game).
    std::string body = "# nuv recording 1\n";
    body += std::string(1024 * 1024 - body.size() - 1, '#') + "\n";
    EXPECT_EQ(server->Post("/api/games?name=me", body).status, 400);
    const HttpAnswer large = server->Post("/api/games?name=me", body + "x");
    EXPECT_EQ(large.status, 413);
    EXPECT_NE(nlohmann::json::parse(large.body)["error"].get<std::string>().find("1 MiB"), std::string::npos);
    EXPECT_EQ(server->Get("/healthz").status, 200);
}

TEST_P(ServerBounds, AFullReplayQueueRefusesWith503AndKeepsWhatItTook) {
    auto server = StartServer({"--workers", "1", "--queue", "1"});
    ASSERT_TRUE(server->Started());
    constexpr int kClients = 12;
    std::vector<Submission> submissions;
    for (int i = 0; i < kClients; ++i) {
        submissions.push_back({"/api/games?name=q", LongRecording(static_cast<std::uint32_t>(i))});
    }
    const std::vector<HttpAnswer> answers = PostInParallel(server->Port(), submissions);
    int kept = 0;
    int refused = 0;
    for (const HttpAnswer& answer : answers) {
        if (answer.status == 201) ++kept;
        if (answer.status == 503) {
            ++refused;
            EXPECT_EQ(answer.headers.at("retry-after"), "1");
        }
    }
    EXPECT_EQ(kept + refused, kClients);
    EXPECT_GE(kept, 1);
    EXPECT_GE(refused, 1);
}

TEST_P(ServerBounds, OneClientPastTheRateIsToldWhenToComeBack) {
    // 6 a minute: a burst of one, then one every ten seconds.
    auto server = StartServer({"--rate", "6"});
    ASSERT_TRUE(server->Started());
    EXPECT_EQ(server->Post("/api/games?name=me", StandingRecording(1)).status, 201);
    const HttpAnswer refused = server->Post("/api/games?name=me", StandingRecording(2));
    EXPECT_EQ(refused.status, 429);
    const int wait = std::stoi(refused.headers.at("retry-after"));
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 10);
    // An address that a proxy forwards counts only when the proxy is trusted.
    const auto forwarded = [&](const std::string& client) {
        return HttpCall(server->Port(), "POST", "/api/games?name=me", StandingRecording(3),
                        {{"X-Forwarded-For", client}});
    };
    EXPECT_EQ(forwarded("192.0.2.7").status, 429);

    auto proxied = StartServer({"--rate", "6", "--trusted-proxy", "127.0.0.1"});
    ASSERT_TRUE(proxied->Started());
    std::uint32_t seed = 20;
    for (const char* client : {"192.0.2.7", "192.0.2.8", "198.51.100.1, 192.0.2.9"}) {
        SCOPED_TRACE(client);
        const HttpAnswer answer = HttpCall(proxied->Port(), "POST", "/api/games?name=me", StandingRecording(++seed),
                                           {{"X-Forwarded-For", client}});
        EXPECT_EQ(answer.status, 201) << answer.body;
    }
    EXPECT_EQ(HttpCall(proxied->Port(), "POST", "/api/games?name=me", StandingRecording(11),
                       {{"X-Forwarded-For", "192.0.2.7"}})
                  .status,
              429);
    // The client's own line comes first and the proxy's last: only the
    // proxy's counts.
    const std::string recording = StandingRecording(12);
    const std::string twoLines =
        "POST /api/games?name=me HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
        "X-Forwarded-For: 203.0.113.50\r\nX-Forwarded-For: 192.0.2.7\r\n"
        "Content-Length: " +
        std::to_string(recording.size()) + "\r\n\r\n" + recording;
    EXPECT_EQ(RawCall(proxied->Port(), twoLines).StatusLine(), "HTTP/1.1 429 Too Many Requests");
}

// A connection to the server's port that sends what it is given and then waits.
int OpenConnection(int port, const std::string& sent) {
    const int socket = ConnectTo(port);
    EXPECT_EQ(write(socket, sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    return socket;
}

// Whether the server closes the connection within the wait: an end of stream
// after any answer it sends.
bool ClosedByServer(int socket, int waitMs) {
    char chunk[4096];
    for (;;) {
        pollfd wait{socket, POLLIN, 0};
        if (poll(&wait, 1, waitMs) <= 0) return false;
        const ssize_t got = read(socket, chunk, sizeof chunk);
        if (got <= 0) return true;
    }
}

TEST_P(ServerBounds, AMalformedRequestIsAnswered400AndItsConnectionClosed) {
    auto server = StartServer({});
    ASSERT_TRUE(server->Started());
    const std::string post = "POST /api/games?name=me HTTP/1.1\r\nHost: x\r\n";
    const std::pair<const char*, std::string> cases[] = {
        {"garbage", "hello there\r\n\r\n"},
        {"a field with no colon", "GET / HTTP/1.1\r\nHost x\r\n\r\n"},
        {"two lengths", post + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nabcdef"},
        {"the same length twice", post + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nabcde"},
        {"a length list", post + "Content-Length: 5, 5\r\n\r\nabcde"},
        {"a length, then chunks", post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"},
        {"chunks, then a length", post + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n"},
        {"a bad chunk", post + "Transfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n"},
        {"HTTP/2.0", "GET /healthz HTTP/2.0\r\nHost: x\r\n\r\n"},
        {"HTTP/0.9", "GET /healthz HTTP/0.9\r\nHost: x\r\n\r\n"},
        {"HTTP/x.y", "GET /healthz HTTP/x.y\r\nHost: x\r\n\r\n"},
        {"after a good request", "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\nGET / HTTP/1.1\r\nHost x\r\n\r\n"},
    };
    for (const auto& [what, request] : cases) {
        SCOPED_TRACE(what);
        const RawAnswer answer = RawCall(server->Port(), request);
        EXPECT_TRUE(answer.closed);
        const std::size_t last = answer.text.rfind("HTTP/1.1 ");
        ASSERT_NE(last, std::string::npos) << answer.text;
        const std::string reply = answer.text.substr(last);
        EXPECT_EQ(reply.substr(0, reply.find("\r\n")), "HTTP/1.1 400 Bad Request");
        const std::string body = reply.substr(reply.find("\r\n\r\n") + 4);
        EXPECT_TRUE(body.starts_with("{\"error\":\"the request")) << body;
        EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 1) << body;
        EXPECT_TRUE(body.ends_with("\n")) << body;
    }
    EXPECT_EQ(server->Get("/healthz").status, 200) << "the server serves on";
}

TEST_P(ServerBounds, ASlowClientIsCutOffAfterTheTimeForItsHeaderOrItsBody) {
    auto server = StartServer({"--timeout", "1", "--workers", "1"});
    ASSERT_TRUE(server->Started());
    const int header = OpenConnection(server->Port(), "POST /api/games?name=me HTTP/1.1\r\nHost: x\r\n");
    const int body = OpenConnection(server->Port(),
                                    "POST /api/games?name=me HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n# nuv");
    // Meanwhile others are served.
    EXPECT_EQ(server->Post("/api/games?name=me", StandingRecording(4)).status, 201);
    EXPECT_TRUE(ClosedByServer(header, 60'000));
    EXPECT_TRUE(ClosedByServer(body, 60'000));
    close(header);
    close(body);
}

TEST_P(ServerBounds, ConnectionsBeyondTheLimitAreClosedAtOnce) {
    auto server = StartServer({"--connections", "2"});
    ASSERT_TRUE(server->Started());
    const int first = ConnectTo(server->Port());
    const int second = ConnectTo(server->Port());
    // The two are open once the server answers on neither; a third is shut.
    const int third = ConnectTo(server->Port());
    EXPECT_TRUE(ClosedByServer(third, 60'000));
    close(third);
    close(first);
    // Once the server has seen the first one go, there is room again.
    int status = 0;
    for (int tries = 0; tries < 600 && status != 200; ++tries) {
        status = server->Get("/healthz").status;
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, 200);
    close(second);
}

TEST_P(ServerBounds, ThePagesFolderIsServedAndNoPathLeavesIt) {
    const std::filesystem::path base = FreshFolder("page_paths");
    const std::filesystem::path page = base / "page";
    std::filesystem::create_directories(page);
    std::ofstream(page / "index.html") << "<!doctype html><p>the page</p>";
    std::ofstream(page / "nuv.wasm") << "wasm";
    std::ofstream(base / "secret.txt") << "secret";
    std::filesystem::create_symlink(base / "secret.txt", page / "link.txt");
    auto server = StartServer({"--web", page.string()});
    ASSERT_TRUE(server->Started());
    const HttpAnswer index = server->Get("/");
    EXPECT_EQ(index.status, 200);
    EXPECT_EQ(index.body, "<!doctype html><p>the page</p>");
    EXPECT_EQ(index.headers.at("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(server->Get("/nuv.wasm").headers.at("content-type"), "application/wasm");
    const HttpAnswer head = HttpCall(server->Port(), "HEAD", "/index.html");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.body, "");
    for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E%2Fsecret.txt", "/..%2fsecret.txt",
                             "/link.txt", "/./../secret.txt", "/%252e%252e/secret.txt"}) {
        SCOPED_TRACE(path);
        const HttpAnswer answer = server->Get(path);
        EXPECT_EQ(answer.status, 404);
        EXPECT_EQ(answer.body.find("secret"), std::string::npos);
    }
    EXPECT_EQ(server->Post("/index.html", "x").status, 405);
}

NUV_ON_BOTH_DATABASES(ServerBounds);

struct CommandLineCase {
    std::vector<std::string> arguments;
    int exitCode;
    std::string says;  // the line on standard error, after "nuv-server: "
};

// A bad line is the fault and the hint with code 2, as nuv and nuv-headless
// answer; what the server cannot use at start is one line with code 1.
TEST(ServerCommandLine, ABadLineExits2AndWhatCannotBeUsedAtStartExits1) {
    const std::string folder = FreshFolder("command_line");
    std::ofstream(folder + "/not_a_folder") << "x";
    const std::string listen = "HOST:PORT with a port from 0 to 65535";
    const CommandLineCase cases[] = {
        {{"--frobnicate"}, 2, "unknown option '--frobnicate'"},
        {{"-x"}, 2, "unknown option '-x'"},
        {{"extra"}, 2, "unexpected argument 'extra' (nuv-server takes options only)"},
        {{"--listen"}, 2, "option '--listen' needs a value: " + listen},
        {{"--listen", "nohost"}, 2, "option '--listen' takes " + listen + ", not 'nohost'"},
        {{"--listen=127.0.0.1:99999"}, 2, "option '--listen' takes " + listen + ", not '127.0.0.1:99999'"},
        {{"--workers", "0"}, 2, "option '--workers' takes a whole number from 1 to 100000, not '0'"},
        {{"--rate", "-1"}, 2, "option '--rate' takes a whole number from 0 to 100000, not '-1'"},
        {{"--db-connect", "1"}, 2, "option '--db-connect' takes a whole number from 2 to 100000, not '1'"},
        {{"--per-address=0"}, 2, "option '--per-address' takes a whole number from 1 to 100000, not '0'"},
        {{"--web="}, 2, "option '--web' takes a folder, not ''"},
        {{"--allow-origin", "https://friend.example/"},
         2,
         "option '--allow-origin' takes an origin such as https://example.org, not 'https://friend.example/'"},
        {{"--allow-origin=null"}, 2, "option '--allow-origin' takes an origin such as https://example.org, not 'null'"},
        {{"--help=yes"}, 2, "option '--help' takes no value"},
        {{"--trusted-proxy", "127.0.0.1,proxy.example"},
         2,
         "option '--trusted-proxy' takes addresses or CIDR ranges, comma-separated, not '127.0.0.1,proxy.example'"},
        {{"--trusted-proxy", "10.0.0.0/33"},
         2,
         "option '--trusted-proxy' takes addresses or CIDR ranges, comma-separated, not '10.0.0.0/33'"},
        {{"--\x1b[2J"}, 2, "unknown option '--\\x1b[2J'"},
        {{"--database", "mysql://x"}, 1, "the database must be sqlite:PATH or a postgresql:// URI"},
        {{"--database", "sqlite:" + folder + "/not_a_folder/scores.sqlite"},
         1,
         "cannot open the database 'sqlite:" + folder + "/not_a_folder/scores.sqlite': its folder '" + folder +
             "/not_a_folder' is not a folder"},
        {{"--database", "sqlite:" + folder + "/missing/scores.sqlite"},
         1,
         "cannot open the database 'sqlite:" + folder + "/missing/scores.sqlite': its folder '" + folder +
             "/missing' does not exist"},
        {{"--web", folder + "/no_page"}, 1, "the page's folder '" + folder + "/no_page' does not exist"},
        {{"--web", folder + "/not_a_folder"}, 1, "the page's folder '" + folder + "/not_a_folder' is not a folder"},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> run = {ServerProgram()};
        run.insert(run.end(), c.arguments.begin(), c.arguments.end());
        const ProgramOutcome outcome = RunProgramOutput(run);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        const std::string hint = c.exitCode == 2 ? "Try 'nuv-server --help'.\n" : "";
        EXPECT_EQ(outcome.err, "nuv-server: " + c.says + "\n" + hint);
        EXPECT_EQ(outcome.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/missing")) << "only the default folder is made";
    const ProgramOutcome unreachable =
        RunProgramOutput({ServerProgram(), "--database", "postgresql://127.0.0.1:1/none?connect_timeout=5"});
    EXPECT_EQ(unreachable.exitCode, 1);
    EXPECT_EQ(std::count(unreachable.err.begin(), unreachable.err.end(), '\n'), 1) << unreachable.err;
}

TEST(ServerCommandLine, HelpAndVersionPrintAndFailedWritesAreSaid) {
    const std::pair<const char*, const char*> kCases[] = {
        {"--help", "Usage: nuv-server [OPTION]...\n"},
        {"-h", "Usage: nuv-server [OPTION]...\n"},
        {"--version", "nuv-server 1.1\nbuilt by "},
        {"-V", "nuv-server 1.1\nbuilt by "},
    };
    for (const auto& [option, startsWith] : kCases) {
        SCOPED_TRACE(option);
        const ProgramOutcome shown = RunProgramOutput({ServerProgram(), option, "--workers", "2"});
        EXPECT_EQ(shown.exitCode, 0);
        EXPECT_TRUE(shown.out.starts_with(startsWith)) << shown.out;
        EXPECT_EQ(shown.err, "");
        const ProgramOutcome full = RunProgramOutput({ServerProgram(), option}, "/dev/full");
        EXPECT_EQ(full.exitCode, 74);
        EXPECT_EQ(full.err, "nuv-server: cannot write to standard output\n");
    }
}

// Without --web, the installed page; where none is installed the server
// keeps the table all the same and says once that it serves no page.
TEST(ServerCommandLine, AServerWithoutAPageSaysSoAtStart) {
    const std::string folder = FreshFolder("no_page");
    ServerProcess server({"--database", "sqlite:" + folder + "/scores.sqlite"});
    ASSERT_TRUE(server.Started());
    const std::string errors = server.Errors();
    constexpr std::string_view kLine = "nuv-server: serving no page: none is installed in '";
    if (errors.find(kLine) == std::string::npos) {
        EXPECT_EQ(server.Get("/").status, 200) << "no line, so the installed page is served: " << errors;
        return;
    }
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_TRUE(errors.ends_with("', and no --web was given\n")) << errors;
    const std::string installed = errors.substr(kLine.size(), errors.find("', and") - kLine.size());
    EXPECT_FALSE(std::filesystem::exists(installed)) << installed;
    EXPECT_EQ(server.Get("/").status, 404);
    EXPECT_EQ(server.Get("/healthz").status, 200);

    ServerProcess served({"--database", "sqlite:" + folder + "/scores.sqlite", "--web", folder});
    ASSERT_TRUE(served.Started());
    EXPECT_EQ(served.Errors(), "");
}

}  // namespace
}  // namespace nuv::testing
