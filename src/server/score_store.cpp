#include "server/score_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unordered_set>
#include <utility>

#include "server/postgres_store.h"
#include "server/server_log.h"
#include "server/sqlite_store.h"

namespace nuv::server {

namespace {

// The body's games as the table keeps them, when it keeps every one by its key.
std::optional<std::vector<StoredGame>> KeptGames(SubmitSteps& steps, const Submission& submission) {
    std::vector<StoredGame> kept;
    for (const VerifiedGame& game : submission.games) {
        std::optional<StoredGame> stored = steps.KeptGame(game.key);
        if (!stored) return std::nullopt;
        kept.push_back(std::move(*stored));
    }
    return kept;
}

// The body kept already under `id`: its games by their keys, or, for a
// recording kept before games had keys, the games kept with it.
SubmitOutcome KeptBody(SubmitSteps& steps, const Submission& submission, std::int64_t id) {
    SubmitOutcome outcome;
    outcome.id = id;
    std::optional<std::vector<StoredGame>> kept = KeptGames(steps, submission);
    outcome.games = kept ? std::move(*kept) : steps.RecordingGames(id);
    return outcome;
}

}  // namespace

SubmitOutcome SubmitWith(SubmitSteps& steps, const Submission& submission) {
    if (const std::optional<std::int64_t> id = steps.KeptRecording(submission.digest)) {
        return KeptBody(steps, submission, *id);
    }
    std::vector<const VerifiedGame*> fresh;
    for (const VerifiedGame& game : submission.games) {
        if (!steps.KeptGame(game.key)) fresh.push_back(&game);
    }
    if (!fresh.empty()) {
        const std::optional<std::int64_t> id = steps.StoreRecording(submission);
        if (!id) {
            const std::optional<std::int64_t> kept = steps.KeptRecording(submission.digest);
            if (!kept) throw StoreUnavailable("the kept recording went missing");
            return KeptBody(steps, submission, *kept);
        }
        // In the order of their keys in every transaction: two servers that
        // store overlapping games wait for each other's keys in one order and
        // never deadlock.
        std::sort(fresh.begin(), fresh.end(),
                  [](const VerifiedGame* a, const VerifiedGame* b) { return a->key < b->key; });
        bool stored = false;
        for (const VerifiedGame* game : fresh) stored = steps.StoreGame(*id, *game) || stored;
        if (stored) {
            std::optional<std::vector<StoredGame>> kept = KeptGames(steps, submission);
            if (!kept) throw StoreUnavailable("a game stored now went missing");
            return SubmitOutcome{*id, true, std::move(*kept)};
        }
        // Another server stored every one of them meanwhile.
        steps.DropRecording(*id);
    }
    std::optional<std::vector<StoredGame>> kept = KeptGames(steps, submission);
    if (!kept || kept->empty()) throw StoreUnavailable("a kept game went missing");
    const std::int64_t last = kept->back().id;
    return SubmitOutcome{last, false, std::move(*kept)};
}

std::string DayTableEnd(const std::string& day) {
    const std::chrono::year_month_day date{std::chrono::year{std::stoi(day.substr(0, 4))},
                                           std::chrono::month{static_cast<unsigned>(std::stoi(day.substr(5, 2)))},
                                           std::chrono::day{static_cast<unsigned>(std::stoi(day.substr(8, 2)))}};
    const std::chrono::year_month_day end{std::chrono::sys_days(date) + std::chrono::days(2)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT00:00:00Z", static_cast<int>(end.year()),
                  static_cast<unsigned>(end.month()), static_cast<unsigned>(end.day()));
    return text;
}

void RekeyGames(RekeySteps& steps) {
    const std::vector<std::int64_t> ids = steps.Recordings();
    LogLine("upgrading the database: replaying its " + std::to_string(ids.size()) +
            " recordings to key their games by what they did");
    steps.ClearKeys();
    std::unordered_set<std::string> taken;
    std::size_t keyed = 0;
    std::size_t shared = 0;
    std::size_t unplayable = 0;
    // A line about every tenth of the way, at most one per thousand.
    const std::size_t every = std::max<std::size_t>(1000, ids.size() / 10);
    for (std::size_t done = 0; done < ids.size(); ++done) {
        const std::int64_t id = ids[done];
        const VerifiedGames verified = Verify(steps.Recording(id));
        if (!verified.error.empty()) {
            ++unplayable;
            LogLine("recording " + std::to_string(id) + " no longer replays (" + verified.error +
                    "); its games stay listed without keys");
        }
        for (const VerifiedGame& game : verified.games) {
            if (!taken.insert(game.key).second) {
                ++shared;
                continue;
            }
            steps.SetKey(id, game.game, game.key);
            ++keyed;
        }
        if ((done + 1) % every == 0 && done + 1 < ids.size()) {
            LogLine("upgrading the database: " + std::to_string(done + 1) + " of " + std::to_string(ids.size()) +
                    " recordings replayed");
        }
    }
    LogLine("upgraded the database: " + std::to_string(keyed) + " games keyed, " + std::to_string(shared) +
            " listed again under a key kept before, " + std::to_string(unplayable) +
            " recordings that no longer replay");
}

std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& url, const StoreLimits& limits) {
    constexpr std::string_view kSqlite = "sqlite:";
    if (url.starts_with(kSqlite)) {
        const std::string path = url.substr(kSqlite.size());
        if (path.empty()) throw std::runtime_error("the database \"sqlite:\" names no file");
        return OpenSqliteStore(path, limits);
    }
    if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
        return OpenPostgresStore(url, limits);
    }
    throw std::runtime_error("the database must be sqlite:PATH or a postgresql:// URI");
}

}  // namespace nuv::server
