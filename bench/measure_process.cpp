// Whole-process figures of the real game on a pseudo-terminal that answers the
// way a terminal does: start-up from exec to the drawn intro with the
// keyboard-protocol query answered, with only the device attributes answered
// and with no answer at all; CPU time while the game waits at the difficulty
// prompt, in WaitKey and at the replay prompt, and how soon a key is taken
// there (in several games, for more than one sample); CPU time during play at
// the fastest speed; and the peak resident size of those whole games.
//
//   nuv_measure [--nuv PATH] [--idle-seconds S] [--starts N] [--games G] [--report-only]
//
// Exits 1 when a goal is missed, unless --report-only: then only when the game
// did not run through (a busy machine can miss a timing goal on a short run).
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "console/posix/terminal_console.h"
#include "pty_pair.h"

namespace nuv::bench {
namespace {

constexpr std::string_view kPromptDrawn = "Fast)?";  // the end of the difficulty prompt, drawn after the intro
constexpr std::string_view kReplayPrompt = "(Y/N)";
constexpr long long kNsPerMs = 1'000'000;

// Keys as a terminal speaking the keyboard protocol reports them: a press, then
// the release that makes the game take the key.
constexpr std::string_view kKeyFive = "\x1b[53u\x1b[53;1:3u";
constexpr std::string_view kKeyRight = "\x1b[C\x1b[1;1:3C";
constexpr std::string_view kKeyN = "\x1b[110u\x1b[110;1:3u";
constexpr std::string_view kKeyY = "\x1b[121u\x1b[121;1:3u";

struct Goals {
    double startUpMs = 20;
    double idleShare = 0.01;
    double playShare = 0.05;
    double keyTakenMs = 5;
    double peakMiB = 8;
};

// The game on its own pseudo-terminal, with the terminal's side played here.
class Session {
public:
    Session(const std::string& program, TerminalReplies replies) : responder_(replies) {
        const PtyPair pty = OpenPty();
        master_ = pty.master;
        startNs_ = NowNs();
        pid_ = SpawnOnPty(pty, {program});
        close(pty.slave);
    }
    ~Session() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    long long StartNs() const { return startNs_; }

    // Takes what the game sent within `timeoutMs`, answering its queries; false
    // once the game has closed its terminal.
    bool Pump(int timeoutMs) {
        pollfd fd{master_, POLLIN, 0};
        const int ready = poll(&fd, 1, timeoutMs);
        if (ready <= 0) return true;
        char bytes[65536];
        const ssize_t count = read(master_, bytes, sizeof bytes);
        if (count < 0 && errno == EINTR) return true;
        if (count <= 0) return false;
        lastOutputNs_ = NowNs();
        const std::string_view got(bytes, static_cast<std::size_t>(count));
        seen_ += got;
        const std::string reply = responder_.Feed(got);
        if (!reply.empty()) Send(reply);
        return true;
    }

    // Waits until `text` has come since `from` (an offset into the output); the
    // time it came, or -1 when it did not within `timeoutMs`.
    long long WaitForText(std::string_view text, std::size_t from, int timeoutMs) {
        const long long deadline = NowNs() + timeoutMs * kNsPerMs;
        while (seen_.find(text, from) == std::string::npos) {
            const long long left = deadline - NowNs();
            if (left <= 0 || !Pump(static_cast<int>(left / kNsPerMs) + 1)) return -1;
        }
        return lastOutputNs_;
    }

    // Waits until the game has sent nothing for `quietMs`.
    void WaitQuiet(int quietMs, int timeoutMs) {
        const long long deadline = NowNs() + timeoutMs * kNsPerMs;
        while (NowNs() < deadline && NowNs() - lastOutputNs_ < quietMs * kNsPerMs) {
            if (!Pump(quietMs)) return;
        }
    }

    // Keeps the terminal's side going for `ms` without sending anything.
    void Idle(int ms) {
        const long long end = NowNs() + ms * kNsPerMs;
        for (long long now = NowNs(); now < end; now = NowNs()) Pump(static_cast<int>((end - now) / kNsPerMs) + 1);
    }

    // Sends a key and waits for the game's first output after it: the time from
    // the key to that output, or -1 when none came within a second.
    double KeyToOutputMs(std::string_view key) {
        const std::size_t mark = seen_.size();
        const long long sent = NowNs();
        Send(key);
        const long long deadline = sent + 1000 * kNsPerMs;
        while (seen_.size() == mark && NowNs() < deadline) {
            if (!Pump(10)) break;
        }
        if (seen_.size() == mark) return -1;
        return static_cast<double>(lastOutputNs_ - sent) / kNsPerMs;
    }

