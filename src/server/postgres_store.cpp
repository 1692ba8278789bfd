// A few libpq connections shared by the threads, each with the same named
// prepared statements. A connection found broken is reset on its next use and
// its statements prepared again, so that a database that went away is used
// again once it is back, without a restart.
#include "server/postgres_store.h"

#include <libpq-fe.h>

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <chrono>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "server/connection_pool.h"
#include "server/store_transaction.h"

namespace nuv::server {

namespace {

namespace net = boost::asio;
using Clock = std::chrono::steady_clock;

struct PreparedQuery {
    const char* name;
    const char* sql;
};

constexpr PreparedQuery kQueries[] = {
    {"insert_submission",
     "INSERT INTO submissions (digest, name, recording, submitted) VALUES ($1, $2, $3, $4)"
     " ON CONFLICT (digest) DO NOTHING RETURNING id"},
    {"find_submission", "SELECT id FROM submissions WHERE digest = $1"},
    // Another server's transaction that stores the same key first makes this
    // one wait for its end, then store nothing.
    {"insert_game",
     "INSERT INTO games (submission, game, seed, speed, score, level, covered, ticks, game_key)"
     " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) ON CONFLICT (game_key) DO NOTHING RETURNING game"},
    {"find_game", NUV_STORED_GAME_COLUMNS "WHERE g.game_key = $1"},
    {"drop_submission", "DELETE FROM submissions WHERE id = $1"},
    {"submission_games", NUV_STORED_GAME_COLUMNS "WHERE s.id = $1 ORDER BY g.game"},
    {"best", NUV_STORED_GAME_COLUMNS "WHERE g.speed = $1 AND " NUV_NOT_BARRED
                                     " ORDER BY g.score DESC, g.submission, g.game LIMIT $2"},
    // The times compare as the bytes they are, whatever the database's collation.
    {"best_of_day", NUV_STORED_GAME_COLUMNS "JOIN daily d ON d.day = $2 AND d.seed = g.seed WHERE g.speed = $1"
                                            " AND s.submitted < $4 COLLATE \"C\" AND " NUV_NOT_BARRED
                                            " ORDER BY g.score DESC, g.submission, g.game LIMIT $3"},
    {"recording", "SELECT recording FROM submissions WHERE id = $1"},
    {"ranked_between",
     NUV_RANK_COUNT "WHERE " NUV_RANKED_BEFORE("$1", "$2", "$3", "$4") " AND " NUV_RANKED_AFTER("$5", "$6", "$7")},
    {"ranked_between_of_day", NUV_RANK_COUNT
     "JOIN daily d ON d.day = $8 AND d.seed = g.seed WHERE s.submitted < $9"
     " COLLATE \"C\" AND " NUV_RANKED_BEFORE("$1", "$2", "$3", "$4") " AND " NUV_RANKED_AFTER("$5", "$6", "$7")},
    {"insert_daily", "INSERT INTO daily (day, seed) VALUES ($1, $2) ON CONFLICT (day) DO NOTHING"},
    {"daily", "SELECT seed FROM daily WHERE day = $1"},
    {"probe", "UPDATE schema_version SET version = version"},
    // The operator's hand.
    {"name_barred", "SELECT 1 FROM barred_names WHERE name = $1"},
    {"bar_name", "INSERT INTO barred_names (name, barred) VALUES ($1, $2) ON CONFLICT (name) DO NOTHING RETURNING 1"},
    {"submitted_names", "SELECT DISTINCT name FROM submissions"},
    {"name_games", "SELECT count(*) FROM games g JOIN submissions s ON s.id = g.submission WHERE s.name = $1"},
    // Game 0, which no game is: every game of the recording.
    {"games_to_remove", NUV_STORED_GAME_COLUMNS "WHERE s.id = $1 AND ($2 = 0 OR g.game = $2)"
                                                " ORDER BY g.game"},
    {"remove_games", "DELETE FROM games WHERE submission = $1 AND ($2 = 0 OR game = $2)"},
    {"drop_emptied_submission",
     "DELETE FROM submissions WHERE id = $1 AND NOT EXISTS (SELECT 1 FROM games WHERE submission = $1)"},
};

// Each schema version's steps, applied in order from the database's own; a
// version's steps end at the first empty one.
constexpr std::array<const char*, 5> kSchemaSteps[] = {
    {
        "CREATE TABLE submissions (id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, digest TEXT NOT NULL UNIQUE,"
        " name TEXT NOT NULL, recording BYTEA NOT NULL, submitted TEXT NOT NULL)",
        "CREATE TABLE games (submission BIGINT NOT NULL REFERENCES submissions (id), game INTEGER NOT NULL,"
        " seed BIGINT NOT NULL, speed INTEGER NOT NULL, score INTEGER NOT NULL, level INTEGER NOT NULL,"
        " covered TEXT NOT NULL, ticks BIGINT NOT NULL, PRIMARY KEY (submission, game))",
        "CREATE INDEX games_by_score ON games (speed, score DESC, submission, game)",
        "CREATE INDEX games_by_seed ON games (seed, speed, score DESC, submission, game)",
        "CREATE TABLE daily (day TEXT PRIMARY KEY, seed BIGINT NOT NULL)",
    },
    {
        // The games kept before keep a NULL key, which no other key meets.
        "ALTER TABLE games ADD COLUMN game_key TEXT",
        "CREATE UNIQUE INDEX games_by_key ON games (game_key)",
    },
    {
        // The operator's barred names (nuv-server --bar-name).
        "CREATE TABLE barred_names (name TEXT PRIMARY KEY, barred TEXT NOT NULL)",
        // The keys of what the games did come from their recordings' replay (RekeyGames).
    },
};
static_assert(std::size(kSchemaSteps) == kSchemaVersion);

// Any key will do, as long as every server takes the same one while it upgrades.
constexpr const char* kUpgradeLock = "SELECT pg_advisory_xact_lock(2026042601)";

class Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result& operator=(Result&& other) noexcept {
        std::swap(result_, other.result_);
        return *this;
    }

