#include "console/posix/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/core/signal_notice.h"

namespace nuv::posix {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kNotedSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// Everything the handlers touch lives in plain static storage.
struct EmergencyRestore {
    volatile sig_atomic_t armed = 0;
    int inputFd = -1;
    int outputFd = -1;
    termios saved{};
    char bytes[512] = {};
    std::size_t length = 0;
};
EmergencyRestore emergency;

// Said on standard error by an ending signal, while set.
struct ExitNotice {
    volatile sig_atomic_t length = 0;
    char bytes[1024] = {};
};
ExitNotice exitNotice;

volatile sig_atomic_t suspendNoted = 0;
volatile sig_atomic_t resumeNoted = 0;
volatile sig_atomic_t resizeNoted = 0;
int wakePipe[2] = {-1, -1};

struct sigaction previousActions[NSIG];
bool installed = false;

void RestoreFromHandler() {
    if (!emergency.armed) return;
    emergency.armed = 0;
    std::size_t done = 0;
    while (done < emergency.length) {
        const ssize_t written = write(emergency.outputFd, emergency.bytes + done, emergency.length - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    tcsetattr(emergency.inputFd, TCSANOW, &emergency.saved);
}

void OnEndingSignal(int signal) {
    RestoreFromHandler();
    const auto length = static_cast<std::size_t>(exitNotice.length);
    for (std::size_t done = 0; done < length;) {
        const ssize_t written = write(STDERR_FILENO, exitNotice.bytes + done, length - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (!(written < 0 && errno == EINTR)) {
            break;
        }
    }
    _exit(ExitCodeForSignal(signal));
}

void OnCrashSignal(int signal) {
    RestoreFromHandler();
    // The previous action (the default, or a sanitizer's) takes the signal once this handler returns.
    sigaction(signal, &previousActions[signal], nullptr);
    raise(signal);
}

void OnNotedSignal(int signal) {
    const int savedErrno = errno;
    if (signal == SIGTSTP) suspendNoted = 1;
    if (signal == SIGCONT) resumeNoted = 1;
    if (signal == SIGWINCH) resizeNoted = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(wakePipe[1], &byte, 1);
    errno = savedErrno;
}

void Install(int signal, void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    // No SA_RESTART: a blocking select or write returns, so the backend sees the note at once.
    action.sa_flags = 0;
    sigaction(signal, &action, &previousActions[signal]);
}

}  // namespace

void ArmEmergencyRestore(int inputFd, int outputFd, const termios& saved, std::string_view bytes) {
    emergency.armed = 0;
    emergency.inputFd = inputFd;
    emergency.outputFd = outputFd;
    emergency.saved = saved;
    emergency.bytes[0] = '\x18';  // CAN: ends a sequence that a signal may have cut in two
    emergency.length = 1 + std::min(bytes.size(), sizeof emergency.bytes - 1);
    std::memcpy(emergency.bytes + 1, bytes.data(), emergency.length - 1);
    emergency.armed = 1;
}

void DisarmEmergencyRestore() { emergency.armed = 0; }

void InstallSignalHandlers() {
    if (installed) return;
    if (wakePipe[0] < 0 && pipe(wakePipe) == 0) {
        for (int fd : wakePipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    for (int signal : kEndingSignals) Install(signal, OnEndingSignal);
    for (int signal : kCrashSignals) Install(signal, OnCrashSignal);
    for (int signal : kNotedSignals) Install(signal, OnNotedSignal);
    installed = true;
}

void RemoveSignalHandlers() {
    if (!installed) return;
    for (int signal : kEndingSignals) sigaction(signal, &previousActions[signal], nullptr);
    for (int signal : kCrashSignals) sigaction(signal, &previousActions[signal], nullptr);
    for (int signal : kNotedSignals) sigaction(signal, &previousActions[signal], nullptr);
    installed = false;
}

int SignalWakeFd() { return wakePipe[0]; }

NotedSignals TakeNotedSignals() {
    char drain[64];
    while (wakePipe[0] >= 0 && read(wakePipe[0], drain, sizeof drain) > 0) {
    }
    NotedSignals noted;
    noted.suspend = suspendNoted != 0;
    noted.resumed = resumeNoted != 0;
    noted.resized = resizeNoted != 0;
    suspendNoted = 0;
    resumeNoted = 0;
    resizeNoted = 0;
    return noted;
}

}  // namespace nuv::posix

namespace nuv {

void SetSignalExitNotice(std::string_view line) {
    // Unset while it changes, so that a handler never writes half of it.
    posix::exitNotice.length = 0;
    const std::size_t length = std::min(line.size(), sizeof posix::exitNotice.bytes);
    std::memcpy(posix::exitNotice.bytes, line.data(), length);
    posix::exitNotice.length = static_cast<sig_atomic_t>(length);
}

}  // namespace nuv
