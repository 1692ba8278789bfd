#include "support/pty_session.h"

#include <fcntl.h>
#include <sys/select.h>
#if __has_include(<pty.h>)
#include <pty.h>
#else
#include <util.h>  // openpty on macOS and the BSDs
#endif
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

extern char** environ;

namespace nuv::testing {

namespace {

// Written to the terminal by the test itself once the program has ended:
// everything before it in the output is what the program wrote.
constexpr std::string_view kEndMarker = "\x1b_pty-session-end\x1b\\";
constexpr std::string_view kKeyboardProtocolQuery = "\x1b[?u";
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr std::string_view kKeyboardProtocolReply = "\x1b[?0u";
constexpr std::string_view kDeviceAttributesReply = "\x1b[?62;22c";

std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=') + 1); }

bool Overridden(std::string_view entry, const std::vector<std::string>& own) {
    for (const std::string& mine : own) {
        if (NameOf(entry) == NameOf(mine)) return true;
    }
    // The session's own TERM or none; and no tone path chosen by the caller's ssh session.
    return entry.substr(0, 5) == "TERM=" || entry.substr(0, 8) == "SSH_TTY=";
}

std::size_t Count(std::string_view text, std::string_view what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// Readiness of up to three descriptors (negative ones are left out) within
// `timeoutMs` (negative: no limit); select, as the backend itself uses.
struct Ready {
    int count = 0;
    bool fd[3] = {};
};
Ready WaitReadable(std::initializer_list<int> fds, int timeoutMs) {
    fd_set readable;
    FD_ZERO(&readable);
    int highest = -1;
    for (int fd : fds) {
        if (fd < 0) continue;
        FD_SET(fd, &readable);
        highest = std::max(highest, fd);
    }
    timeval timeout{timeoutMs / 1000, static_cast<suseconds_t>(timeoutMs % 1000) * 1000};
    Ready ready;
    ready.count = select(highest + 1, &readable, nullptr, nullptr, timeoutMs < 0 ? nullptr : &timeout);
    int index = 0;
    for (int fd : fds) {
        ready.fd[index++] = ready.count > 0 && fd >= 0 && FD_ISSET(fd, &readable);
    }
    return ready;
}

void WaitWritable(int fd, int timeoutMs) {
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(fd, &writable);
    timeval timeout{timeoutMs / 1000, static_cast<suseconds_t>(timeoutMs % 1000) * 1000};
    select(fd + 1, nullptr, &writable, nullptr, &timeout);
}

volatile pid_t forwardHangUpTo = 0;
void ForwardHangUp(int) { kill(forwardHangUpTo, SIGHUP); }

void SetFlag(int fd, int flag) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | flag); }

// A pipe whose ends do not pass to nuv by themselves.
bool MakePipe(int (&ends)[2]) {
    if (pipe(ends) != 0) return false;
    for (int fd : ends) fcntl(fd, F_SETFD, FD_CLOEXEC);
    return true;
}

void WriteAll(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

}  // namespace

// What the session leader tells the test, one fixed-size record per write.
struct PtySession::Report {
    char kind = 0;  // 'P' the program's pid, 'S' it stopped, 'X' it ended
    int pid = 0;
    int status = 0;
    rusage usage{};
};

double ExitResult::CpuSeconds() const {
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

namespace {

// A state folder made new for this test program and removed when it ends: a
// folder named by the process id alone would be another program's again once
// the id comes round, with that program's scores in its panel.
std::string OwnStateFolder() {
    std::string folder = (std::filesystem::temp_directory_path() / "nuv_test_state_XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    static std::string removed;
    removed = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(removed, ignored);
    });
    return folder;
}

}  // namespace

std::vector<std::string> DefaultEnvironment() {
    // The sessions and scores of the tests' games go to a folder of the test
    // program's own, never to the user's.
    static const std::string state = "XDG_STATE_HOME=" + OwnStateFolder();
    return {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "SSH_CONNECTION=pty-session 1 localhost 22", state};
}

std::string QueryResponder::Feed(std::string_view output) {
    // The last few bytes are kept so that a query cut in two by the reads is seen once.
    const std::size_t kept = tail_.size();
    tail_ += output;
    const std::string_view all = tail_;
    const auto since = [&](std::string_view what) { return Count(all, what) - Count(all.substr(0, kept), what); };
    const std::size_t keyboardQueries = since(kKeyboardProtocolQuery);
    const std::size_t attributeQueries = since(kDeviceAttributesQuery);
    tail_ = tail_.substr(tail_.size() > 8 ? tail_.size() - 8 : 0);

    std::string reply;
    if (replies_ == TerminalReplies::Nothing) return reply;
    if (replies_ == TerminalReplies::KeyboardProtocol) {
        for (std::size_t i = 0; i < keyboardQueries; ++i) reply += kKeyboardProtocolReply;
    }
    for (std::size_t i = 0; i < attributeQueries; ++i) reply += kDeviceAttributesReply;
    return reply;
}

bool OpenPseudoTerminal(int& master, int& slave, int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return false;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    return true;
}

PtySession::PtySession(SessionOptions options) : options_(std::move(options)), responder_(options_.replies) {}

PtySession::~PtySession() {
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        WaitForExit();
    }
    StopReader();
    for (int fd : {master_, slave_, reports_, errors_, piped_, wake_[0], wake_[1]}) {
        if (fd >= 0) close(fd);
    }
    if (leader_ > 0) waitpid(leader_, nullptr, 0);
}