    int Rows() const { return PQntuples(result_); }
    // The error's own words, without the "ERROR:  " that the full message starts with.
    const char* ErrorMessage() const {
        const char* primary = PQresultErrorField(result_, PG_DIAG_MESSAGE_PRIMARY);
        return primary ? primary : PQresultErrorMessage(result_);
    }
    ExecStatusType Status() const { return PQresultStatus(result_); }
    std::string Text(int row, int column) const {
        return std::string(PQgetvalue(result_, row, column),
                           static_cast<std::size_t>(PQgetlength(result_, row, column)));
    }
    std::int64_t Integer(int row, int column) const { return std::stoll(PQgetvalue(result_, row, column)); }

private:
    PGresult* result_;
};

// Waits for the connection's socket through Boost.Asio's reactor, up to a
// deadline: libpq's own calls would wait for as long as the database takes.
// The socket stays libpq's; it is only watched here, never closed.
class SocketWait {
public:
    void Watch(int socket) { descriptor_.assign(socket); }
    void Forget() {
        if (descriptor_.is_open()) descriptor_.release();
    }
    // Whether the socket is ready for `what` before the deadline.
    bool Until(net::posix::descriptor_base::wait_type what, Clock::time_point deadline) {
        bool ready = false;
        descriptor_.async_wait(what, [&ready](const boost::system::error_code& error) { ready = !error; });
        io_.restart();
        io_.run_until(deadline);
        if (!io_.stopped()) {
            descriptor_.cancel();
            io_.restart();
            io_.run();
        }
        return ready;
    }

private:
    net::io_context io_{1};
    net::posix::stream_descriptor descriptor_{io_};
};

class Connection {
public:
    Connection(const std::string& uri, const StoreLimits& limits) : uri_(uri), limits_(limits) {}
    ~Connection() { Drop(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects, or reconnects a broken connection, and prepares the queries.
    void Ready() {
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) return;
        Drop();
        // connect_timeout comes first, so that one the URI sets overrides it.
        const std::string seconds = std::to_string(limits_.connect.count());
        const char* const keywords[] = {"connect_timeout", "dbname", nullptr};
        const char* const values[] = {seconds.c_str(), uri_.c_str(), nullptr};
        conn_ = PQconnectdbParams(keywords, values, 1);
        if (PQstatus(conn_) != CONNECTION_OK || PQsetnonblocking(conn_, 1) != 0) {
            const std::string why = FirstLine(PQerrorMessage(conn_));
            Drop();
            throw StoreUnavailable("postgresql: " + why);
        }
        wait_.Watch(PQsocket(conn_));
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
    }

    void PrepareQueries() {
        for (const PreparedQuery& query : kQueries) {
            Await(PQsendPrepare(conn_, query.name, query.sql, 0, nullptr));
        }
    }

    // Runs a statement with text parameters (`binary` marks those sent as raw bytes).
    Result Run(const char* sql, const std::vector<std::string>& params = {}, unsigned binary = 0,
               bool binaryResult = false) {
        return Exec(false, sql, params, binary, binaryResult);
    }
    Result RunPrepared(const char* name, const std::vector<std::string>& params = {}, unsigned binary = 0,
                       bool binaryResult = false) {
        return Exec(true, name, params, binary, binaryResult);
    }

    // Each statement of a transaction sees what other transactions committed
    // before it began, so that a conflict waited for is then found.
    static constexpr const char* kBegin = "BEGIN";
    // A lost connection rolled back with the database; it is made anew next time.
    bool Reachable() const { return PQstatus(conn_) == CONNECTION_OK; }

    // Whether each statement waits only for the store's limit, or, while the
    // schema is upgraded at start, for as long as the database takes: another
    // server may hold the upgrade's lock through an upgrade of its own.
    void KeepDeadline(bool keep) { deadline_ = keep; }

private:
    static std::string FirstLine(const char* text) {
        std::string line = text ? text : "";
        line = line.substr(0, line.find('\n'));
        return line.empty() ? "the database does not answer" : line;
    }

    Result Exec(bool prepared, const char* what, const std::vector<std::string>& params, unsigned binary,
                bool binaryResult) {
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (std::size_t i = 0; i < params.size(); ++i) {
            values.push_back(params[i].data());
            lengths.push_back(static_cast<int>(params[i].size()));
            formats.push_back((binary >> i) & 1U ? 1 : 0);
        }
        const int count = static_cast<int>(params.size());
        return Await(prepared ? PQsendQueryPrepared(conn_, what, count, values.data(), lengths.data(), formats.data(),
                                                    binaryResult ? 1 : 0)
                              : PQsendQueryParams(conn_, what, count, nullptr, values.data(), lengths.data(),
                                                  formats.data(), binaryResult ? 1 : 0));
    }

    // The result of the statement just sent, waited for up to the deadline:
    // its first error, else its last result.
    Result Await(int sent) {
        if (!sent) Lost();
        const Clock::time_point deadline = deadline_ ? Clock::now() + limits_.statement : Clock::time_point::max();
        // A large parameter (a recording) may not fit in the socket at once.
        for (;;) {
            const int flushed = PQflush(conn_);
            if (flushed == 0) break;
            if (flushed < 0) Lost();
            Wait(net::posix::descriptor_base::wait_write, deadline);
            if (!PQconsumeInput(conn_)) Lost();
        }
        std::optional<Result> kept;
        for (;;) {
            while (PQisBusy(conn_)) {
                Wait(net::posix::descriptor_base::wait_read, deadline);
                if (!PQconsumeInput(conn_)) Lost();
            }
            PGresult* raw = PQgetResult(conn_);
            if (!raw) break;
            if (!kept || Succeeded(*kept)) {
                kept.emplace(raw);
            } else {
                PQclear(raw);
            }
        }
        if (!kept) Lost();
        if (!Succeeded(*kept)) Fail(*kept);
        return std::move(*kept);
    }

    static bool Succeeded(const Result& result) {
        return result.Status() == PGRES_COMMAND_OK || result.Status() == PGRES_TUPLES_OK;
    }

    // Past the deadline the connection is dropped: what it was waiting for
    // may still come, and a later statement must not read it as its own.
    void Wait(net::posix::descriptor_base::wait_type what, Clock::time_point deadline) {
        if (wait_.Until(what, deadline)) return;
        Drop();
        throw StoreUnavailable("postgresql: the database did not answer within " + DurationText(limits_.statement));
    }

    void Drop() {
        wait_.Forget();
        PQfinish(conn_);
        conn_ = nullptr;
        prepared_ = false;
    }

    [[noreturn]] void Lost() { throw StoreUnavailable("postgresql: " + FirstLine(PQerrorMessage(conn_))); }

    [[noreturn]] void Fail(const Result& result) {
        const char* said = result.ErrorMessage();
        const std::string why = FirstLine(said && *said ? said : PQerrorMessage(conn_));
        // A failed statement inside a transaction leaves it aborted; the
        // caller's rollback clears it. A lost connection is made anew next time.
        throw StoreUnavailable("postgresql: " + why);
    }

    friend class PostgresStore;
    std::string uri_;
    StoreLimits limits_;
    SocketWait wait_;
    PGconn* conn_ = nullptr;
    bool prepared_ = false;
    bool deadline_ = true;
};

std::vector<StoredGame> ReadGames(const Result& rows) {
    std::vector<StoredGame> games;
    for (int row = 0; row < rows.Rows(); ++row) {
        games.push_back(StoredGameOfRow([&](int column) { return rows.Integer(row, column); },
                                        [&](int column) { return rows.Text(row, column); }));
    }
    return games;
}

using Transaction = StoreTransaction<Connection>;

// A submission's steps on one connection, inside its transaction.
class PostgresSubmit final : public SubmitSteps {
public:
    explicit PostgresSubmit(Connection& db) : db_(db) {}

