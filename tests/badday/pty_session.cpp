/*
 * Runs nuv on a pseudo-terminal under a forked session leader, which reports nuv's pid, stops and
 * end as records through a pipe. A reader thread gathers terminal output and standard error under
 * mutex_, answers the start-up query and wakes waiting calls through grown_. The test's own thread
 * types into the master side and, through the wake_ pipe, tells the reader to close that side or
 * to finish. Start has to succeed before other calls that act on nuv; WaitForExit collects the end
 * record, lets the output drain and joins the reader, after which the output no longer changes.
 */
#include "badday/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#if __has_include(<pty.h>)
#include <pty.h>
#else
#include <util.h>  // openpty on macOS and the BSDs
#endif
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace nuv::badday {

namespace {

// Written to the terminal by the test itself once nuv has ended: everything
// before it in the output is what nuv wrote.
constexpr std::string_view kEndMarker = "\x1b_badday-end\x1b\\";
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr std::string_view kDeviceAttributesReply = "\x1b[?62;22c";
constexpr std::string_view kKeyboardProtocolReply = "\x1b[?0u";

// nuv's own settings for every run: a UTF-8 terminal of the common kind, and
// no sound card: a tone is the terminal bell.
constexpr const char* kEnvironment[] = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8",
                                        "SSH_CONNECTION=badday 1 localhost 22"};

// The compared name includes its '=', so TERM= replaces an inherited TERM but leaves TERMINFO
// alone. Every entry of kEnvironment therefore needs an '='.
bool Overridden(std::string_view entry) {
    for (const char* own : kEnvironment) {
        const std::string_view name(own, std::strchr(own, '=') - own + 1);
        if (entry.substr(0, name.size()) == name) return true;
    }
    return entry.substr(0, 7) == "SSH_TTY";
}

// Set before the handler is installed: kill with pid 0 would signal the leader's whole process
// group. The handler makes just this one call, which is allowed inside a signal handler.
volatile pid_t forwardHangUpTo = 0;
void ForwardHangUp(int) { kill(forwardHangUpTo, SIGHUP); }

void SetFlag(int fd, int flag) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | flag); }

// A pipe whose ends do not pass to nuv by themselves.
bool MakePipe(int (&ends)[2]) {
    if (pipe(ends) != 0) return false;
    for (int fd : ends) fcntl(fd, F_SETFD, FD_CLOEXEC);
    return true;
}

// Goes on after a short write and after EINTR. Any other failure, EAGAIN on a non-blocking
// descriptor included, ends it without telling the caller.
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
    // Zero means that no record has been read, which WaitForExit relies on when nuv's end never
    // arrives.
    char kind = 0;  // 'P' nuv's pid, 'S' nuv stopped, 'X' nuv ended
    int pid = 0;
    int status = 0;
    rusage usage{};
};