    void Send(std::string_view bytes) const {
        [[maybe_unused]] const ssize_t ignored = write(master_, bytes.data(), bytes.size());
    }

    // CPU time the game has used so far, user and system, in nanoseconds.
    long long CpuNs() const {
        std::ifstream schedstat("/proc/" + std::to_string(pid_) + "/schedstat");
        long long runNs = 0;
        if (schedstat >> runNs) return runNs;
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t after = text.rfind(')');
        if (after == std::string::npos) return 0;
        std::vector<std::string> fields;
        std::size_t at = after + 2;
        while (at < text.size()) {
            const std::size_t end = text.find(' ', at);
            fields.push_back(text.substr(at, end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        if (fields.size() < 13) return 0;
        const long long ticks = std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str());
        return ticks * 1'000'000'000LL / sysconf(_SC_CLK_TCK);
    }

    // Share of one core the game used over `ms` of wall time spent pumping.
    double CpuShareOver(int ms) {
        const long long cpu0 = CpuNs();
        const long long wall0 = NowNs();
        Idle(ms);
        return static_cast<double>(CpuNs() - cpu0) / static_cast<double>(NowNs() - wall0);
    }

    std::size_t Seen() const { return seen_.size(); }

    // Waits for the game to end; its exit status and peak resident size in KiB.
    bool Reap(int& status, long& peakKiB, int timeoutMs) {
        const long long deadline = NowNs() + timeoutMs * kNsPerMs;
        while (NowNs() < deadline) {
            rusage usage{};
            const pid_t done = wait4(pid_, &status, WNOHANG, &usage);
            if (done == pid_) {
                pid_ = -1;
                peakKiB = usage.ru_maxrss;
                return true;
            }
            Pump(10);
        }
        return false;
    }

    void Terminate() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        long peak = 0;
        if (!Reap(status, peak, 2000)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    QueryResponder responder_;
    int master_ = -1;
    pid_t pid_ = -1;
    long long startNs_ = 0;
    long long lastOutputNs_ = 0;
    std::string seen_;
};

struct Spread {
    double median = 0;
    double max = 0;
};

Spread SpreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

// Exec to the drawn intro, `starts` times; negative values are failed starts.
Spread StartUp(const std::string& program, TerminalReplies replies, int starts, int& failed) {
    std::vector<double> times;
    for (int run = 0; run < starts; ++run) {
        Session session(program, replies);
        const long long drawn = session.WaitForText(kPromptDrawn, 0, 2000);
        if (drawn < 0) {
            ++failed;
        } else {
            times.push_back(static_cast<double>(drawn - session.StartNs()) / kNsPerMs);
        }
        session.Terminate();
    }
    return SpreadOf(times);
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace
}  // namespace nuv::bench

int main(int argc, char** argv) {
    using namespace nuv::bench;
    std::string program = NUV_PROGRAM;
    int idleMs = 10'000;
    int starts = 20;
    int games = 3;
    bool reportOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (option == "--report-only") {
            reportOnly = true;
        } else if (option == "--nuv" && value != nullptr) {
            program = value;
            ++i;
        } else if (option == "--idle-seconds" && value != nullptr) {
            idleMs = static_cast<int>(std::atof(value) * 1000);
            ++i;
        } else if (option == "--games" && value != nullptr) {
            games = std::max(1, std::atoi(value));
            ++i;
        } else if (option == "--starts" && value != nullptr) {
            starts = std::max(1, std::atoi(value));
            ++i;
        } else {
            std::fprintf(
                stderr,
                "usage: nuv_measure [--nuv PATH] [--idle-seconds S] [--starts N] [--games G] [--report-only]\n");
            return 2;
        }
    }
    // The terminal the game believes it runs in.
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    const Goals goals;
    bool allMet = true;

    // Start-up.
    int failed = 0;
    const Spread answered = StartUp(program, TerminalReplies::KeyboardProtocol, starts, failed);
    const Spread plain = StartUp(program, TerminalReplies::PlainVt, starts, failed);
    const Spread silent = StartUp(program, TerminalReplies::Silent, starts, failed);
    const double timeoutMs = nuv::posix::kKeyboardQueryTimeoutMs;
    std::printf("start-up, exec to intro drawn, %d runs each (median / max):\n", starts);
    std::printf("  keyboard protocol answered   %7.2f / %7.2f ms   goal < %.0f ms: %s\n", answered.median, answered.max,
                goals.startUpMs, Verdict(answered.median < goals.startUpMs));
    std::printf("  device attributes only       %7.2f / %7.2f ms\n", plain.median, plain.max);
    std::printf("  no answer (query timeout %.0f) %7.2f / %7.2f ms   goal within the timeout: %s\n", timeoutMs,
                silent.median, silent.max, Verdict(silent.median < timeoutMs + goals.startUpMs));
    if (failed > 0) std::printf("  %d starts did not draw the intro within 2 s\n", failed);
    allMet = allMet && failed == 0 && answered.median < goals.startUpMs && silent.median < timeoutMs + goals.startUpMs;

    // Whole games: idle at each wait, a key taken there, play at the fastest
    // speed. The first game waits `idleMs` at each wait for the CPU figures; the
    // further ones wait a second, for more samples of the key latency. "Y" at
    // the replay prompt starts the next game, "N" after the last one ends it.
    Session session(program, TerminalReplies::KeyboardProtocol);
    if (session.WaitForText(kPromptDrawn, 0, 2000) < 0) {
        std::printf("the game did not show its difficulty prompt\n");
        return 1;
    }
    enum Wait { DifficultyPrompt, InWaitKey, ReplayPrompt, kWaits };
    double idleShare[kWaits] = {};
    std::vector<double> keyMs[kWaits];
    long long playCpuNs = 0;
    long long playWallNs = 0;
    for (int round = 0; round < games; ++round) {
        const int waitMs = round == 0 ? idleMs : 1000;
        const auto waitThenKey = [&](Wait wait, std::string_view key, double less) {
            session.WaitQuiet(200, 2000);
            const double share = session.CpuShareOver(waitMs);
            if (round == 0) idleShare[wait] = share;
            keyMs[wait].push_back(session.KeyToOutputMs(key) - less);
        };
        waitThenKey(DifficultyPrompt, kKeyFive, 0);
        // The first output after WaitKey comes after the first tick's pause of 30 ms.
        waitThenKey(InWaitKey, kKeyRight, 30);

        // Play: the player walks right along the top border until the zombies
        // have taken its three lives.
        const long long cpu0 = session.CpuNs();
        const long long wall0 = NowNs();
        const std::size_t playFrom = session.Seen();
        long long over = -1;
        for (int second = 0; second < 120 && over < 0; ++second) {
            session.Send(kKeyRight);
            over = session.WaitForText(kReplayPrompt, playFrom, 1000);
        }
        if (over < 0) {
            std::printf("the game did not end within two minutes\n");
            return 1;
        }
        playCpuNs += session.CpuNs() - cpu0;
        playWallNs += over - wall0;
        waitThenKey(ReplayPrompt, round + 1 < games ? kKeyY : kKeyN, 0);
    }

    std::printf("waiting: CPU over %.1f s of wall time; then a key, %d times (median / max):\n", idleMs / 1000.0,
                games);
    const char* const waitNames[kWaits] = {"difficulty prompt", "WaitKey", "replay prompt"};
    for (int wait = 0; wait < kWaits; ++wait) {
        const Spread key = SpreadOf(keyMs[wait]);
        const bool lost = std::find(keyMs[wait].begin(), keyMs[wait].end(), -1.0) != keyMs[wait].end();
        const bool met = idleShare[wait] < goals.idleShare && !lost && key.median < goals.keyTakenMs;
        std::printf("  %-18s CPU %6.3f %% of a core   key to output %5.2f / %5.2f ms%s   goals: %s\n", waitNames[wait],
                    idleShare[wait] * 100, key.median, key.max, wait == InWaitKey ? " (less the tick's 30 ms)" : "",
                    Verdict(met));
        allMet = allMet && met;
    }
    const double playShare = static_cast<double>(playCpuNs) / static_cast<double>(playWallNs);
    std::printf("  %-18s CPU %6.3f %% of a core over %.1f s   goal < %.0f %%: %s\n", "play, speed 5", playShare * 100,
                static_cast<double>(playWallNs) / 1e9, goals.playShare * 100, Verdict(playShare < goals.playShare));
    allMet = allMet && playShare < goals.playShare;

    int status = 0;
    long peakKiB = 0;
    if (!session.Reap(status, peakKiB, 2000)) {
        std::printf("the game did not end after N\n");
        return 1;
    }
    const double peakMiB = static_cast<double>(peakKiB) / 1024.0;
    std::printf("peak resident size over the %d games: %.2f MiB (%ld KiB)   goal < %.0f MiB: %s\n", games, peakMiB,
                peakKiB, goals.peakMiB, Verdict(peakMiB < goals.peakMiB));
    std::printf("exit status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    allMet = allMet && peakMiB < goals.peakMiB && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (failed > 0) return 1;  // a start that never drew the intro is broken, not slow
    return allMet || reportOnly ? 0 : 1;
}
