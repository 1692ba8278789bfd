#include "server/score_store.h"

#include <algorithm>
#include <utility>

#include "server/postgres_store.h"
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
