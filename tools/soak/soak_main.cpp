// nuv-soak: plays many long random games through the headless runner, seed
// after seed, and checks the game's invariants after every tick and the final
// report of every run. Most seeds play a random script written in advance;
// every fourth is played by the steady player, whose keys are written as it
// gives them and then replayed to the same report. A failure (a broken
// invariant, a hang, a crash, an unexpected exception, a replay that differs)
// leaves the run's script in a file and prints the one nuv-headless call that
// replays it.
//
//   nuv-soak [--first-seed N] [--seeds N] [--ticks N] [--seconds S]
//            [--run-ms MS] [--hang-seconds S] [--out DIR]
#include <atomic>
#include <chrono>
#include <charconv>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "console/console.h"
#include "console/memory/memory_console.h"
#include "headless/headless_run.h"
#include "console/recording/key_script.h"
#include "playfield/game_state.h"
#include "soak/soak_player.h"
#include "soak/soak_script.h"
#include "support/invariants.h"
#include "support/json_value.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif
// In a sanitizer build the sanitizer reports a fault itself and ends the
// process without a signal handler running; its death callback names the run.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUV_SOAK_HAS_SANITIZER_INTERFACE 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define NUV_SOAK_HAS_SANITIZER_INTERFACE 1
#endif
#if defined(NUV_SOAK_HAS_SANITIZER_INTERFACE)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

constexpr std::string_view kUsage =
    "usage: nuv-soak [--first-seed N] [--seeds N] [--ticks N] [--seconds S] [--run-ms MS]\n"
    "                [--hang-seconds S] [--out DIR]";

struct Options {
    std::uint32_t firstSeed = 1;
    std::uint64_t seeds = 0;  // 0: as many as the tick and time budgets allow
    std::uint64_t ticks = 300'000;
    double seconds = 0;       // 0: no time budget
    std::int64_t runMs = 300'000;
    double hangSeconds = 30;
    std::filesystem::path out = ".";
};

// Virtual time a run may go on after its last key: long enough for a game
// left alone to end, short enough that a stuck one does not hold the soak.
constexpr std::int64_t kRunTailMs = 120'000;
// One fault tends to break many runs alike; a few reports are enough.
constexpr std::uint64_t kMaxFailedRuns = 5;
constexpr std::uint32_t kSteadyEvery = 4;

// Thrown from the tick hook to end a run whose invariants broke.
struct InvariantFailure {
    std::int64_t tick;
    std::int64_t clock;
    std::vector<std::string> violations;
};

struct Totals {
    std::uint64_t runs = 0;
    std::uint64_t steadyRuns = 0;
    std::uint64_t ticks = 0;
    std::uint64_t livesLost = 0;
    std::uint64_t levelsCompleted = 0;
    std::uint64_t captures = 0;
    int highestLevel = 0;
    int mostCovered = 0;  // on any one level
    std::uint64_t ends[4] = {};  // quit, exit, waiting, timeout
};

constexpr std::string_view kEndNames[4] = {"quit", "exit", "waiting", "timeout"};

// What the crash and hang paths print: written before each run, read by a
// signal handler or the watchdog thread, so it lives in plain static storage.
char gReplayLine[1024] = "";
std::atomic<std::uint64_t> gProgress{0};

void WriteRaw(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
#if !defined(_WIN32)
    // write(2) is safe in a signal handler; stdio is not.
    [[maybe_unused]] const auto written = write(2, text, length);
#else
    std::fwrite(text, 1, length, stderr);
#endif
}

extern "C" void OnFatalSignal(int signal) {
    WriteRaw("nuv-soak: crashed\n");
    WriteRaw(gReplayLine);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

#if defined(NUV_SOAK_HAS_SANITIZER_INTERFACE)
extern "C" void OnSanitizerDeath() {
    WriteRaw("nuv-soak: a sanitizer stopped the run\n");
    WriteRaw(gReplayLine);
}
#endif

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) return false;
        const std::string_view value = argv[++i];
        bool ok = false;
        if (arg == "--first-seed") ok = ParseNumber(value, options.firstSeed);
        else if (arg == "--seeds") ok = ParseNumber(value, options.seeds);
        else if (arg == "--ticks") ok = ParseNumber(value, options.ticks);
        else if (arg == "--seconds") ok = ParseNumber(value, options.seconds) && options.seconds >= 0;
        else if (arg == "--run-ms") ok = ParseNumber(value, options.runMs) && options.runMs > 0;
        else if (arg == "--hang-seconds") ok = ParseNumber(value, options.hangSeconds) && options.hangSeconds > 0;
        else if (arg == "--out") ok = (options.out = std::string(value), true);
        if (!ok) {
            std::cerr << "nuv-soak: bad option \"" << arg << "\" with \"" << value << "\"\n";
            return false;
        }
    }
    return true;
}

