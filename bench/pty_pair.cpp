#include "pty_pair.h"

#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace nuv::bench {

namespace {

constexpr std::string_view kKeyboardProtocolQuery = "\x1b[?u";
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr std::string_view kKeyboardProtocolReply = "\x1b[?0u";
constexpr std::string_view kDeviceAttributesReply = "\x1b[?62;22c";

std::size_t Count(std::string_view text, std::string_view what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

}  // namespace

PtyPair OpenPty() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    PtyPair pty;
    if (openpty(&pty.master, &pty.slave, nullptr, nullptr, &size) != 0) {
        std::perror("openpty");
        std::exit(1);
    }
    return pty;
}

pid_t SpawnOnPty(const PtyPair& pty, const std::vector<std::string>& argv) {
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        setsid();
        ioctl(pty.slave, TIOCSCTTY, 0);
        dup2(pty.slave, 0);
        dup2(pty.slave, 1);
        dup2(pty.slave, 2);
        if (pty.slave > 2) close(pty.slave);
        close(pty.master);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

std::string QueryResponder::Feed(std::string_view output) {
    // Keep the last few bytes so that a query cut in two by the reads is seen once.
    const std::size_t kept = tail_.size();
    tail_ += output;
    const std::string_view all = tail_;
    const auto before = [&](std::string_view what) { return Count(all.substr(0, kept), what); };
    const std::size_t keyboardQueries = Count(all, kKeyboardProtocolQuery) - before(kKeyboardProtocolQuery);
    const std::size_t attributeQueries = Count(all, kDeviceAttributesQuery) - before(kDeviceAttributesQuery);
    tail_ = tail_.substr(tail_.size() > 8 ? tail_.size() - 8 : 0);

    std::string reply;
    if (replies_ == TerminalReplies::Silent) return reply;
    if (replies_ == TerminalReplies::KeyboardProtocol) {
        for (std::size_t i = 0; i < keyboardQueries; ++i) reply += kKeyboardProtocolReply;
    }
    for (std::size_t i = 0; i < attributeQueries; ++i) reply += kDeviceAttributesReply;
    return reply;
}

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

}  // namespace nuv::bench
