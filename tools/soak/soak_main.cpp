// nuv-soak: plays many long random games through the headless runner, seed
// after seed, and checks the game's invariants after every tick and the final
// report of every run. Most seeds play a random script written in advance;
// every fourth is played by the steady player, whose keys are written as it
// gives them and then replayed to the same report. A failure (a broken
// invariant, a hang, a crash, an unexpected exception, a replay that differs)
// leaves the run's script in a file and prints the one call that replays it.
//
// Runs start on the levels 1 to --start-levels in turn, so that the enemies'
// extra steps of the later levels are played as much as the early levels: a
// run that starts later plays its first tick on level 1 and is then moved on
// by the game's own level set-up, as a completed level would move it. Such a
// run is replayed by nuv-soak itself; a run from level 1 by nuv-headless.
//
// The summary gives the ticks, captures, lives lost and completed levels of
// every level played, and how often each of the game's mended rules fired,
// by the state of the cell it fired on.
//
//   nuv-soak [--first-seed N] [--seeds N] [--ticks N] [--seconds S]
//            [--run-ms MS] [--hang-seconds S] [--start-levels N] [--out DIR]
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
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

#include "base/message_text.h"
#include "console/core/console.h"
#include "console/memory/memory_console.h"
#include "headless/headless_run.h"
#include "console/script/key_script.h"
#include "playfield/game_state.h"
#include "playfield/level_setup.h"
#include "playfield/mend_counts.h"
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
    "                [--hang-seconds S] [--start-levels N] [--out DIR]";

struct Options {
    std::uint32_t firstSeed = 1;
    std::uint64_t seeds = 0;  // 0: as many as the tick and time budgets allow
    std::uint64_t ticks = 300'000;
    double seconds = 0;  // 0: no time budget
    std::int64_t runMs = 300'000;
    double hangSeconds = 30;
    int startLevels = 12;  // runs start on levels 1..startLevels in turn
    std::filesystem::path out = ".";
    std::filesystem::path self;  // this program, for the replay line of a run started later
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

// Levels from this one on are summed in one line.
constexpr int kLevelsShown = 16;

struct LevelTotals {
    std::uint64_t ticks = 0;
    std::uint64_t captures = 0;
    std::uint64_t livesLost = 0;
    std::uint64_t completed = 0;
};

struct Totals {
    std::uint64_t runs = 0;
    std::uint64_t steadyRuns = 0;
    std::uint64_t ticks = 0;
    std::uint64_t livesLost = 0;
    std::uint64_t levelsCompleted = 0;
    std::uint64_t captures = 0;
    int highestLevel = 0;
    int mostCovered = 0;                        // on any one level
    std::uint64_t ends[4] = {};                 // quit, exit, waiting, timeout
    LevelTotals levels[kLevelsShown + 1] = {};  // by level; [0] unused