    std::optional<std::int64_t> KeptRecording(const std::string& digest) override {
        const Result existing = db_.RunPrepared("find_submission", {digest});
        if (existing.Rows() != 1) return std::nullopt;
        return existing.Integer(0, 0);
    }
    std::optional<StoredGame> KeptGame(const std::string& key) override {
        std::vector<StoredGame> games = ReadGames(db_.RunPrepared("find_game", {key}));
        if (games.empty()) return std::nullopt;
        return std::move(games.front());
    }
    std::vector<StoredGame> RecordingGames(std::int64_t id) override {
        return ReadGames(db_.RunPrepared("submission_games", {std::to_string(id)}));
    }
    std::optional<std::int64_t> StoreRecording(const Submission& submission) override {
        const Result inserted =
            db_.RunPrepared("insert_submission",
                            {submission.digest, submission.name, submission.recording, submission.submitted}, 0b0100);
        if (inserted.Rows() != 1) return std::nullopt;
        return inserted.Integer(0, 0);
    }
    bool StoreGame(std::int64_t id, const VerifiedGame& game) override {
        const Result inserted = db_.RunPrepared(
            "insert_game", {std::to_string(id), std::to_string(game.game), std::to_string(game.seed),
                            std::to_string(game.speed), std::to_string(game.score), std::to_string(game.level),
                            game.covered, std::to_string(game.ticks), game.key});
        return inserted.Rows() == 1;
    }
    void DropRecording(std::int64_t id) override { db_.RunPrepared("drop_submission", {std::to_string(id)}); }

private:
    Connection& db_;
};

// The upgrade's steps on the connection that upgrades, inside its
// transaction, before any statement is prepared.
class PostgresRekey final : public RekeySteps {
public:
    explicit PostgresRekey(Connection& db) : db_(db) {}

