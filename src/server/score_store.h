// Where the verified games are kept: one interface, a SQLite file or a
// PostgreSQL database behind it. Every call is one transaction; a call that
// returns has committed. A database that cannot be reached, or does not answer
// within the store's limits, makes a call throw StoreUnavailable, and the next
// call tries to reach it again.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/game_verifier.h"

namespace nuv::server {

struct StoreUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How long a store waits for its database. A database process that is
// stopped or stuck fires no timeout of its own, so the server keeps its own
// clock: past these, a call throws StoreUnavailable.
struct StoreLimits {
    // Each PostgreSQL statement's round trip (the connection is dropped past
    // it), SQLite's wait for the write lock, and a call's wait for a free
    // connection.
    std::chrono::milliseconds statement{5000};
    // PostgreSQL's connect_timeout, unless the URI sets its own.
    std::chrono::seconds connect{5};
    // Connections to the database.
    int connections = 4;
};

// "5 s", or "1500 ms" where seconds would not be whole: for the messages of a limit.
inline std::string DurationText(std::chrono::milliseconds duration) {
    const auto count = duration.count();
    return count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms";
}

// A game as the table keeps it.
struct StoredGame {
    VerifiedGame result;
    std::int64_t id = 0;  // the recording's
    std::string name;
    std::string submitted;  // "YYYY-MM-DDTHH:MM:SSZ"
};

// The columns that both stores select for a game, in this order.
#define NUV_STORED_GAME_COLUMNS                                                                                   \
    "SELECT s.id, s.name, s.submitted, g.game, g.seed, g.speed, g.score, g.level, g.covered, g.ticks, g.game_key" \
    " FROM games g JOIN submissions s ON s.id = g.submission "

// The condition that hides the games of a barred name from the tables.
#define NUV_NOT_BARRED "NOT EXISTS (SELECT 1 FROM barred_names b WHERE b.name = s.name)"

// Counts the games that the query's conditions leave.
#define NUV_RANK_COUNT "SELECT count(*) FROM games g JOIN submissions s ON s.id = g.submission "

// The games ranked before a game, as Best orders them (the score, then the
// submission, then the game), once the store adds its parameters: the speed,
// the score, the recording and the game, in this order.
#define NUV_RANKED_BEFORE(speed, score, id, game)                                                  \
    "g.speed = " speed " AND (g.score > " score " OR (g.score = " score " AND (g.submission < " id \
    " OR (g.submission = " id " AND g.game < " game ")))) AND " NUV_NOT_BARRED
// The games ranked after one: the score, the recording and the game.
#define NUV_RANKED_AFTER(score, id, game)                                                            \
    "(g.score < " score " OR (g.score = " score " AND (g.submission > " id " OR (g.submission = " id \
    " AND g.game > " game "))))"

// A game from a row of those columns, through the store's own readers of a
// column as a number and as text.
template <typename Integer, typename Text>
StoredGame StoredGameOfRow(Integer integer, Text text) {
    StoredGame stored;
    stored.id = integer(0);
    stored.name = text(1);
    stored.submitted = text(2);
    stored.result.game = static_cast<int>(integer(3));
    stored.result.seed = static_cast<std::uint32_t>(integer(4));
    stored.result.speed = static_cast<int>(integer(5));
    stored.result.score = static_cast<std::int32_t>(integer(6));
    stored.result.level = static_cast<std::int32_t>(integer(7));
    stored.result.covered = text(8);
    stored.result.ticks = integer(9);
    stored.result.key = text(10);  // empty for a game kept before games had keys
    return stored;
}

// Above every game: ranked before the best score's first game.
inline const StoredGame kTableTop = [] {
    StoredGame top;
    top.result.score = 2147483647;  // the most that a score column holds
    return top;                     // and recording 0, before every one
}();

struct Submission {
    std::string digest;  // of the body's bytes as sent: the same body is the same submission
    std::string name;
    std::string recording;  // as it is stored (server/stored_recording.h)
    std::string submitted;
    std::vector<VerifiedGame> games;  // each with its key: the same game is kept once
};

struct BarOutcome {
    bool barredNow = false;  // false: the name was barred already
    std::int64_t games = 0;  // the name's games that the table now hides
};

struct SubmitOutcome {
    // The recording kept now; or, when nothing was, the one kept with the same
    // bytes, else the one that holds the body's last game.
    std::int64_t id = 0;
    bool created = false;           // true: the recording and its games not kept before were stored
    std::vector<StoredGame> games;  // every game of the body as the table keeps it
};

class ScoreStore {
public:
    virtual ~ScoreStore() = default;

