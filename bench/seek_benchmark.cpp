// Seeking in `nuv --replay` over long recordings: sessions of one hour and of
// ten hours of the game's clock (520 and 5,200 games at difficulty 5, of
// about seven seconds each, the player sent right and left alone to lose),
// shown by the real stack of layers (ConsoleLayers, the replay input, the
// check layer) on an in-memory console that stands for the terminal. The
// viewer presses End at the start (a seek forward through the whole
// recording without drawing), then Left at the end (a seek back: the game
// started again and played unseen to 10 s before the end), then q. Timed from
// the moment the replay takes the key to the first screen it shows after it;
// the map that one pass makes before the replay starts is timed too. Goals: a
// seek within 200 ms in one hour, within 500 ms in ten.
//
//   nuv_seek_benchmark [--runs N] [--report-only]   (default 5 runs of each)
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "console/core/console.h"
#include "console/core/forwarding_console.h"
#include "console/core/us_keyboard.h"
#include "console/memory/memory_console.h"
#include "console/recording/console_recorder.h"
#include "console/stack/console_layers.h"
#include "flow/run_game.h"
#include "frontend/game_start.h"
#include "playfield/game_state.h"
#include "recorded_session.h"
#include "replay/recording_replay.h"
#include "replay/replay_map.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The terminal beneath the replay: times each key it hands over to the
// first screen presented after it.
class TimedTerminal final : public nuv::ForwardingConsole {
public:
    explicit TimedTerminal(nuv::MemoryConsole& below) : ForwardingConsole(below) {}

    nuv::ConsoleInputEvent ReadEvent() override {
        const nuv::ConsoleInputEvent event = Below().ReadEvent();
        if (event.type == nuv::ConsoleEventType::Key && event.key.bKeyDown) keyAt_ = Clock::now();
        return event;
    }
    void Present() override {
        if (keyAt_) {
            seeks_.push_back(Seconds(Clock::now() - *keyAt_));
            keyAt_.reset();
        }
        Below().Present();
    }
    const std::vector<double>& Seeks() const { return seeks_; }

private:
    std::optional<Clock::time_point> keyAt_;
    std::vector<double> seeks_;
};

struct Figures {
    double map = 0;
    double forward = 0;  // End from the start
    double back = 0;     // Left from the end
};

Figures SeekOnce(const nuv::KeyScript& script) {
    Figures figures;
    const Clock::time_point mapStart = Clock::now();
    nuv::ReplayMap map = nuv::MapReplay(script);
    figures.map = Seconds(Clock::now() - mapStart);

    nuv::MemoryConsole memory(0, nuv::kNoClockLimit);
    memory.QueueKey(1000, *nuv::UsKeyEvent("End"));
    memory.QueueKey(2000, *nuv::UsKeyEvent("Left"));
    memory.QueueKey(3000, *nuv::UsKeyEvent("q"));
    TimedTerminal terminal(memory);
    nuv::ConsoleLayers layers({});
    layers.ShowRecording(script);
    layers.MapReplay(std::move(map));
    const nuv::GameOptions game = nuv::StartOptions({}, layers.Replay());
    try {
        layers.Run(terminal, [&] {
            nuv::ResetGameState();
            nuv::InitConsole();
            nuv::RunGame(game);
        });
    } catch (const nuv::ProgramExit&) {
    }
    // The recorder's check lines are met again by the game started again.
    if (const auto mismatch = layers.MismatchText()) {
        std::cerr << "nuv_seek_benchmark: " << *mismatch << "\n";
        std::exit(1);
    }
    // The keys' own screens: the first after End, the first after Left (q shows none).
    const std::vector<double>& seeks = terminal.Seeks();
    if (seeks.size() != 2) {
        std::cerr << "nuv_seek_benchmark: " << seeks.size() << " screens after the keys, not 2\n";
        std::exit(1);
    }
    figures.forward = seeks[0];
    figures.back = seeks[1];
    return figures;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    bool reportOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        if (arg == "--report-only") reportOnly = true;
    }
    struct Case {
        const char* name;
        int games;
        double goal;
    };
    const Case cases[] = {{"one hour", 520, 0.200}, {"ten hours", 5200, 0.500}};
    bool met = true;
    for (const Case& c : cases) {
        const nuv::KeyScript script =
            std::get<nuv::KeyScript>(nuv::ReadScript(nuv::bench::RecordedSession(c.games, 5, 11, 11u)));
        const nuv::ReplayOutcome outcome = nuv::ReplayRecording(script, nuv::kNoClockLimit);
        std::int64_t ticks = 0;
        for (const nuv::ReplayedGame& g : outcome.games) ticks += g.ticks;
        const nuv::ReplayMap map = nuv::MapReplay(script);
        std::vector<double> maps, forwards, backs;
        for (int r = 0; r < runs; ++r) {
            const Figures f = SeekOnce(script);
            maps.push_back(f.map);
            forwards.push_back(f.forward);
            backs.push_back(f.back);
        }
        const double worst = std::max(*std::max_element(forwards.begin(), forwards.end()),
                                      *std::max_element(backs.begin(), backs.end()));
        std::cout << c.name << ": " << map.total / 3'600'000.0 << " hours of the game's clock, " << ticks
                  << " ticks, " << map.moments.size() << " moments\n"
                  << "  the map before the replay starts: " << Median(maps) << " s (median of " << runs << ")\n"
                  << "  End from the start: " << Median(forwards) << " s median, "
                  << *std::max_element(forwards.begin(), forwards.end()) << " s worst\n"
                  << "  Left from the end:  " << Median(backs) << " s median, "
                  << *std::max_element(backs.begin(), backs.end()) << " s worst (goal " << c.goal << " s)\n"
                  << "  kept for seeking: " << map.moments.capacity() * sizeof(nuv::ReplayMoment) + 80 * 25 * sizeof(nuv::ConsoleCell)
                  << " bytes (" << sizeof(nuv::ReplayMoment) << " a moment, and the screen the replay started on)\n";
        if (worst > c.goal) met = false;
    }
    if (!met && !reportOnly) {
        std::cout << "a seek missed its goal\n";
        return 1;
    }
    return 0;
}