    std::vector<std::int64_t> Recordings() override {
        const Result ids = db_.Run("SELECT id FROM submissions ORDER BY id");
        std::vector<std::int64_t> kept;
        for (int row = 0; row < ids.Rows(); ++row) kept.push_back(ids.Integer(row, 0));
        return kept;
    }
    std::string Recording(std::int64_t id) override {
        const Result recording =
            db_.Run("SELECT recording FROM submissions WHERE id = $1", {std::to_string(id)}, 0, true);
        return recording.Rows() == 1 ? recording.Text(0, 0) : std::string();
    }
    void ClearKeys() override { db_.Run("UPDATE games SET game_key = NULL"); }
    void SetKey(std::int64_t id, int game, const std::string& key) override {
        db_.Run("UPDATE games SET game_key = $3 WHERE submission = $1 AND game = $2",
                {std::to_string(id), std::to_string(game), key});
    }

private:
    Connection& db_;
};

class PostgresStore final : public ScoreStore {
public:
    PostgresStore(const std::string& uri, const StoreLimits& limits) : pool_(limits.statement) {
        for (int i = 0; i < limits.connections; ++i) pool_.Add(std::make_unique<Connection>(uri, limits));
        try {
            Lease lease(pool_);
            Ready(*lease);
            lease->KeepDeadline(false);
            Upgrade(*lease);
            lease->KeepDeadline(true);
        } catch (const StoreUnavailable& failure) {
            throw std::runtime_error(std::string("cannot open the database: ") + failure.what());
        }
    }

