// The game's peak resident size beside the floor, side by side on the same
// kind of pseudo-terminal: a minimal C++ program that prints with iostreams,
// built in the same build, and a whole game that names no score server (the
// player walks right along the top border at the fastest speed until the
// zombies have taken its lives, then "N" at the replay prompt). Each is run
// `runs` times in turn and its median peak taken, from wait4's ru_maxrss: where
// the libraries land in memory changes from run to run which of their pages
// are mapped together, by up to about 0.1 MiB.
//
// The games keep their sessions and scores in a state folder of the
// benchmark's own, as one player's games would, removed at the end.
//
//   nuv_memory [--nuv PATH] [--floor PATH] [--runs N] [--report-only]
//
// Exits 1 when the game's peak is above 1.25 times the floor's, unless
// --report-only: then only when a program did not run through.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_session.h"

namespace nuv::bench {
namespace {

using namespace std::chrono_literals;
using testing::PtySession;
using testing::SessionOptions;
using testing::TerminalReplies;

constexpr double kGoalRatio = 1.25;

// Keys as a terminal speaking the keyboard protocol reports them: a press, then
// the release that makes the game take the key.
constexpr std::string_view kKeyFive = "\x1b[53u\x1b[53;1:3u";
constexpr std::string_view kKeyRight = "\x1b[C\x1b[1;1:3C";
constexpr std::string_view kKeyN = "\x1b[110u\x1b[110;1:3u";

std::string stateFolder;

SessionOptions OptionsFor(const std::string& program) {
    SessionOptions options;
    options.argv = {program};
    std::erase_if(options.environment,
                  [](const std::string& entry) { return entry.starts_with("XDG_STATE_HOME="); });
    options.environment.push_back("XDG_STATE_HOME=" + stateFolder);
    options.replies = TerminalReplies::KeyboardProtocol;
    options.stderrToTerminal = true;
    return options;
}

// The floor's peak in KiB; nothing when it did not run through.
std::optional<long> FloorPeak(const std::string& program) {
    PtySession session(OptionsFor(program));
    if (!session.Start()) return std::nullopt;
    const testing::ExitResult result = session.WaitForExit();
    if (!result.exited || result.code != 0) return std::nullopt;
    return result.PeakRssKilobytes();
}

// One whole game to its end; its peak in KiB, nothing when it did not run through.
std::optional<long> GamePeak(const std::string& program) {
    PtySession session(OptionsFor(program));
    if (!session.Start() || !session.WaitFor("Fast)?", 0, 5s)) return std::nullopt;
    session.Type(kKeyFive);
    const std::size_t playFrom = session.OutputSize();
    std::optional<std::size_t> over;
    for (int second = 0; second < 120 && !over; ++second) {
        session.Type(kKeyRight);
        over = session.WaitFor("(Y/N)", playFrom, 1s);
    }
    if (!over) return std::nullopt;
    session.Type(kKeyN);
    const testing::ExitResult result = session.WaitForExit();
    if (!result.exited || result.code != 0) return std::nullopt;
    return result.PeakRssKilobytes();
}

struct Spread {
    long least = 0;
    long median = 0;
    long most = 0;
};

Spread SpreadOf(std::vector<long> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

double MiB(long kib) { return static_cast<double>(kib) / 1024.0; }

}  // namespace
}  // namespace nuv::bench

int main(int argc, char** argv) {
    using namespace nuv::bench;
    std::string game = NUV_PROGRAM;
    std::string floor = NUV_FLOOR_PROGRAM;
    int runs = 7;
    bool reportOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (option == "--report-only") {
            reportOnly = true;
        } else if (option == "--nuv" && value != nullptr) {
            game = value;
            ++i;
        } else if (option == "--floor" && value != nullptr) {
            floor = value;
            ++i;
        } else if (option == "--runs" && value != nullptr) {
            runs = std::max(1, std::atoi(value));
            ++i;
        } else {
            std::fprintf(stderr, "usage: nuv_memory [--nuv PATH] [--floor PATH] [--runs N] [--report-only]\n");
            return 2;
        }
    }
    char folder[] = "/tmp/nuv_memory_XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("nuv_memory: cannot make a state folder");
        return 1;
    }
    stateFolder = folder;
    std::vector<long> floorPeaks;
    std::vector<long> gamePeaks;
    for (int run = 0; run < runs; ++run) {
        const std::optional<long> floorPeak = FloorPeak(floor);
        const std::optional<long> gamePeak = GamePeak(game);
        if (!floorPeak || !gamePeak) {
            std::printf("%s did not run through\n", floorPeak ? "the game" : "the floor program");
            std::filesystem::remove_all(stateFolder);
            return 1;
        }
        floorPeaks.push_back(*floorPeak);
        gamePeaks.push_back(*gamePeak);
    }
    std::filesystem::remove_all(stateFolder);
    const Spread floorKiB = SpreadOf(floorPeaks);
    const Spread gameKiB = SpreadOf(gamePeaks);
    const double ratio = static_cast<double>(gameKiB.median) / static_cast<double>(floorKiB.median);
    const bool met = ratio <= kGoalRatio;
    std::printf("peak resident size on a pseudo-terminal, %d runs each (median; least / most):\n", runs);
    const auto line = [](const char* name, const Spread& kib) {
        std::printf("  %-22s %5.2f MiB (%ld KiB; %ld / %ld KiB)\n", name, MiB(kib.median), kib.median, kib.least,
                    kib.most);
    };
    line("floor, iostreams", floorKiB);
    line("a whole game, speed 5", gameKiB);
    std::printf("  game / floor           %5.3f   goal <= %.2f: %s\n", ratio, kGoalRatio, met ? "met" : "MISSED");
    return met || reportOnly ? 0 : 1;
}