    LevelTotals& Level(int level) { return levels[std::clamp(level, 1, kLevelsShown)]; }
};

// The level a seed's run starts on: seeds go in groups of kSteadyEvery (the
// random scripts and one steady player), each group a level further on.
int StartLevelOf(std::uint32_t seed, const Options& options) {
    return 1 + static_cast<int>((seed / kSteadyEvery) % static_cast<std::uint32_t>(options.startLevels));
}

// Moves a game of a run that starts later on from level 1, after its first
// tick, to the start level through the game's own level set-up, as a
// completed level does: a cleared screen, three lives and a fresh field.
// Every new game after a game over is moved on in the same way.
void KeepToStartLevel(int startLevel) {
    if (startLevel == 1 || nuv::game.level != 1) return;
    nuv::ClearScreen();
    nuv::game.level = startLevel - 1;
    nuv::game.lives = 3;
    nuv::SetupLevel();
}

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
        if (arg == "--first-seed")
            ok = ParseNumber(value, options.firstSeed);
        else if (arg == "--seeds")
            ok = ParseNumber(value, options.seeds);
        else if (arg == "--ticks")
            ok = ParseNumber(value, options.ticks);
        else if (arg == "--seconds")
            ok = ParseNumber(value, options.seconds) && options.seconds >= 0;
        else if (arg == "--run-ms")
            ok = ParseNumber(value, options.runMs) && options.runMs > 0;
        else if (arg == "--hang-seconds")
            ok = ParseNumber(value, options.hangSeconds) && options.hangSeconds > 0;
        else if (arg == "--start-levels")
            ok = ParseNumber(value, options.startLevels) && options.startLevels >= 1;
        else if (arg == "--out")
            ok = (options.out = std::string(value), true);
        if (!ok) {
            std::cerr << "nuv-soak: bad option " << nuv::QuotedToken(arg) << " with " << nuv::QuotedToken(value)
                      << "\n";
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
    auto parsed = nuv::ReadKeyScript(text);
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
    const std::filesystem::path scriptPath =
        std::filesystem::absolute(options.out) / ("soak-seed-" + std::to_string(seed) + ".keys");
    const int startLevel = StartLevelOf(seed, options);
    const std::string replay =
        startLevel == 1 ? std::string(NUV_HEADLESS_PATH) + " --seed " + std::to_string(seed) + " --max-ms " +
                              std::to_string(run.maxMs) + " --trace " + scriptPath.string()
                        : options.self.string() + " --first-seed " + std::to_string(seed) + " --seeds 1 --run-ms " +
                              std::to_string(options.runMs) + " --start-levels " + std::to_string(options.startLevels) +
                              " --out " + std::filesystem::absolute(options.out).string();
    // Written before the run, and the steady player's keys as they come, so
    // that a crash or a hang still leaves the whole script behind.
    errno = 0;
    std::ofstream file(scriptPath);
    file << "# nuv-soak seed " << seed << "; replay: " << replay << "\n" << script << std::flush;
    if (!file) {
        throw std::runtime_error("cannot write " + nuv::QuotedToken(scriptPath.string()) + ": " +
                                 nuv::SystemReason(errno));
    }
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
        KeepToStartLevel(startLevel);
        auto& console = dynamic_cast<nuv::MemoryConsole&>(nuv::ActiveConsolePlatform());
        std::vector<std::string> violations = nuv::testing::CheckInvariants(console.Screen());
        if (!violations.empty()) throw InvariantFailure{runTicks, console.Clock(), std::move(violations)};
        const nuv::GameState& g = nuv::game;
        LevelTotals& level = totals.Level(g.level);
        ++level.ticks;
        if (g.level == lastLevel + 1 && lastLevel > 0) {
            ++totals.levelsCompleted;
            ++totals.Level(lastLevel).completed;
        }
        if (g.level == lastLevel && g.lives < lastLives) {
            ++totals.livesLost;
            ++level.livesLost;
        }
        if (g.level == lastLevel && g.covered > lastCovered) {
            ++totals.captures;
            ++level.captures;
        }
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
        if (result.ticks != runTicks)
            failure =
                "the run counted " + std::to_string(result.ticks) + " ticks, the hook saw " + std::to_string(runTicks);
        if (failure.empty() && steady) {
            // The keys were given while the game ran; the written script must
            // give the same game when all of it is queued at the start.
            std::ostringstream replayed;
            nuv::headless::RunHeadless(run, ParseScript(script), replayed, [startLevel] {
                ++gProgress;
                KeepToStartLevel(startLevel);
            });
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

unsigned long long Count(std::uint64_t count) { return static_cast<unsigned long long>(count); }

void PrintLevels(const Totals& totals) {
    for (int level = 1; level <= kLevelsShown; ++level) {
        const LevelTotals& t = totals.levels[level];
        if (t.ticks == 0) continue;
        std::printf("  level %2d%s: %llu ticks, %llu captures, %llu lives lost, %llu completed\n", level,
                    level == kLevelsShown ? "+" : " ", Count(t.ticks), Count(t.captures), Count(t.livesLost),
                    Count(t.completed));
    }
}

constexpr std::string_view kStateNames[nuv::kCellStateCount] = {
    "Line", "Claimed", "Trail", "Free", "SnakeBody", "RimLine", "RimLineRight", "RimTrailRight", "RimTrail",
};

// Every mended rule of the game, fired or not, with the cell states it fired
// on; two counters of rules followed as written show how often the cases next
// to a mend came up.
void PrintMendCounts() {
    std::printf("  mended rules fired, by the state of the cell:\n");
    for (const nuv::MendCounter& counter : nuv::kMendCounters) {
        const nuv::CountsByState& counts = nuv::mendCounts.*counter.counter;
        std::printf("    %-55s %llu", std::string(counter.name).c_str(), Count(counts.Total()));
        const char* separator = " (";
        for (std::size_t state = 0; state < counts.counts.size(); ++state) {
            if (counts.counts[state] == 0) continue;
            std::printf("%s%s %llu", separator, std::string(kStateNames[state]).c_str(), Count(counts.counts[state]));
            separator = ", ";
        }
        std::printf("%s\n", separator[0] == ',' ? ")" : "");
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << kUsage << "\n";
        return 2;
    }
    options.self = std::filesystem::absolute(argv[0]);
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

    std::printf(
        "nuv-soak: %llu runs (seeds %u..%llu, %llu of them steady), %llu ticks in %.1f s; %llu captures, %llu lives "
        "lost, %llu levels completed, "
        "highest level %d, most cells covered on a level %d; ends: ",
        static_cast<unsigned long long>(totals.runs), options.firstSeed,
        static_cast<unsigned long long>(options.firstSeed + totals.runs - 1),
        static_cast<unsigned long long>(totals.steadyRuns), static_cast<unsigned long long>(totals.ticks), elapsed(),
        static_cast<unsigned long long>(totals.captures), static_cast<unsigned long long>(totals.livesLost),
        static_cast<unsigned long long>(totals.levelsCompleted), totals.highestLevel, totals.mostCovered);
    for (std::size_t i = 0; i < 4; ++i) {
        std::printf("%s%s %llu", i ? ", " : "", std::string(kEndNames[i]).c_str(),
                    static_cast<unsigned long long>(totals.ends[i]));
    }
    std::printf("; %llu failed runs, 0 hangs, 0 crashes\n", static_cast<unsigned long long>(failures));
    PrintLevels(totals);
    PrintMendCounts();
    return failures == 0 ? 0 : 1;
}