    SubmitOutcome Submit(const Submission& submission) override {
        return Retrying([&](Connection& db) { return SubmitOn(db, submission); });
    }

    std::vector<StoredGame> Best(int speed, const std::optional<std::string>& day, int limit) override {
        return Retrying([&](Connection& db) {
            const Result best = day ? db.RunPrepared("best_of_day", {std::to_string(speed), *day, std::to_string(limit),
                                                                     DayTableEnd(*day)})
                                    : db.RunPrepared("best", {std::to_string(speed), std::to_string(limit)});
            return ReadGames(best);
        });
    }

    std::int64_t RankedBetween(const StoredGame& after, const StoredGame& game,
                               const std::optional<std::string>& day) override {
        return Retrying([&](Connection& db) {
            std::vector<std::string> params{
                std::to_string(game.result.speed), std::to_string(game.result.score),  std::to_string(game.id),
                std::to_string(game.result.game),  std::to_string(after.result.score), std::to_string(after.id),
                std::to_string(after.result.game)};
            if (day) {
                params.push_back(*day);
                params.push_back(DayTableEnd(*day));
            }
            return db.RunPrepared(day ? "ranked_between_of_day" : "ranked_between", params).Integer(0, 0);
        });
    }

    std::optional<std::string> Recording(std::int64_t id) override {
        return Retrying([&](Connection& db) -> std::optional<std::string> {
            const Result recording = db.RunPrepared("recording", {std::to_string(id)}, 0, true);
            if (recording.Rows() != 1) return std::nullopt;
            return recording.Text(0, 0);
        });
    }

    std::optional<std::uint32_t> StoredDailySeed(const std::string& day) override {
        return Retrying([&](Connection& db) -> std::optional<std::uint32_t> {
            const Result seed = db.RunPrepared("daily", {day});
            if (seed.Rows() != 1) return std::nullopt;
            return static_cast<std::uint32_t>(seed.Integer(0, 0));
        });
    }

    std::uint32_t DailySeed(const std::string& day, std::uint32_t candidate) override {
        return Retrying([&](Connection& db) {
            // Read first: the day's seed is written once, by whichever server asks first.
            Result seed = db.RunPrepared("daily", {day});
            if (seed.Rows() != 1) {
                db.RunPrepared("insert_daily", {day, std::to_string(candidate)});
                seed = db.RunPrepared("daily", {day});
            }
            if (seed.Rows() != 1) throw StoreUnavailable("postgresql: the day's seed went missing");
            return static_cast<std::uint32_t>(seed.Integer(0, 0));
        });
    }

    std::optional<std::string> Problem() override {
        try {
            // A committed write, so that a full disk or a read-only database shows.
            Retrying([](Connection& db) {
                Transaction transaction(db);
                db.RunPrepared("probe");
                transaction.Commit();
                return true;
            });
            return std::nullopt;
        } catch (const StoreUnavailable& failure) {
            return std::string(failure.what());
        }
    }

