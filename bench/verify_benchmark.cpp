// nuv --verify-scores at scale: a table of 50 entries, ten at each
// difficulty, from five sessions of nearly ten hours of the game's clock
// each (3,500 games of about seven seconds, one difficulty per session).
// Checked the way verification went before, one replay of the whole session
// per entry, and the way it goes now, one replay per session file, stopped at
// the last game an entry names. Both must prove every entry.
//
//   nuv_verify_benchmark [--games N]   (games per session, default 3500)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/byte_digest.h"
#include "console/core/console.h"
#include "console/memory/memory_console.h"
#include "console/recording/console_recorder.h"
#include "console/script/key_script.h"
#include "flow/run_game.h"
#include "playfield/game_state.h"
#include "recorded_session.h"
#include "replay/recording_replay.h"
#include "scores/score_listing.h"

namespace {

// Ten games of the session as entries, each with the digest of the recording
// through its final check line: the ten best as the table keeps them (the
// older first among equal scores), or the last ten, which take a replay of
// the whole session.
std::vector<nuv::ScoreEntry> TenOf(const std::string& text, const std::string& path, bool last) {
    const nuv::ReplayOutcome outcome =
        nuv::ReplayRecording(std::get<nuv::KeyScript>(nuv::ReadScript(text)), nuv::ReplayLimits{nuv::kNoClockLimit, 0});
    std::vector<nuv::ReplayedGame> games = outcome.games;
    if (last) {
        games.erase(games.begin(), games.end() - std::min<std::ptrdiff_t>(10, std::ssize(games)));
    } else {
        std::stable_sort(games.begin(), games.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
        games.resize(std::min<std::size_t>(games.size(), 10));
    }
    std::vector<nuv::ScoreEntry> entries;
    for (const nuv::ReplayedGame& game : games) {
        nuv::ScoreEntry entry;
        entry.difficulty = game.difficulty;
        entry.score = game.score;
        entry.level = game.level;
        entry.coveredShare = game.coveredShare;
        entry.date = "2026-12-25 11:14:22";
        entry.game = game.game;
        entry.name = "bench";
        entry.version = "nuv bench";
        entry.session = path;
        const std::size_t check = text.find("# check final game " + std::to_string(game.game) + " ");
        nuv::ByteDigest digest;
        digest.Add(std::string_view(text).substr(0, text.find('\n', check) + 1));
        entry.proof = nuv::BytesProof{digest.Bytes(), digest.Hex()};
        entries.push_back(entry);
    }
    return entries;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Times both ways over one table; false when either leaves an entry unproved.
bool Measure(const char* what, const nuv::ScoreTable& table) {
    // Before: each entry replayed its whole session file on its own.
    auto start = std::chrono::steady_clock::now();
    int provedBefore = 0;
    for (const nuv::ScoreEntry& entry : table.entries) {
        std::ifstream file(entry.session, std::ios::binary);
        const auto read = nuv::ReadScript(std::string(std::istreambuf_iterator<char>(file), {}));
        const nuv::ReplayOutcome outcome = nuv::ReplayRecording(std::get<nuv::KeyScript>(read));
        for (const nuv::ReplayedGame& game : outcome.games) {
            provedBefore += game.game == entry.game && game.score == entry.score ? 1 : 0;
        }
    }
    const double before = SecondsSince(start);

    start = std::chrono::steady_clock::now();
    std::ostringstream lines;
    const bool all = nuv::VerifyScores(table, lines);
    const double now = SecondsSince(start);
    std::cout << what << ":\n  one replay per entry, of the whole session: " << before << " s (" << provedBefore
              << " of " << table.entries.size() << " proved)\n  one replay per session file, to its last entry: " << now
              << " s (" << (all ? "all" : "NOT all") << " proved)\n";
    return all && provedBefore == static_cast<int>(table.entries.size());
}

int main(int argc, char** argv) {
    int games = 3500;
    if (argc == 3 && std::string(argv[1]) == "--games") games = std::atoi(argv[2]);
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("nuv_verify_bench_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    nuv::ScoreTable best;
    nuv::ScoreTable last;
    long long clockMs = 0;
    for (int difficulty = 1; difficulty <= 5; ++difficulty) {
        const std::string text = nuv::bench::RecordedSession(games, difficulty, 1000u + static_cast<std::uint32_t>(difficulty), std::nullopt);
        const std::string path = folder + "/session-" + std::to_string(difficulty) + ".rec";
        std::ofstream(path, std::ios::binary) << text;
        const std::size_t at = text.rfind(" clock ");
        clockMs = std::max(clockMs, std::atoll(text.c_str() + at + 7));
        for (const nuv::ScoreEntry& entry : TenOf(text, path, false)) nuv::AddScoreEntry(best, entry);
        for (const nuv::ScoreEntry& entry : TenOf(text, path, true)) {
            // Entries of equal score go behind those kept: the order stays the table's.
            nuv::AddScoreEntry(last, entry);
        }
    }
    std::cout << "5 sessions of " << games << " games, the longest " << clockMs / 3'600'000.0
              << " h of the game's clock\n";
    const bool ok = Measure("the ten best of each session, as the table keeps them", best) &&
                    Measure("the ten last games of each session", last);
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