    // Keeps the recording with those of its games whose keys are new, when
    // there are any and its digest is new too; else stores nothing.
    virtual SubmitOutcome Submit(const Submission& submission) = 0;
    // The best games at a difficulty, best score first, ties by the earlier
    // submission, none of a barred name; with a day, only games on that day's
    // seed received before its DayTableEnd.
    virtual std::vector<StoredGame> Best(int speed, const std::optional<std::string>& day, int limit) = 0;
    // The recording as it was stored.
    virtual std::optional<std::string> Recording(std::int64_t id) = 0;
    // The games of the table of `game`'s difficulty that stand between
    // `after` and `game` as Best orders them (kTableTop: all those before
    // `game`); with a day, on that day's table as Best gives it. The games of
    // barred names are not counted. A game's place is one more than the
    // count from the top, and one more than its neighbour's place and the
    // count between them: an answer of many games counts each row once.
    virtual std::int64_t RankedBetween(const StoredGame& after, const StoredGame& game,
                                       const std::optional<std::string>& day) = 0;
    // The day's seed: `candidate` when none was stored yet, else the stored one.
    virtual std::uint32_t DailySeed(const std::string& day, std::uint32_t candidate) = 0;
    // The day's seed when one was stored, storing none.
    virtual std::optional<std::uint32_t> StoredDailySeed(const std::string& day) = 0;
    // Why the database cannot be used now: nothing while it answers and takes
    // a write (a probe that commits), else the reason in one line.
    virtual std::optional<std::string> Problem() = 0;

    // The operator's hand (nuv-server --bar-name, --remove-game).
    // Whether submissions under the name are refused and its games hidden.
    virtual bool NameBarred(const std::string& name) = 0;
    // Bars the name from `when` on ("YYYY-MM-DDTHH:MM:SSZ").
    virtual BarOutcome BarName(const std::string& name, const std::string& when) = 0;
    // Removes the recording's game `game`, or each of its games when none is
    // given, and the recording once it holds no game: the games removed.
    virtual std::vector<StoredGame> RemoveGames(std::int64_t id, std::optional<int> game) = 0;
    // Every name that a kept submission was sent under, once each.
    virtual std::vector<std::string> SubmittedNames() = 0;
};

// The end of a day's table: the first moment of the day after the next one,
// so that a game of the day that waited offline until the next day counts.
// `day` is "YYYY-MM-DD"; the end is "YYYY-MM-DDT00:00:00Z".
std::string DayTableEnd(const std::string& day);

// Opens "sqlite:PATH" or a "postgresql://" (or "postgres://") URI and creates or
// upgrades the schema; throws std::runtime_error with one line when it cannot.
std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& url, const StoreLimits& limits = {});

// The schema this server writes; a database of a newer one is refused.
// Version 2 gave each game its key; the games kept before keep none.
// Version 3 keeps the names barred by the operator, and keys each game by
// what it did (RekeyGames).
inline constexpr int kSchemaVersion = 3;
// The first version whose keys are those of what the games did.
inline constexpr int kKeysOfPlay = 3;

// Brings a database from schema version `found` (0: none yet) to this
// server's, the same on every database: a newer one is refused, each later
// version's steps go to `run` in order (a version's steps end at the first
// empty one), and `write(found == 0)` records the version, as a new row or
// over the old one. A database at this version is left as it is.
template <typename Steps, typename Run, typename Write>
void UpgradeSchema(std::int64_t found, const Steps& steps, Run run, Write write) {
    if (found > kSchemaVersion) {
        throw StoreUnavailable("its schema version " + std::to_string(found) + " is newer than this server's " +
                               std::to_string(kSchemaVersion));
    }
    if (found == kSchemaVersion) return;
    for (std::int64_t version = found; version < kSchemaVersion; ++version) {
        for (const char* step : steps[version]) {
            if (step) run(step);
        }
    }
    write(found == 0);
}

// What the upgrade to keys of what the games did needs of a store, each
// inside the upgrade's one transaction.
class RekeySteps {
public:
    virtual ~RekeySteps() = default;
    // The kept recordings' ids, the earliest first.
    virtual std::vector<std::int64_t> Recordings() = 0;
    virtual std::string Recording(std::int64_t id) = 0;
    // Takes every game's key away.
    virtual void ClearKeys() = 0;
    virtual void SetKey(std::int64_t id, int game, const std::string& key) = 0;
};

// Replays every kept recording and gives its games their keys, saying its
// progress in the server's log. Of games that then share a key, the earliest
// kept keeps it and the later ones stay listed without one: what comes after
// is found as the earliest. A recording that no longer replays keeps its
// games listed without keys.
void RekeyGames(RekeySteps& steps);

// What a store does for a submission, each inside the submission's one
// transaction, for SubmitWith to decide with.
class SubmitSteps {
public:
    virtual ~SubmitSteps() = default;
    // The recording kept with this digest.
    virtual std::optional<std::int64_t> KeptRecording(const std::string& digest) = 0;
    // The game kept with this key.
    virtual std::optional<StoredGame> KeptGame(const std::string& key) = 0;
    // The games kept with the recording, in their order.
    virtual std::vector<StoredGame> RecordingGames(std::int64_t id) = 0;
    // Stores the recording; nothing when its digest is kept already (another
    // server kept the same body meanwhile).
    virtual std::optional<std::int64_t> StoreRecording(const Submission& submission) = 0;
    // Stores the game with the recording; false when its key is kept already.
    virtual bool StoreGame(std::int64_t id, const VerifiedGame& game) = 0;
    // Takes back a recording stored in this transaction that holds no game.
    virtual void DropRecording(std::int64_t id) = 0;
};

// The submission's outcome, the same on every database.
SubmitOutcome SubmitWith(SubmitSteps& steps, const Submission& submission);

}  // namespace nuv::server
