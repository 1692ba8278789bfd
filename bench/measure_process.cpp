// Whole-process figures of the real game on a pseudo-terminal that answers the
// way a terminal does: start-up from exec to the drawn intro with the
// keyboard-protocol query answered, with only the device attributes answered
// and with no answer at all; what waiting costs at the difficulty prompt, in
// WaitKey and at the replay prompt (CPU time and wake-ups, the voluntary
// context switches) and how soon a key is taken there (in several games, for
// more than one sample); CPU time during play at the fastest speed; and the
// peak resident size of those whole games.
//
//   nuv_measure [--nuv PATH] [--idle-seconds S] [--starts N] [--games G] [--report-only]
//   nuv_measure --wine PREFIX --nuv nuv.exe [--idle-seconds S]
//
// With --wine the Windows build runs under wine on the same terminal, and only
// the waits are measured, summed over every process of the wine prefix.
//
// Exits 1 when a goal is missed, unless --report-only: then only when the game
// did not run through (a busy machine can miss a timing goal on a short run).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/posix/terminal_console.h"
#include "support/pty_session.h"

namespace nuv::bench {
namespace {

using namespace std::chrono_literals;
using testing::TerminalReplies;

constexpr std::string_view kPromptDrawn = "Fast)?";  // the end of the difficulty prompt, drawn after the intro
constexpr std::string_view kReplayPrompt = "(Y/N)";

// Keys as a terminal speaking the keyboard protocol reports them: a press, then
// the release that makes the game take the key.
constexpr std::string_view kKeyFive = "\x1b[53u\x1b[53;1:3u";
constexpr std::string_view kKeyRight = "\x1b[C\x1b[1;1:3C";
constexpr std::string_view kKeyN = "\x1b[110u\x1b[110;1:3u";
constexpr std::string_view kKeyY = "\x1b[121u\x1b[121;1:3u";

testing::SteadyTime Now() { return std::chrono::steady_clock::now(); }
double MsBetween(testing::SteadyTime from, testing::SteadyTime to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Goals {
    double startUpMs = 20;
    double idleShare = 0.0005;
    double idleWakeUpsPerSecond = 2;
    double playShare = 0.05;
    double keyTakenMs = 1;
    double peakMiB = 8;
};

// The game on its own pseudo-terminal, with the terminal's side played by the
// shared session helper.
class Session {
public:
    Session(const std::vector<std::string>& argv, TerminalReplies replies) {
        testing::SessionOptions options;
        options.argv = argv;
        options.replies = replies;
        // The terminal the game believes it runs in; a tone is the terminal bell.
        options.environment = testing::DefaultEnvironment();
        options.stderrToTerminal = true;
        session_ = std::make_unique<testing::PtySession>(options);
        if (!session_->Start()) {
            std::fprintf(stderr, "%s\n", session_->Failure().c_str());
            std::exit(1);
        }
    }

    testing::SteadyTime StartedAt() const { return session_->StartedAt(); }
    int Pid() const { return session_->Pid(); }

    // Waits until `text` has come since `from` (an offset into the output); the
    // time it came, or nothing when it did not within `timeoutMs`.
    std::optional<testing::SteadyTime> WaitForText(std::string_view text, std::size_t from, int timeoutMs) {
        const std::optional<std::size_t> at = session_->WaitFor(text, from, std::chrono::milliseconds(timeoutMs));
        if (!at) return std::nullopt;
        return session_->ArrivalOf(*at + text.size() - 1);
    }

    // Waits until the game has sent nothing for `quietMs`.
    void WaitQuiet(int quietMs, int timeoutMs) {
        const auto deadline = Now() + std::chrono::milliseconds(timeoutMs);
        while (Now() < deadline) {
            const std::size_t size = session_->OutputSize();
            if (!session_->WaitForMoreThan(size, std::chrono::milliseconds(quietMs))) return;
        }
    }

    // Sends a key and waits for the game's first output after it: the time from
    // the key to that output, or -1 when none came within a second.
    double KeyToOutputMs(std::string_view key) {
        const std::size_t mark = session_->OutputSize();
        const auto sent = Now();
        session_->Type(key);
        const std::optional<testing::SteadyTime> came = session_->ArrivalOf(mark, 1s);
        if (!came) return -1;
        return std::chrono::duration<double, std::milli>(*came - sent).count();
    }

    void Send(std::string_view bytes) { session_->Type(bytes); }
    std::size_t Seen() const { return session_->OutputSize(); }

    // Waits for the game to end; its exit status and peak resident size in KiB.
    bool Reap(int& code, long& peakKiB, int timeoutMs) {
        const testing::ExitResult result = session_->WaitForExit(std::chrono::milliseconds(timeoutMs));
        code = result.ShellStatus();
        peakKiB = result.PeakRssKilobytes();
        return result.exited;
    }

    void Terminate() {
        session_->Signal(SIGTERM);
        int code = 0;
        long peak = 0;
        Reap(code, peak, 2000);
    }

private:
    std::unique_ptr<testing::PtySession> session_;
};

// What a set of processes has used so far: CPU time, user and system, and the
// times they went to sleep of their own accord (each one a wake-up later).
struct ProcessUse {
    long long cpuNs = 0;
    long long voluntarySwitches = 0;
};

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// One process: its CPU time from schedstat (or stat's ticks), its voluntary
// context switches from status.
ProcessUse UseOf(int pid) {
    ProcessUse use;
    const std::string dir = "/proc/" + std::to_string(pid);
    std::istringstream schedstat(ReadWhole(dir + "/schedstat"));
    if (!(schedstat >> use.cpuNs)) {
        const std::string text = ReadWhole(dir + "/stat");
        const std::size_t after = text.rfind(')');
        std::istringstream fields(after == std::string::npos ? "" : text.substr(after + 2));
        std::string field;
        long long ticks = 0;
        for (int index = 0; fields >> field && index <= 12; ++index) {
            if (index >= 11) ticks += std::atoll(field.c_str());
        }
        use.cpuNs = ticks * 1'000'000'000LL / sysconf(_SC_CLK_TCK);
    }
    const std::string status = ReadWhole(dir + "/status");
    const std::size_t at = status.find("voluntary_ctxt_switches:");
    if (at != std::string::npos && (at == 0 || status[at - 1] == '\n')) {
        use.voluntarySwitches = std::atoll(status.c_str() + at + std::strlen("voluntary_ctxt_switches:"));
    }
    return use;
}

// The processes measured: the game itself, or under wine every process of the
// wine prefix (the program, its console and the wine server), found by the
// prefix in their environment.
class Measured {
public:
    Measured(int pid, std::string winePrefix) : pid_(pid), winePrefix_(std::move(winePrefix)) {}

    ProcessUse Now() const {
        if (winePrefix_.empty()) return UseOf(pid_);
        ProcessUse total;
        const std::string wanted = "WINEPREFIX=" + winePrefix_;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const std::string environment = ReadWhole(entry.path() / "environ");
            bool ours = false;
            for (std::size_t at = 0; at < environment.size() && !ours;) {
                const std::size_t end = std::min(environment.find('\0', at), environment.size());
                ours = environment.compare(at, end - at, wanted) == 0;
                at = end + 1;
            }
            if (!ours) continue;
            const ProcessUse use = UseOf(std::atoi(name.c_str()));
            total.cpuNs += use.cpuNs;
            total.voluntarySwitches += use.voluntarySwitches;
        }
        return total;
    }

private:
    int pid_;
    std::string winePrefix_;
};

// What waiting cost over `ms` of wall time: share of one core, wake-ups a second.
struct IdleCost {
    double share = 0;
    double wakeUpsPerSecond = 0;
};

IdleCost IdleOver(const Measured& measured, int ms) {
    const ProcessUse before = measured.Now();
    const auto wall0 = Now();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const ProcessUse after = measured.Now();
    const double seconds = std::chrono::duration<double>(Now() - wall0).count();
    return {static_cast<double>(after.cpuNs - before.cpuNs) / (seconds * 1e9),
            static_cast<double>(after.voluntarySwitches - before.voluntarySwitches) / seconds};
}

struct Spread {
    double median = 0;
    double max = 0;
};

Spread SpreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

// Exec to the drawn intro, `starts` times; failed starts are counted apart.
Spread StartUp(const std::string& program, TerminalReplies replies, int starts, int& failed) {
    std::vector<double> times;
    for (int run = 0; run < starts; ++run) {
        Session session({program}, replies);
        const std::optional<testing::SteadyTime> drawn = session.WaitForText(kPromptDrawn, 0, 2000);
        if (!drawn) {
            ++failed;
        } else {
            times.push_back(MsBetween(session.StartedAt(), *drawn));
        }
        session.Terminate();
    }
    return SpreadOf(times);
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// The Windows build under wine: the cost of each wait, over every process of
// the prefix. Wine's console takes plain VT keys.
int MeasureUnderWine(const std::string& program, const std::string& prefix, int idleMs) {
    setenv("WINEPREFIX", prefix.c_str(), 1);
    setenv("WINEDEBUG", "-all", 1);
    Session session({"/usr/bin/env", "wine", program}, TerminalReplies::DeviceAttributes);
    if (!session.WaitForText("Fast", 0, 60'000)) {
        std::printf("the game did not show its difficulty prompt under wine\n");
        return 1;
    }
    const Measured measured(session.Pid(), prefix);
    const auto wait = [&](const char* name, std::string_view key) {
        session.WaitQuiet(1000, 10'000);
        const IdleCost cost = IdleOver(measured, idleMs);
        const double keyMs = session.KeyToOutputMs(key);
        std::printf("  %-18s CPU %7.3f %% of a core   %7.1f wake-ups/s   key to output %6.2f ms\n", name,
                    cost.share * 100, cost.wakeUpsPerSecond, keyMs);
    };
    std::printf("under wine, every process of the prefix, over %.1f s of wall time at each wait:\n", idleMs / 1000.0);
    wait("difficulty prompt", "5");
    wait("WaitKey", "\x1b[C");
    session.Send("\x1b");  // ESC ends the game
    int code = 0;
    long peak = 0;
    session.Reap(code, peak, 10'000);
    std::printf("exit status %d\n", code);
    return 0;
}

}  // namespace
}  // namespace nuv::bench

int main(int argc, char** argv) {
    using namespace nuv::bench;
    std::string program = NUV_PROGRAM;
    std::string winePrefix;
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
        } else if (option == "--wine" && value != nullptr) {
            winePrefix = value;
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
            std::fprintf(stderr,
                         "usage: nuv_measure [--nuv PATH] [--idle-seconds S] [--starts N] [--games G] "
                         "[--report-only]\n       nuv_measure --wine PREFIX --nuv nuv.exe [--idle-seconds S]\n");
            return 2;
        }
    }
    if (!winePrefix.empty()) return MeasureUnderWine(program, winePrefix, idleMs);
    const Goals goals;
    bool allMet = true;

    // Start-up.
    int failed = 0;
    const Spread answered = StartUp(program, TerminalReplies::KeyboardProtocol, starts, failed);
    const Spread plain = StartUp(program, TerminalReplies::DeviceAttributes, starts, failed);
    const Spread silent = StartUp(program, TerminalReplies::Nothing, starts, failed);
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
    // speed. The first game waits `idleMs` at each wait for the idle figures;
    // the further ones wait a second, for more samples of the key latency. "Y"
    // at the replay prompt starts the next game, "N" after the last one ends it.
    Session session({program}, TerminalReplies::KeyboardProtocol);
    if (!session.WaitForText(kPromptDrawn, 0, 2000)) {
        std::printf("the game did not show its difficulty prompt\n");
        return 1;
    }
    const Measured measured(session.Pid(), "");
    enum Wait { DifficultyPrompt, InWaitKey, ReplayPrompt, kWaits };
    IdleCost idle[kWaits] = {};
    std::vector<double> keyMs[kWaits];
    long long playCpuNs = 0;
    double playWallMs = 0;
    for (int round = 0; round < games; ++round) {
        const int waitMs = round == 0 ? idleMs : 1000;
        const auto waitThenKey = [&](Wait wait, std::string_view key, double less) {
            session.WaitQuiet(200, 2000);
            const IdleCost cost = IdleOver(measured, waitMs);
            if (round == 0) idle[wait] = cost;
            keyMs[wait].push_back(session.KeyToOutputMs(key) - less);
        };
        waitThenKey(DifficultyPrompt, kKeyFive, 0);
        // The first output after WaitKey comes after the first tick's pause of 30 ms.
        waitThenKey(InWaitKey, kKeyRight, 30);

        // Play: the player walks right along the top border until the zombies
        // have taken its three lives.
        const long long cpu0 = measured.Now().cpuNs;
        const auto wall0 = Now();
        const std::size_t playFrom = session.Seen();
        std::optional<nuv::testing::SteadyTime> over;
        for (int second = 0; second < 120 && !over; ++second) {
            session.Send(kKeyRight);
            over = session.WaitForText(kReplayPrompt, playFrom, 1000);
        }
        if (!over) {
            std::printf("the game did not end within two minutes\n");
            return 1;
        }
        playCpuNs += measured.Now().cpuNs - cpu0;
        playWallMs += MsBetween(wall0, *over);
        waitThenKey(ReplayPrompt, round + 1 < games ? kKeyY : kKeyN, 0);
    }

    std::printf("waiting: CPU and wake-ups over %.1f s of wall time; then a key, %d times (median / max):\n",
                idleMs / 1000.0, games);
    const char* const waitNames[kWaits] = {"difficulty prompt", "WaitKey", "replay prompt"};
    for (int wait = 0; wait < kWaits; ++wait) {
        const Spread key = SpreadOf(keyMs[wait]);
        const bool lost = std::find(keyMs[wait].begin(), keyMs[wait].end(), -1.0) != keyMs[wait].end();
        const bool met = idle[wait].share < goals.idleShare &&
                         idle[wait].wakeUpsPerSecond <= goals.idleWakeUpsPerSecond && !lost &&
                         key.median < goals.keyTakenMs;
        std::printf(
            "  %-18s CPU %6.3f %% of a core   %6.1f wake-ups/s   key to output %5.2f / %5.2f ms%s   goals: %s\n",
            waitNames[wait], idle[wait].share * 100, idle[wait].wakeUpsPerSecond, key.median, key.max,
            wait == InWaitKey ? " (less the tick's 30 ms)" : "", Verdict(met));
        allMet = allMet && met;
    }
    const double playShare = static_cast<double>(playCpuNs) / (playWallMs * 1e6);
    std::printf("  %-18s CPU %6.3f %% of a core over %.1f s   goal < %.0f %%: %s\n", "play, speed 5", playShare * 100,
                playWallMs / 1000, goals.playShare * 100, Verdict(playShare < goals.playShare));
    allMet = allMet && playShare < goals.playShare;

    int code = 0;
    long peakKiB = 0;
    if (!session.Reap(code, peakKiB, 2000)) {
        std::printf("the game did not end after N\n");
        return 1;
    }
    const double peakMiB = static_cast<double>(peakKiB) / 1024.0;
    std::printf("peak resident size over the %d games: %.2f MiB (%ld KiB)   goal < %.0f MiB: %s\n", games, peakMiB,
                peakKiB, goals.peakMiB, Verdict(peakMiB < goals.peakMiB));
    std::printf("exit status %d\n", code);
    allMet = allMet && peakMiB < goals.peakMiB && code == 0;
    if (failed > 0) return 1;  // a start that never drew the intro is broken, not slow
    return allMet || reportOnly ? 0 : 1;
}