    bool NameBarred(const std::string& name) override {
        return Retrying([&](Connection& db) { return db.RunPrepared("name_barred", {name}).Rows() == 1; });
    }

    BarOutcome BarName(const std::string& name, const std::string& when) override {
        return Retrying([&](Connection& db) {
            Transaction transaction(db);
            BarOutcome outcome;
            outcome.barredNow = db.RunPrepared("bar_name", {name, when}).Rows() == 1;
            outcome.games = db.RunPrepared("name_games", {name}).Integer(0, 0);
            transaction.Commit();
            return outcome;
        });
    }

    std::vector<std::string> SubmittedNames() override {
        return Retrying([](Connection& db) {
            const Result names = db.RunPrepared("submitted_names");
            std::vector<std::string> kept;
            for (int row = 0; row < names.Rows(); ++row) kept.push_back(names.Text(row, 0));
            return kept;
        });
    }

    std::vector<StoredGame> RemoveGames(std::int64_t id, std::optional<int> game) override {
        return Retrying([&](Connection& db) {
            const std::vector<std::string> params{std::to_string(id), std::to_string(game.value_or(0))};
            Transaction transaction(db);
            std::vector<StoredGame> removed = ReadGames(db.RunPrepared("games_to_remove", params));
            db.RunPrepared("remove_games", params);
            db.RunPrepared("drop_emptied_submission", {std::to_string(id)});
            transaction.Commit();
            return removed;
        });
    }

private:
    SubmitOutcome SubmitOn(Connection& db, const Submission& submission) {
        Transaction transaction(db);
        PostgresSubmit steps(db);
        SubmitOutcome outcome = SubmitWith(steps, submission);
        transaction.Commit();
        return outcome;
    }

private:
    // A call on a connection that was lost (a database restarted since its
    // last use) is made once more on a connection made anew. A submission
    // made twice is found by its digest the second time.
    template <typename Call>
    std::invoke_result_t<Call, Connection&> Retrying(Call call) {
        for (int attempt = 1;; ++attempt) {
            Lease lease(pool_);
            try {
                Ready(*lease);
                return call(*lease);
            } catch (const StoreUnavailable&) {
                if (attempt == 2 || !Lost(*lease)) throw;
            }
        }
    }

    using Lease = ConnectionPool<Connection>::Lease;

    // Connects a connection made anew or found broken, and prepares its
    // statements once the schema is there.
    void Ready(Connection& db) {
        db.Ready();
        if (!db.prepared_ && schemaReady_) {
            db.PrepareQueries();
            db.prepared_ = true;
        }
    }

    // Whether the connection was lost during a call: then a second try on a
    // fresh one may well succeed.
    static bool Lost(const Connection& db) { return db.conn_ && PQstatus(db.conn_) != CONNECTION_OK; }

    void Upgrade(Connection& db) {
        {
            Transaction transaction(db);
            db.Run(kUpgradeLock);
            db.Run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
            const Result read = db.Run("SELECT version FROM schema_version");
            const std::int64_t found = read.Rows() ? read.Integer(0, 0) : 0;
            UpgradeSchema(
                found, kSchemaSteps, [&](const char* step) { db.Run(step); },
                [&](bool fresh) {
                    db.Run(fresh ? "INSERT INTO schema_version (version) VALUES ($1)"
                                 : "UPDATE schema_version SET version = $1",
                           {std::to_string(kSchemaVersion)});
                });
            if (found > 0 && found < kKeysOfPlay) {
                PostgresRekey steps(db);
                RekeyGames(steps);
            }
            transaction.Commit();
        }
        schemaReady_ = true;
        db.PrepareQueries();
        db.prepared_ = true;
    }

    ConnectionPool<Connection> pool_;
    bool schemaReady_ = false;
};

}  // namespace

std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& uri, const StoreLimits& limits) {
    return std::make_unique<PostgresStore>(uri, limits);
}

}  // namespace nuv::server
