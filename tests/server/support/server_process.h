// A nuv-server of the build, started for a test on a free port of 127.0.0.1,
// and the plain HTTP calls the tests make to it.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace nuv::testing {

struct HttpAnswer {
    int status = 0;                              // 0: no answer (the connection was closed or refused)
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// A plain TCP connection to the port of 127.0.0.1, for tests that send raw bytes.
int ConnectTo(int port);

// The same from another address of 127.0.0.0/8 (127.0.0.2, say), bound as
// the connection's source, so that the server sees another client.
int ConnectFrom(const std::string& source, int port);

// What a server answered to bytes sent as they are on a connection of their
// own, read until the server closed it or a minute passed.
struct RawAnswer {
    std::string text;
    bool closed = false;
    std::string StatusLine() const { return text.substr(0, text.find("\r\n")); }
};
RawAnswer RawCall(int port, const std::string& request);
RawAnswer RawCallFrom(const std::string& source, int port, const std::string& request);

// One request on a connection of its own.
HttpAnswer HttpCall(int port, const std::string& method, const std::string& target, const std::string& body = "",
                    const std::map<std::string, std::string>& headers = {});

struct Submission {
    std::string target;
    std::string body;
};
// Each submission on a connection of its own, all at once; the answers in
// the same order. `answered`, when given, hears of each answer as it comes.
std::vector<HttpAnswer> PostInParallel(int port, const std::vector<Submission>& submissions,
                                       const std::function<void(const HttpAnswer&)>& answered = {});

class ServerProcess {
public:
    // Starts the server with these arguments after --listen 127.0.0.1:0 and
    // waits for its "listening on" line; fails the test when it does not come.
    explicit ServerProcess(std::vector<std::string> arguments);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Started() const { return port_ > 0; }
    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    // Sends the signal and waits for the end; the exit code, or 128 + the signal.
    int Stop(int signal);

    // What the server wrote on standard error so far.
    std::string Errors() const;

    HttpAnswer Get(const std::string& target) const { return HttpCall(port_, "GET", target); }
    HttpAnswer Post(const std::string& target, const std::string& body) const {
        return HttpCall(port_, "POST", target, body);
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string errorsPath_;
};

// The server program of this build.
std::string ServerProgram();
// A fresh empty folder under the test's temporary folder, removed when the
// test process ends.
std::string FreshFolder(const std::string& name);
// A run of a program with arguments, no shell; its exit code.
int RunProgram(const std::vector<std::string>& arguments, const std::string& asUser = "");

// A run of a program with arguments, no shell, standard input from
// /dev/null: its exit code and what it wrote. `stdoutPath`, when given,
// takes its standard output instead (/dev/full for a failed write).
struct ProgramOutcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};
ProgramOutcome RunProgramOutput(const std::vector<std::string>& arguments, const std::string& stdoutPath = "");

}  // namespace nuv::testing
