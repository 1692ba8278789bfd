// The game's peak resident size beside the floor, side by side on the same
// kind of pseudo-terminal: a minimal C++ program that prints with iostreams,
// built in the same build, and a whole game that names no score server (the
// player walks right along the top border at the fastest speed until the
// zombies have taken its lives, then "N" at the replay prompt). Each is run
// `runs` times in turn and its median peak taken, from wait4's ru_maxrss.
//
//   nuv_memory [--nuv PATH] [--floor PATH] [--runs N] [--report-only]
//
// Exits 1 when the game's peak is above 1.25 times the floor's, unless
// --report-only: then only when a program did not run through.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

SessionOptions OptionsFor(const std::string& program) {
    SessionOptions options;
    options.argv = {program};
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

long Median(std::vector<long> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double MiB(long kib) { return static_cast<double>(kib) / 1024.0; }

}  // namespace
}  // namespace nuv::bench

int main(int argc, char** argv) {
    using namespace nuv::bench;
    std::string game = NUV_PROGRAM;
    std::string floor = NUV_FLOOR_PROGRAM;
    int runs = 5;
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
    std::vector<long> floorPeaks;
    std::vector<long> gamePeaks;
    for (int run = 0; run < runs; ++run) {
        const std::optional<long> floorPeak = FloorPeak(floor);
        const std::optional<long> gamePeak = GamePeak(game);
        if (!floorPeak || !gamePeak) {
            std::printf("%s did not run through\n", floorPeak ? "the game" : "the floor program");
            return 1;
        }
        floorPeaks.push_back(*floorPeak);
        gamePeaks.push_back(*gamePeak);
    }
    const long floorKiB = Median(floorPeaks);
    const long gameKiB = Median(gamePeaks);
    const double ratio = static_cast<double>(gameKiB) / static_cast<double>(floorKiB);
    const bool met = ratio <= kGoalRatio;
    std::printf("peak resident size on a pseudo-terminal, median of %d runs each:\n", runs);
    std::printf("  floor, iostreams        %6.2f MiB (%ld KiB)\n", MiB(floorKiB), floorKiB);
    std::printf("  a whole game, speed 5   %6.2f MiB (%ld KiB)\n", MiB(gameKiB), gameKiB);
    std::printf("  game / floor            %6.3f   goal <= %.2f: %s\n", ratio, kGoalRatio, met ? "met" : "MISSED");
    return met || reportOnly ? 0 : 1;
}
