#include "pty_child.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "console/native_console.h"

namespace nuv::posix {

namespace {

constexpr auto kPatience = std::chrono::seconds(5);

// The shell's side: starts the program in its own foreground group, tells the
// test its pid and each stop, and ends as the program ended.
[[noreturn]] void RunShell(int slave, int pidPipe, int stopPipe, const std::function<void()>& program,
                           const PtyChild::Environment& environment) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    const rlimit noCore{0, 0};  // a crash signal leaves no core file behind
    setrlimit(RLIMIT_CORE, &noCore);
    int go[2];
    if (pipe(go) != 0) _exit(120);
    const pid_t job = fork();
    if (job == 0) {
        close(go[1]);
        char byte = 0;
        [[maybe_unused]] const ssize_t ignored = read(go[0], &byte, 1);  // until the terminal is ours
        for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
        if (slave > 2) close(slave);
        // A terminal that can show the program unless the test names another.
        setenv("TERM", "xterm-256color", 1);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        _exit(RunOnNativeConsole(program));
    }
    setpgid(job, job);
    tcsetpgrp(slave, job);
    [[maybe_unused]] ssize_t ignored = write(go[1], "g", 1);
    ignored = write(pidPipe, &job, sizeof job);
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) != job) _exit(121);
        if (WIFSTOPPED(status)) {
            ignored = write(stopPipe, "s", 1);
            continue;
        }
        if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
        signal(WTERMSIG(status), SIG_DFL);
        kill(getpid(), WTERMSIG(status));
        _exit(122);
    }
}

}  // namespace

PtyChild::PtyChild(const std::function<void()>& program, const Environment& environment) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    tcgetattr(slave_, &start_);
    int pidPipe[2];
    int stopPipe[2];
    if (pipe(pidPipe) != 0 || pipe(stopPipe) != 0) return;
    child_ = fork();
    if (child_ == 0) {
        close(master_);
        close(pidPipe[0]);
        close(stopPipe[0]);
        RunShell(slave_, pidPipe[1], stopPipe[1], program, environment);
    }
    close(pidPipe[1]);
    close(stopPipe[1]);
    stops_ = stopPipe[0];
    if (read(pidPipe[0], &program_, sizeof program_) != sizeof program_) program_ = -1;
    close(pidPipe[0]);
}

PtyChild::~PtyChild() {
    if (child_ > 0 && !ended_) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (program_ > 0 && !ended_) kill(program_, SIGKILL);
    if (stops_ >= 0) close(stops_);
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
}

bool PtyChild::ReadSome(int timeoutMs) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0) return false;
    char bytes[4096];
    const ssize_t count = read(master_, bytes, sizeof bytes);
    if (count <= 0) return false;
    output_.append(bytes, static_cast<std::size_t>(count));
    return true;
}

bool PtyChild::ReadUntil(std::string_view text, std::size_t from) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (output_.size() < from || output_.find(text, from) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!ReadSome(50) && waitpid(child_, &status_, WNOHANG) == child_) {
            ended_ = true;
            while (ReadSome(0)) {
            }
            return output_.size() >= from && output_.find(text, from) != std::string::npos;
        }
    }
    return true;
}

void PtyChild::Type(std::string_view bytes) {
    [[maybe_unused]] const ssize_t ignored = write(master_, bytes.data(), bytes.size());
}

void PtyChild::Signal(int signal) {
    if (program_ > 0) kill(program_, signal);
}

bool PtyChild::WaitUntilStopped() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fd{stops_, POLLIN, 0};
        if (poll(&fd, 1, 0) > 0) {
            char byte = 0;
            return read(stops_, &byte, 1) == 1;
        }
        ReadSome(20);  // the program's last bytes before it stopped
    }
    return false;
}

int PtyChild::Finish() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!ended_) {
        if (waitpid(child_, &status_, WNOHANG) == child_) {
            ended_ = true;
        } else if (std::chrono::steady_clock::now() > deadline) {
            kill(child_, SIGKILL);
            waitpid(child_, &status_, 0);
            ended_ = true;
        } else {
            ReadSome(20);
        }
    }
    while (ReadSome(0)) {
    }
    return status_;
}

termios PtyChild::Modes() const {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes;
}

bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME] && a.c_cc[VINTR] == b.c_cc[VINTR];
}

}  // namespace nuv::posix