class Watchdog {
public:
    explicit Watchdog(double hangSeconds) : thread_([this, hangSeconds] { Watch(hangSeconds); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

private:
    // Every completed tick and every run start counts as progress; a game that
    // makes none for the whole interval is stuck inside one step.
    void Watch(double hangSeconds) {
        const auto interval = std::chrono::duration<double>(hangSeconds);
        std::unique_lock<std::mutex> lock(mutex_);
        std::uint64_t seen = gProgress.load();
        while (!wake_.wait_for(lock, interval, [this] { return done_; })) {
            const std::uint64_t now = gProgress.load();
            if (now != seen) {
                seen = now;
                continue;
            }
            WriteRaw("nuv-soak: hang, no tick completed within the hang limit\n");
            WriteRaw(gReplayLine);
            std::_Exit(3);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

// Every run ends with the runner's report: one JSON line that agrees with the
// run's own result. Empty when it does; otherwise what is wrong with it.
std::string CheckReport(const std::string& output, const nuv::headless::RunResult& result) {
    std::string_view text = output;
    if (text.empty() || text.back() != '\n') return "the run printed no final report line";
    text.remove_suffix(1);
    const std::size_t lineStart = text.rfind('\n');
    if (lineStart != std::string_view::npos) text.remove_prefix(lineStart + 1);
    try {
        const nuv::testing::JsonValue report = nuv::testing::JsonValue::Parse(text);
        if (report["end"].AsString() != result.end) return "the report's end is not the run's";
        if (report["ticks"].AsInt() != result.ticks) return "the report's tick count is not the run's";
        if (report["screen"].AsArray().size() != 25 || report["cells"].AsArray().size() != 26) {
            return "the report's screen or cells have the wrong number of rows";
        }
    } catch (const std::exception& error) {
        return std::string("the final report does not read back: ") + error.what();
    }
    return {};
}

std::string ScriptLine(const nuv::soak::TimedKey& key) {
    return std::to_string(key.timeMs) + " " + std::string(key.name) + "\n";
}

std::vector<nuv::ScriptedKey> ParseScript(const std::string& text) {
    std::istringstream in(text);
    auto parsed = nuv::ReadKeyScript(in);
    if (const auto* error = std::get_if<nuv::ScriptError>(&parsed)) {
        // The generator writes only what the reader takes: this is a fault of the soak itself.
        throw std::runtime_error("generated script rejected: " + error->message);
    }
    return std::get<std::vector<nuv::ScriptedKey>>(std::move(parsed));
}

// Plays one seed. Returns false on a failure, after reporting it.
bool SoakOne(std::uint32_t seed, const Options& options, Totals& totals) {
    // Every fourth seed is played by the steady player, which reaches later levels;
    // the others by a random script written in advance.
    const bool steady = seed % kSteadyEvery == 0;
    nuv::soak::SteadyPlayer player(seed);
    std::string script;
    if (steady) {
        for (const nuv::soak::TimedKey& key : player.Opening()) script += ScriptLine(key);
    } else {
        script = nuv::soak::MakeSoakScript(seed, options.runMs);
    }
    nuv::headless::RunOptions run;
    run.seed = seed;
    run.maxMs = options.runMs + kRunTailMs;

    // Absolute, so that the printed replay works from any folder.
    const std::filesystem::path scriptPath = std::filesystem::absolute(options.out) / ("soak-seed-" + std::to_string(seed) + ".keys");
    const std::string replay = std::string(NUV_HEADLESS_PATH) + " --seed " + std::to_string(seed) + " --max-ms " +
                               std::to_string(run.maxMs) + " --trace " + scriptPath.string();
    // Written before the run, and the steady player's keys as they come, so
    // that a crash or a hang still leaves the whole script behind.
    std::ofstream file(scriptPath);
    file << "# nuv-soak seed " << seed << "; replay: " << replay << "\n" << script << std::flush;
    if (!file) throw std::runtime_error("cannot write " + scriptPath.string());
    std::snprintf(gReplayLine, sizeof gReplayLine, "  seed %u, script %s\n  replay: %s\n", seed,
                  scriptPath.string().c_str(), replay.c_str());
    ++gProgress;

    int lastLevel = 0;
    int lastLives = 0;
    int lastCovered = 0;
    std::int64_t runTicks = 0;
    auto afterTick = [&] {
        ++runTicks;
        ++gProgress;
        auto& console = dynamic_cast<nuv::MemoryConsole&>(nuv::ActiveConsolePlatform());
        std::vector<std::string> violations = nuv::testing::CheckInvariants(console.Screen());
        if (!violations.empty()) throw InvariantFailure{runTicks, console.Clock(), std::move(violations)};
        const nuv::GameState& g = nuv::game;
        if (g.level == lastLevel + 1 && lastLevel > 0) ++totals.levelsCompleted;
        if (g.level == lastLevel && g.lives < lastLives) ++totals.livesLost;
        if (g.level == lastLevel && g.covered > lastCovered) ++totals.captures;
        if (g.level > totals.highestLevel) totals.highestLevel = g.level;
        if (g.covered > totals.mostCovered) totals.mostCovered = g.covered;
        lastLevel = g.level;
        lastLives = g.lives;
        lastCovered = g.covered;
        if (!steady) return;
        for (const nuv::soak::TimedKey& key : player.AfterTick(g, console.Clock())) {
            nuv::ConsoleKeyEvent event;
            if (!nuv::ParseScriptKey(key.name, event)) {
                throw std::runtime_error("the steady player gave an unknown key " + std::string(key.name));
            }
            console.QueueKey(key.timeMs, event);
            const std::string line = ScriptLine(key);
            script += line;
            file << line << std::flush;
        }
    };

    std::ostringstream output;
    std::string failure;
    try {
        const nuv::headless::RunResult result = nuv::headless::RunHeadless(run, ParseScript(script), output, afterTick);
        for (std::size_t i = 0; i < 4; ++i) totals.ends[i] += result.end == kEndNames[i];
        failure = CheckReport(output.str(), result);
        if (result.ticks != runTicks) failure = "the run counted " + std::to_string(result.ticks) + " ticks, the hook saw " + std::to_string(runTicks);
        if (failure.empty() && steady) {
            // The keys were given while the game ran; the written script must
            // give the same game when all of it is queued at the start.
            std::ostringstream replayed;
            nuv::headless::RunHeadless(run, ParseScript(script), replayed, [] { ++gProgress; });
            if (replayed.str() != output.str()) failure = "the written script does not replay the same game";
        }
    } catch (const InvariantFailure& broken) {
        failure = "invariants broken after tick " + std::to_string(broken.tick) + " (clock " +
                  std::to_string(broken.clock) + "):";
        for (const std::string& violation : broken.violations) failure += "\n    " + violation;
    } catch (const std::exception& error) {
        failure = std::string("exception: ") + error.what();
    }
    file.close();
    ++totals.runs;
    totals.steadyRuns += steady;
    totals.ticks += static_cast<std::uint64_t>(runTicks);
    if (!failure.empty()) {
        std::cerr << "nuv-soak: FAILED: " << failure << "\n" << gReplayLine;
        return false;
    }
    std::filesystem::remove(scriptPath);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << kUsage << "\n";
        return 2;
    }
    for (int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGILL}) std::signal(signal, OnFatalSignal);
#if defined(NUV_SOAK_HAS_SANITIZER_INTERFACE)
    __sanitizer_set_death_callback(OnSanitizerDeath);
#endif

    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
    Totals totals;
    std::uint64_t failures = 0;
    try {
        std::filesystem::create_directories(options.out);
        Watchdog watchdog(options.hangSeconds);
        for (std::uint64_t i = 0;; ++i) {
            if (options.seeds > 0 ? i >= options.seeds : totals.ticks >= options.ticks) break;
            if (options.seconds > 0 && elapsed() >= options.seconds) break;
            if (!SoakOne(options.firstSeed + static_cast<std::uint32_t>(i), options, totals)) ++failures;
            if (failures == kMaxFailedRuns) {
                std::cerr << "nuv-soak: stopped after " << kMaxFailedRuns << " failed runs\n";
                break;
            }
        }
    } catch (const std::exception& error) {
        std::cerr << "nuv-soak: " << error.what() << "\n";
        return 1;
    }

    std::printf("nuv-soak: %llu runs (seeds %u..%llu, %llu of them steady), %llu ticks in %.1f s; %llu captures, %llu lives lost, %llu levels completed, "
                "highest level %d, most cells covered on a level %d; ends: ",
                static_cast<unsigned long long>(totals.runs), options.firstSeed,
                static_cast<unsigned long long>(options.firstSeed + totals.runs - 1),
                static_cast<unsigned long long>(totals.steadyRuns),
                static_cast<unsigned long long>(totals.ticks), elapsed(),
                static_cast<unsigned long long>(totals.captures), static_cast<unsigned long long>(totals.livesLost),
                static_cast<unsigned long long>(totals.levelsCompleted), totals.highestLevel, totals.mostCovered);
    for (std::size_t i = 0; i < 4; ++i) {
        std::printf("%s%s %llu", i ? ", " : "", std::string(kEndNames[i]).c_str(),
                    static_cast<unsigned long long>(totals.ends[i]));
    }
    std::printf("; %llu failed runs, 0 hangs, 0 crashes\n", static_cast<unsigned long long>(failures));
    return failures == 0 ? 0 : 1;
}
