#include "support/server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <thread>

namespace nuv::testing {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

int ConnectTo(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return socket;
}

int ConnectFrom(const std::string& source, int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    EXPECT_EQ(inet_pton(AF_INET, source.c_str(), &from.sin_addr), 1) << source;
    EXPECT_EQ(bind(socket, reinterpret_cast<sockaddr*>(&from), sizeof from), 0) << source;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return socket;
}

RawAnswer RawCall(int port, const std::string& request) { return RawCallFrom("127.0.0.1", port, request); }

RawAnswer RawCallFrom(const std::string& source, int port, const std::string& request) {
    const int socket = ConnectFrom(source, port);
    EXPECT_EQ(write(socket, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    RawAnswer answer;
    char chunk[4096];
    for (;;) {
        pollfd wait{socket, POLLIN, 0};
        if (poll(&wait, 1, 60'000) <= 0) break;
        const ssize_t got = read(socket, chunk, sizeof chunk);
        if (got <= 0) {
            answer.closed = true;
            break;
        }
        answer.text.append(chunk, static_cast<std::size_t>(got));
    }
    close(socket);
    return answer;
}

HttpAnswer HttpCall(int port, const std::string& method, const std::string& target, const std::string& body,
                    const std::map<std::string, std::string>& headers) {
    HttpAnswer answer;
    try {
        net::io_context io;
        beast::tcp_stream stream(io);
        stream.expires_after(std::chrono::seconds(120));
        stream.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
        http::request<http::string_body> request(http::string_to_verb(method), target, 11);
        request.set(http::field::host, "127.0.0.1");
        for (const auto& [name, value] : headers) request.set(name, value);
        request.body() = body;
        request.prepare_payload();
        http::write(stream, request);
        beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        parser.body_limit(64 * 1024 * 1024);
        parser.skip(method == "HEAD");
        http::read(stream, buffer, parser);
        const auto& response = parser.get();
        answer.status = static_cast<int>(response.result_int());
        for (const auto& field : response) {
            std::string name(field.name_string());
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            answer.headers[name] = std::string(field.value());
        }
        answer.body = response.body();
    } catch (const std::exception&) {
        answer.status = 0;
    }
    return answer;
}

std::vector<HttpAnswer> PostInParallel(int port, const std::vector<Submission>& submissions,
                                       const std::function<void(const HttpAnswer&)>& answered) {
    std::vector<HttpAnswer> answers(submissions.size());
    std::mutex mutex;
    std::vector<std::thread> clients;
    for (std::size_t i = 0; i < submissions.size(); ++i) {
        clients.emplace_back([&, i] {
            HttpAnswer answer = HttpCall(port, "POST", submissions[i].target, submissions[i].body);
            std::lock_guard lock(mutex);
            if (answered) answered(answer);
            answers[i] = std::move(answer);
        });
    }
    for (std::thread& client : clients) client.join();
    return answers;
}

std::string ServerProgram() { return std::string(NUV_BINARY_DIR) + "/src/server/nuv-server"; }

// The folders a test process made, removed when it ends.
class MadeFolders {
public:
    ~MadeFolders() {
        std::error_code ignored;
        for (const std::filesystem::path& folder : folders_) std::filesystem::remove_all(folder, ignored);
    }
    void Add(const std::filesystem::path& folder) {
        std::lock_guard lock(mutex_);
        folders_.push_back(folder);
    }

private:
    std::mutex mutex_;
    std::vector<std::filesystem::path> folders_;
};

std::string FreshFolder(const std::string& name) {
    // Made before any cluster in one of the folders is started, so removed after it stops.
    static MadeFolders made;
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("nuv_server_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    made.Add(folder);
    return folder.string();
}

namespace {

// argv for execv, kept alive by the strings.
std::vector<char*> Argv(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments, const std::string& asUser) {
    std::vector<std::string> copy = arguments;
    std::vector<char*> argv = Argv(copy);
    const passwd* user = asUser.empty() ? nullptr : getpwnam(asUser.c_str());
    const pid_t pid = fork();
    if (pid == 0) {
        if (user && (setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0)) _exit(126);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

namespace {

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file name of its own in a folder made once for the test process.
std::string OwnFile(const std::string& what) {
    static const std::string folder = FreshFolder("outputs");
    static std::atomic<int> next{0};
    return folder + "/" + what + "_" + std::to_string(next++);
}

}  // namespace

ProgramOutcome RunProgramOutput(const std::vector<std::string>& arguments, const std::string& stdoutPath) {
    const std::string out = stdoutPath.empty() ? OwnFile("out") : stdoutPath;
    const std::string err = OwnFile("err");
    std::vector<std::string> copy = arguments;
    std::vector<char*> argv = Argv(copy);
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || outFile < 0 || errFile < 0) _exit(126);
        dup2(in, 0);
        dup2(outFile, 1);
        dup2(errFile, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ProgramOutcome outcome;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (stdoutPath.empty()) outcome.out = FileText(out);
    outcome.err = FileText(err);
    return outcome;
}

std::string ServerProcess::Errors() const { return errorsPath_.empty() ? "" : FileText(errorsPath_); }

ServerProcess::ServerProcess(std::vector<std::string> arguments) {
    errorsPath_ = OwnFile("server_errors");
    arguments.insert(arguments.begin(), {ServerProgram(), "--listen", "127.0.0.1:0"});
    std::vector<char*> argv = Argv(arguments);
    int out[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "no pipe";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        const int errors = open(errorsPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errors >= 0) dup2(errors, 2);
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    // The line comes once the server listens; a slow build (a sanitizer's)
    // may take a while to open its database.
    std::string text;
    // The port of "listening on http://127.0.0.1:PORT/\n", once the whole line is there.
    const auto port = [&]() -> int {
        constexpr std::string_view kLine = "listening on http://127.0.0.1:";
        const std::size_t at = text.find(kLine);
        if (at == std::string::npos) return 0;
        const std::size_t end = text.find("/\n", at);
        if (end == std::string::npos) return 0;
        return std::atoi(text.substr(at + kLine.size(), end - at - kLine.size()).c_str());
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (port() == 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd wait{out[0], POLLIN, 0};
        if (poll(&wait, 1, 1000) <= 0) continue;
        char chunk[256];
        const ssize_t got = read(out[0], chunk, sizeof chunk);
        if (got <= 0) break;
        text.append(chunk, static_cast<std::size_t>(got));
    }
    close(out[0]);
    port_ = port();
    if (port_ == 0) ADD_FAILURE() << "nuv-server did not start; it wrote: " << text << Errors();
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) Stop(SIGKILL);
}

int ServerProcess::Stop(int signal) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace nuv::testing