double ExitResult::CpuSeconds() const {
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

PtySession::PtySession(SessionOptions options) : options_(options) {}

PtySession::~PtySession() {
    // A test that left early still has nuv running. The reader must be joined before the
    // descriptors it polls are closed, and the leader is waited for last so that it leaves no
    // zombie.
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
    winsize size{};
    size.ws_col = static_cast<unsigned short>(options_.columns);
    size.ws_row = static_cast<unsigned short>(options_.rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        failure_ = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    tcgetattr(slave_, &initialModes_);
    // The changed modes are kept as the initial ones, so a later comparison expects echo off too.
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

    // Everything the children need is made before the fork: after it they
    // only make system calls.
    const std::string program = std::string(NUV_BINARY_DIR) + "/nuv";
    std::vector<std::string> environment(std::begin(kEnvironment), std::end(kEnvironment));
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!Overridden(*entry)) environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    // Pointers are taken only once environment has its final size; further growth would move the
    // strings and leave them dangling.
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int slave = slave_;
    SessionOptions options = options_;
    std::vector<char*> argv{const_cast<char*>("nuv")};
    for (std::string& argument : options.arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    leader_ = fork();
    if (leader_ < 0) {
        failure_ = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (leader_ == 0) {
        // The leader gives up its copy of the master, or the terminal would live on after the test
        // closes its own.
        close(master_);
        close(reports[0]);
        close(errors[0]);
        close(piped[0]);
        // A new session starts without a controlling terminal. With the option set the slave
        // becomes one; otherwise the kernel sends nuv no SIGHUP or SIGWINCH for this terminal.
        setsid();
        if (options.controllingTerminal) ioctl(slave, TIOCSCTTY, 0);
        const pid_t game = fork();
        if (game == 0) {
            // nuv gets its own process group, which becomes the foreground one, so that Ctrl-C or
            // Ctrl-Z typed at the terminal reaches nuv and not the leader.
            setpgid(0, 0);
            // A crash that a test provokes leaves no core file behind.
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            if (options.controllingTerminal) {
                // tcsetpgrp from a background group raises SIGTTOU, which would stop the child
                // here. The default action is put back since an ignored signal stays ignored
                // across execve.
                signal(SIGTTOU, SIG_IGN);
                tcsetpgrp(slave, getpid());
                signal(SIGTTOU, SIG_DFL);
            }
            const int input = options.stdinFromNull ? open("/dev/null", O_RDONLY) : slave;
            // dup2 copies don't inherit FD_CLOEXEC: these three stay open in nuv while the slave
            // and pipe ends they came from close at execve.
            dup2(input, STDIN_FILENO);
            dup2(options.stdoutToPipe ? piped[1] : slave, STDOUT_FILENO);
            dup2(errors[1], STDERR_FILENO);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            execve(program.c_str(), argv.data(), envp.data());
            // Reached only if execve fails. _exit skips the exit handlers and buffers copied from
            // the test program; the test then sees code 127.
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
            // WUNTRACED makes stops return as well as the end, and wait4 fills in nuv's resource
            // usage. After a stop the loop waits on; a record of kind 'X' is the last one.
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
        failure_ = "the session leader did not report nuv's pid";
        return false;
    }
    pid_ = report.pid;
    // The thread starts after the fork and after the descriptors it polls are in place.
    reader_ = std::thread([this] { ReadLoop(); });
    return true;
}

// The deadline is fixed once, so an interrupted poll waits only for the time left. False stands
// for a timeout, an error, end of file or a short record.
bool PtySession::ReadReport(Report& report, std::chrono::milliseconds timeout) {
    pollfd fd{reports_, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        const int ready = poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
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
        // poll skips negative descriptors, so a side that has ended is entered as -1; left in, it
        // would report the hang-up in every round and spin the loop.
        pollfd fds[3] = {
            {wake_[0], POLLIN, 0}, {masterOpen ? master_ : -1, POLLIN, 0}, {errorsOpen ? errors_ : -1, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) {
            const ssize_t count = read(master_, bytes, sizeof bytes);
            if (count > 0) {
                std::lock_guard lock(mutex_);
                output_.append(bytes, static_cast<std::size_t>(count));
                AnswerQueries();
                grown_.notify_all();
            } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
                masterOpen = false;  // EIO: nothing holds the terminal's other side any more
            }
        }
        if (fds[2].revents != 0) {
            const ssize_t count = read(errors_, bytes, sizeof bytes);
            if (count > 0) {
                std::lock_guard lock(mutex_);
                errorText_.append(bytes, static_cast<std::size_t>(count));
            } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
                errorsOpen = false;
            }
        }
        if (fds[0].revents != 0) {
            char command = 0;
            if (read(wake_[0], &command, 1) != 1) continue;
            std::lock_guard lock(mutex_);
            if (command == 'h') {
                // Closed here, where it is polled: the terminal's other side goes away.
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

// The caller holds mutex_. The search covers all output so far, so a query split between two reads
// is still found, and the flag limits the answer to one. The keyboard reply goes first, so a
// program that stops listening at the device attributes reply has already seen it.
void PtySession::AnswerQueries() {
    if (queriesAnswered_ || output_.find(kDeviceAttributesQuery) == std::string::npos) return;
    queriesAnswered_ = true;
    std::string reply;
    if (options_.replies == TerminalReplies::KeyboardProtocol) reply += kKeyboardProtocolReply;
    if (options_.replies != TerminalReplies::Nothing) reply += kDeviceAttributesReply;
    WriteAll(master_, reply.data(), reply.size());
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

// The result is an offset into the whole output, not from the start point: in "abcabc", "abc" from
// 1 is found at 3. The lock is taken here, so a caller can't hold it.
std::optional<std::size_t> PtySession::WaitFor(std::string_view needle, std::size_t from) {
    std::unique_lock lock(mutex_);
    std::size_t found = std::string::npos;
    grown_.wait_for(lock, kHangGuard, [&] {
        found = output_.find(needle, from);
        return found != std::string::npos;
    });
    if (found == std::string::npos) return std::nullopt;
    return found;
}

bool PtySession::WaitForMoreThan(std::size_t size, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // A size noted earlier and already passed returns at once, so growth between noting and
    // waiting isn't missed.
    return grown_.wait_for(lock, timeout, [&] { return output_.size() > size; });
}

void PtySession::Type(std::string_view bytes) {
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (!bytes.empty() && std::chrono::steady_clock::now() < deadline) {
        const ssize_t written = write(master_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            // A full input queue waits for nuv to read, unless nuv has ended.
            pollfd fds[2] = {{master_, POLLOUT, 0}, {reports_, POLLIN, 0}};
            poll(fds, 2, 100);
            // The record is only noticed, not read, so WaitForStop or WaitForExit still finds it;
            // the rest of the bytes stay untyped.
            if (fds[1].revents != 0) return;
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
    // The reader does the closing; master_ going negative shows that the hang-up has happened,
    // unless the guard runs out first.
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

ExitResult PtySession::WaitForExit() {
    ExitResult result;
    Report report;
    bool reported = false;
    while (!ended_ && (reported = ReadReport(report, kHangGuard)) && report.kind != 'X') {
    }
    if (!ended_ && !reported) {
        // A hang: nuv goes, so that the test can report it and move on.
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
    // The marker queues behind everything nuv wrote, so once the reader has it the output is
    // complete. It is then cut out again. On a terminal that has been hung up the write fails and
    // the wait is skipped.
    if (write(slave_, kEndMarker.data(), kEndMarker.size()) == static_cast<ssize_t>(kEndMarker.size()) &&
        WaitFor(kEndMarker)) {
        std::lock_guard lock(mutex_);
        output_.erase(output_.find(kEndMarker), kEndMarker.size());
    }
    StopReader();
    return result;
}

std::string Printable(std::string_view bytes, std::size_t limit) {
    // Keeps the end of long output, where a failed wait left off.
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
    // Field by field, since a memcmp of whole structures would also compare padding and the
    // speeds.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace nuv::badday