bool PtySession::Start() {
    if (!OpenPseudoTerminal(master_, slave_, options_.columns, options_.rows)) {
        failure_ = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    tcgetattr(slave_, &initialModes_);
    if (!options_.echo) {
        initialModes_.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(slave_, TCSANOW, &initialModes_);
    }
    int reports[2];
    int errors[2];
    int piped[2];
    if (!MakePipe(reports) || !MakePipe(errors) || !MakePipe(piped) || !MakePipe(wake_)) {
        failure_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }

    // Everything an executed program needs is made before the fork: after it
    // the children only make system calls.
    std::vector<std::string> args = options_.argv;
    if (args.empty()) args.push_back(std::string(NUV_BINARY_DIR) + "/nuv");
    args.insert(args.end(), options_.arguments.begin(), options_.arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = options_.environment;
    const bool termNamed = std::any_of(environment.begin(), environment.end(),
                                       [](const std::string& entry) { return entry.rfind("TERM=", 0) == 0; });
    if (options_.term && !termNamed) environment.push_back("TERM=" + *options_.term);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!Overridden(*entry, options_.environment)) environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int slave = slave_;
    const SessionOptions& options = options_;

    startedAt_ = std::chrono::steady_clock::now();
    leader_ = fork();
    if (leader_ < 0) {
        failure_ = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (leader_ == 0) {
        close(master_);
        close(reports[0]);
        close(errors[0]);
        close(piped[0]);
        setsid();
        if (options.controllingTerminal) ioctl(slave, TIOCSCTTY, 0);
        const pid_t game = fork();
        if (game == 0) {
            setpgid(0, 0);
            // A crash that a test provokes leaves no core file behind.
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            if (options.controllingTerminal) {
                signal(SIGTTOU, SIG_IGN);
                tcsetpgrp(slave, getpid());
                signal(SIGTTOU, SIG_DFL);
            }
            const int input = options.stdinFromNull ? open("/dev/null", O_RDONLY) : slave;
            dup2(input, STDIN_FILENO);
            dup2(options.stdoutToPipe ? piped[1] : slave, STDOUT_FILENO);
            dup2(options.stderrToTerminal ? slave : errors[1], STDERR_FILENO);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            if (options.function) {
                close(reports[1]);
                environ = envp.data();
                _exit(options.function());
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        // The kernel tells a hang-up to the session leader alone; like a
        // shell, the leader passes it on to its job and stays to report.
        forwardHangUpTo = game;
        signal(SIGHUP, ForwardHangUp);
        close(slave);
        close(errors[1]);
        close(piped[1]);
        Report report;
        report.kind = 'P';
        report.pid = game;
        WriteAll(reports[1], &report, sizeof report);
        for (;;) {
            Report next;
            const pid_t waited = wait4(game, &next.status, WUNTRACED, &next.usage);
            if (waited < 0 && errno == EINTR) continue;
            if (waited < 0) _exit(1);
            next.pid = game;
            next.kind = WIFSTOPPED(next.status) ? 'S' : 'X';
            WriteAll(reports[1], &next, sizeof next);
            if (next.kind == 'X') _exit(0);
        }
    }

    close(reports[1]);
    close(errors[1]);
    close(piped[1]);
    piped_ = piped[0];
    SetFlag(piped_, O_NONBLOCK);
    reports_ = reports[0];
    errors_ = errors[0];
    SetFlag(master_, O_NONBLOCK);
    SetFlag(errors_, O_NONBLOCK);
    Report report;
    if (!ReadReport(report, kHangGuard) || report.kind != 'P') {
        failure_ = "the session leader did not report the program's pid";
        return false;
    }
    pid_ = report.pid;
    reader_ = std::thread([this] { ReadLoop(); });
    return true;
}

bool PtySession::ReadReport(Report& report, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        const Ready ready = WaitReadable({reports_}, static_cast<int>(left.count()));
        if (ready.count < 0 && errno == EINTR) continue;
        if (ready.count <= 0) return false;
        const ssize_t count = read(reports_, &report, sizeof report);
        if (count < 0 && errno == EINTR) continue;
        return count == static_cast<ssize_t>(sizeof report);
    }
}

void PtySession::ReadLoop() {
    char bytes[65536];
    bool masterOpen = true;
    bool errorsOpen = true;
    for (;;) {
        const Ready ready = WaitReadable({wake_[0], masterOpen ? master_ : -1, errorsOpen ? errors_ : -1}, -1);
        if (ready.count < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (ready.fd[1]) {
            const ssize_t count = read(master_, bytes, sizeof bytes);
            if (count > 0) {
                const SteadyTime now = std::chrono::steady_clock::now();
                const std::string_view got(bytes, static_cast<std::size_t>(count));
                const std::string reply = responder_.Feed(got);
                if (!reply.empty()) WriteAll(master_, reply.data(), reply.size());
                std::lock_guard lock(mutex_);
                output_ += got;
                arrivals_.push_back({output_.size(), now});
                grown_.notify_all();
            } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
                masterOpen = false;  // EIO: nothing holds the terminal's other side any more
            }
        }
        if (ready.fd[2]) {
            const ssize_t count = read(errors_, bytes, sizeof bytes);
            if (count > 0) {
                std::lock_guard lock(mutex_);
                errorText_.append(bytes, static_cast<std::size_t>(count));
            } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
                errorsOpen = false;
            }
        }
        if (ready.fd[0]) {
            char command = 0;
            if (read(wake_[0], &command, 1) != 1) continue;
            std::lock_guard lock(mutex_);
            if (command == 'h') {
                // Closed here, where it is waited on: the terminal's other side goes away.
                close(master_);
                master_ = -1;
                masterOpen = false;
                grown_.notify_all();
                continue;
            }
            return;  // 'q': the output is complete
        }
    }
}

void PtySession::StopReader() {
    if (!reader_.joinable()) return;
    const char command = 'q';
    WriteAll(wake_[1], &command, 1);
    reader_.join();
}

std::string PtySession::Output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

std::size_t PtySession::OutputSize() const {
    std::lock_guard lock(mutex_);
    return output_.size();
}

std::string PtySession::PipedOutput() const {
    std::string text;
    char bytes[4096];
    for (ssize_t count; piped_ >= 0 && (count = read(piped_, bytes, sizeof bytes)) > 0;) {
        text.append(bytes, static_cast<std::size_t>(count));
    }
    return text;
}

std::string PtySession::Errors() const {
    std::lock_guard lock(mutex_);
    return errorText_;
}

std::optional<std::size_t> PtySession::WaitFor(std::string_view needle, std::size_t from,
                                               std::chrono::milliseconds guard) {
    std::unique_lock lock(mutex_);
    std::size_t found = std::string::npos;
    grown_.wait_for(lock, guard, [&] {
        found = output_.find(needle, from);
        return found != std::string::npos;
    });
    if (found == std::string::npos) return std::nullopt;
    return found;
}

bool PtySession::WaitForMoreThan(std::size_t size, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return grown_.wait_for(lock, timeout, [&] { return output_.size() > size; });
}

std::optional<SteadyTime> PtySession::ArrivalOf(std::size_t offset, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!grown_.wait_for(lock, timeout, [&] { return output_.size() > offset; })) return std::nullopt;
    for (const Arrival& arrival : arrivals_) {
        if (arrival.end > offset) return arrival.at;
    }
    return std::nullopt;
}

SteadyTime PtySession::LastArrival() const {
    std::lock_guard lock(mutex_);
    return arrivals_.empty() ? startedAt_ : arrivals_.back().at;
}

void PtySession::Type(std::string_view bytes) {
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (!bytes.empty() && std::chrono::steady_clock::now() < deadline) {
        const ssize_t written = write(master_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            // A full input queue waits for the program to read, unless it has ended.
            if (WaitReadable({reports_}, 0).count > 0) return;
            WaitWritable(master_, 100);
        } else {
            return;
        }
    }
}

void PtySession::Signal(int signal) { kill(pid_, signal); }

void PtySession::Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtySession::HangUp() {
    const char command = 'h';
    WriteAll(wake_[1], &command, 1);
    std::unique_lock lock(mutex_);
    grown_.wait_for(lock, kHangGuard, [&] { return master_ < 0; });
}

std::optional<termios> PtySession::Modes() const {
    termios modes{};
    if (tcgetattr(slave_, &modes) != 0) return std::nullopt;
    return modes;
}

bool PtySession::WaitForStop() {
    Report report;
    if (!ReadReport(report, kHangGuard)) return false;
    if (report.kind == 'X') {
        ended_ = true;
        return false;
    }
    return report.kind == 'S';
}

ExitResult PtySession::WaitForExit(std::chrono::milliseconds guard) {
    ExitResult result;
    Report report;
    bool reported = false;
    while (!ended_ && (reported = ReadReport(report, guard)) && report.kind != 'X') {
    }
    if (!ended_ && !reported) {
        // A hang: the program goes, so that the test can report it and move on.
        kill(pid_, SIGKILL);
        kill(pid_, SIGCONT);
        while (ReadReport(report, kHangGuard) && report.kind != 'X') {
        }
    }
    ended_ = true;
    if (report.kind == 'X') {
        result.exited = WIFEXITED(report.status);
        result.code = result.exited ? WEXITSTATUS(report.status) : -1;
        result.signal = WIFSIGNALED(report.status) ? WTERMSIG(report.status) : 0;
        result.usage = report.usage;
    }
    if (write(slave_, kEndMarker.data(), kEndMarker.size()) == static_cast<ssize_t>(kEndMarker.size()) &&
        WaitFor(kEndMarker)) {
        std::lock_guard lock(mutex_);
        output_.erase(output_.find(kEndMarker), kEndMarker.size());
    }
    StopReader();
    return result;
}

std::string Printable(std::string_view bytes, std::size_t limit) {
    if (bytes.size() > limit) bytes = bytes.substr(bytes.size() - limit);
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x1b) {
            text += "\\e";
        } else if (byte < 0x20 || byte == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            text += hex;
        } else {
            text += c;
        }
    }
    return text;
}

bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace nuv::testing
