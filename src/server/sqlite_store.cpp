// SQLite in write-ahead mode with full synchronisation: a commit is on disk
// when it returns, whatever happens to the process after it. A few
// connections, each with its statements prepared once, let readers go side by
// side; SQLite itself takes writers one at a time.
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "server/connection_pool.h"
#include "server/store_transaction.h"

namespace nuv::server {

namespace {

// A statement prepared once on its connection and kept; each use binds it
// afresh and leaves it reset.
class Statement {
public:
    // Borrows the prepared statement; the Connection owns and finalizes it.
    Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    // A SELECT left halfway would hold its read transaction open on the pooled connection, so the
    // reset happens on every way out, exceptions included. A reset alone keeps the bound values,
    // hence the second call.
    ~Statement() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    // Two objects on one prepared statement would reset each other's rows, so there are no copies.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value) {
        Check(sqlite3_bind_int64(statement_, index, value));
        return *this;
    }
    Statement& Bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the string may go away
        // before the statement is stepped.
        Check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& BindBlob(int index, const std::string& bytes) {
        Check(sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is there to read.
    bool Step() {
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW) return true;
        // Anything but a row or the end is an error, including a lock that was still held when the
        // busy timeout ran out.
        if (result != SQLITE_DONE) Fail();
        return false;
    }
    void Reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    std::int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string Text(int column) const {
        // Reading as a blob with an explicit length keeps zero bytes, so this serves recordings as
        // well as text. SQLite gives a null pointer for NULL and for an empty blob; both become an
        // empty string, which is how a game without a key gets an empty one.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                    : std::string();
    }

private:
    void Check(int result) {
        if (result != SQLITE_OK) Fail();
    }
    [[noreturn]] void Fail() { throw StoreUnavailable(std::string("sqlite: ") + sqlite3_errmsg(db_)); }

    sqlite3* db_;
    sqlite3_stmt* statement_;
};

// One connection with its prepared statements, by their text.
class Connection {
public:
    // `busy`: how long a statement waits for another connection's write lock.
    Connection(const std::string& path, std::chrono::milliseconds busy) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreUnavailable(why);
        }
        sqlite3_busy_timeout(db_, static_cast<int>(busy.count()));
        Run("PRAGMA synchronous = FULL");
        Run("PRAGMA foreign_keys = ON");
    }
    ~Connection() {
        for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The same text gives the same underlying statement, so a Statement must be gone before its
    // text is prepared again on this connection; otherwise the two share one cursor and one set of
    // bindings.
    Statement Prepare(const std::string& sql) {
        sqlite3_stmt*& statement = statements_[sql];
        if (!statement &&
            sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            // Removes the empty entry that the lookup above just added, so the map holds only
            // usable statements.
            statements_.erase(sql);
            throw StoreUnavailable(std::string("sqlite: ") + sqlite3_errmsg(db_));
        }
        return Statement(db_, statement);
    }
    void Run(const std::string& sql) {
        Statement statement = Prepare(sql);
        while (statement.Step()) {
        }
    }
    sqlite3* Handle() { return db_; }

    // The write lock at once: two writers never both read and then wait for
    // each other to write.
    static constexpr const char* kBegin = "BEGIN IMMEDIATE";
    // A failed statement may have rolled back by itself; a rollback then only fails.
    bool Reachable() const { return true; }

private:
    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};

// Each schema version's steps, applied in order from the database's own.
// A version's steps end at the first empty one.
constexpr const char* kSchemaSteps[][5] = {
    {
        "CREATE TABLE submissions (id INTEGER PRIMARY KEY, digest TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
        " recording BLOB NOT NULL, submitted TEXT NOT NULL)",
        "CREATE TABLE games (submission INTEGER NOT NULL REFERENCES submissions (id), game INTEGER NOT NULL,"
        " seed INTEGER NOT NULL, speed INTEGER NOT NULL, score INTEGER NOT NULL, level INTEGER NOT NULL,"
        " covered TEXT NOT NULL, ticks INTEGER NOT NULL, PRIMARY KEY (submission, game))",
        "CREATE INDEX games_by_score ON games (speed, score DESC, submission, game)",
        "CREATE INDEX games_by_seed ON games (seed, speed, score DESC, submission, game)",
        "CREATE TABLE daily (day TEXT PRIMARY KEY, seed INTEGER NOT NULL)",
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
// One list of steps per version: entry 0 makes version 1, entry 1 turns version 1 into 2. A
// database found at 1 therefore runs entry 1 alone. Raising kSchemaVersion without adding a list
// fails to compile.
static_assert(std::size(kSchemaSteps) == kSchemaVersion);

// Ends in a space, so the queries below append their WHERE or JOIN directly.
constexpr const char* kGameColumns = NUV_STORED_GAME_COLUMNS;

StoredGame ReadGame(const Statement& row) {
    return StoredGameOfRow([&](int column) { return row.Integer(column); },
                           [&](int column) { return row.Text(column); });
}

using Transaction = StoreTransaction<Connection>;

// A submission's steps on one connection, inside its transaction.
class SqliteSubmit final : public SubmitSteps {
public:
    // Keeps a reference only; the caller holds the connection and its open transaction for as long
    // as this object is used.
    explicit SqliteSubmit(Connection& db) : db_(db) {}

    std::optional<std::int64_t> KeptRecording(const std::string& digest) override {
        Statement existing = db_.Prepare("SELECT id FROM submissions WHERE digest = ?1");
        existing.Bind(1, digest);
        if (!existing.Step()) return std::nullopt;
        return existing.Integer(0);
    }
    // The unique index on game_key allows one match at most, so a single step is enough. Rows with
    // a NULL key never equal the bound text.
    std::optional<StoredGame> KeptGame(const std::string& key) override {
        Statement game = db_.Prepare(std::string(kGameColumns) + "WHERE g.game_key = ?1");
        game.Bind(1, key);
        if (!game.Step()) return std::nullopt;
        return ReadGame(game);
    }
    // Lists only the rows stored under this recording; a game skipped because its key was kept
    // earlier belongs to the other recording and is not among them.
    std::vector<StoredGame> RecordingGames(std::int64_t id) override {
        Statement games = db_.Prepare(std::string(kGameColumns) + "WHERE s.id = ?1 ORDER BY g.game");
        games.Bind(1, id);
        std::vector<StoredGame> kept;
        while (games.Step()) kept.push_back(ReadGame(games));
        return kept;
    }
    std::optional<std::int64_t> StoreRecording(const Submission& submission) override {
        Statement insert = db_.Prepare(
            "INSERT INTO submissions (digest, name, recording, submitted) VALUES (?1, ?2, ?3, ?4)"
            " ON CONFLICT (digest) DO NOTHING RETURNING id");
        // The recording is bound as a blob, because it is arbitrary bytes and not text.
        insert.Bind(1, submission.digest).Bind(2, submission.name).BindBlob(3, submission.recording);
        insert.Bind(4, submission.submitted);
        return Returned(insert);
    }
    // The conflict clause covers the key alone. The same game number twice in one recording breaks
    // the primary key instead, and that makes Step throw.
    bool StoreGame(std::int64_t id, const VerifiedGame& played) override {
        Statement game = db_.Prepare(
            "INSERT INTO games (submission, game, seed, speed, score, level, covered, ticks, game_key)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) ON CONFLICT (game_key) DO NOTHING RETURNING game");
        // The seed is widened from 32 unsigned bits to 64 signed ones, so 4294967295 is stored as
        // that number and not as -1, and StoredGameOfRow narrows it back unchanged.
        game.Bind(1, id).Bind(2, played.game).Bind(3, played.seed).Bind(4, played.speed);
        game.Bind(5, played.score).Bind(6, played.level).Bind(7, played.covered).Bind(8, played.ticks);
        game.Bind(9, played.key);
        return Returned(game).has_value();
    }
    // With foreign keys on, this throws if the recording still holds a game, so it cannot leave
    // games without their recording.
    void DropRecording(std::int64_t id) override {
        Statement drop = db_.Prepare("DELETE FROM submissions WHERE id = ?1");
        drop.Bind(1, id);
        drop.Step();
    }

private:
    // The first column of the row an INSERT ... RETURNING gave, if it gave one.
    static std::optional<std::int64_t> Returned(Statement& insert) {
        // DO NOTHING returns no row on a conflict, so an empty result means "kept already" and not
        // a failure.
        if (!insert.Step()) return std::nullopt;
        const std::int64_t value = insert.Integer(0);
        // Runs the statement to its end, so that the insert completes and an error raised on the
        // way is thrown.
        while (insert.Step()) {
        }
        return value;
    }

    Connection& db_;
};

// The upgrade's steps on the connection that upgrades, inside its transaction.
class SqliteRekey final : public RekeySteps {
public:
    explicit SqliteRekey(Connection& db) : db_(db) {}

    std::vector<std::int64_t> Recordings() override {
        Statement ids = db_.Prepare("SELECT id FROM submissions ORDER BY id");
        std::vector<std::int64_t> kept;
        while (ids.Step()) kept.push_back(ids.Integer(0));
        return kept;
    }
    std::string Recording(std::int64_t id) override {
        Statement recording = db_.Prepare("SELECT recording FROM submissions WHERE id = ?1");
        recording.Bind(1, id);
        return recording.Step() ? recording.Text(0) : std::string();
    }
    void ClearKeys() override { db_.Run("UPDATE games SET game_key = NULL"); }
    void SetKey(std::int64_t id, int game, const std::string& key) override {
        Statement set = db_.Prepare("UPDATE games SET game_key = ?3 WHERE submission = ?1 AND game = ?2");
        set.Bind(1, id).Bind(2, game).Bind(3, key);
        set.Step();
    }

private:
    Connection& db_;
};

class SqliteStore final : public ScoreStore {
public:
    SqliteStore(const std::string& path, const StoreLimits& limits) : pool_(limits.statement) {
        const std::filesystem::path file(path);
        std::error_code ignored;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
        try {
            auto first = std::make_unique<Connection>(path, limits.statement);
            first->Run("PRAGMA journal_mode = WAL");
            Upgrade(*first);
            pool_.Add(std::move(first));
            for (int i = 1; i < limits.connections; ++i) {
                pool_.Add(std::make_unique<Connection>(path, limits.statement));
            }
        } catch (const StoreUnavailable& failure) {
            throw std::runtime_error("cannot open the database \"" + path + "\": " + failure.what());
        }
    }

    SubmitOutcome Submit(const Submission& submission) override {
        Lease lease(pool_);
        Transaction transaction(*lease);
        SqliteSubmit steps(*lease);
        // A throw from here skips the commit, so a recording is not committed with only part of
        // its games.
        SubmitOutcome outcome = SubmitWith(steps, submission);
        transaction.Commit();
        return outcome;
    }

    std::vector<StoredGame> Best(int speed, const std::optional<std::string>& day, int limit) override {
        Lease lease(pool_);
        Statement best = lease->Prepare(
            std::string(kGameColumns) +
            (day ? "JOIN daily d ON d.day = ?2 AND d.seed = g.seed WHERE g.speed = ?1 AND s.submitted < ?4"
                 : "WHERE g.speed = ?1 AND ?2 IS NULL AND ?4 IS NULL") +
            " AND " NUV_NOT_BARRED " ORDER BY g.score DESC, g.submission, g.game LIMIT ?3");
        best.Bind(1, speed).Bind(3, limit);
        if (day) best.Bind(2, *day).Bind(4, DayTableEnd(*day));
        std::vector<StoredGame> games;
        while (best.Step()) games.push_back(ReadGame(best));
        return games;
    }

    std::int64_t RankedBetween(const StoredGame& after, const StoredGame& game,
                               const std::optional<std::string>& day) override {
        Lease lease(pool_);
        Statement between =
            lease->Prepare(std::string(NUV_RANK_COUNT) +
                           (day ? "JOIN daily d ON d.day = ?5 AND d.seed = g.seed WHERE s.submitted < ?6 AND "
                                : "WHERE ?5 IS NULL AND ?6 IS NULL AND ") +
                           NUV_RANKED_BEFORE("?1", "?2", "?3", "?4") " AND " NUV_RANKED_AFTER("?7", "?8", "?9"));
        between.Bind(1, game.result.speed).Bind(2, game.result.score).Bind(3, game.id).Bind(4, game.result.game);
        between.Bind(7, after.result.score).Bind(8, after.id).Bind(9, after.result.game);
        if (day) between.Bind(5, *day).Bind(6, DayTableEnd(*day));
        if (!between.Step()) throw StoreUnavailable("sqlite: a count gave no row");
        return between.Integer(0);
    }

    std::optional<std::string> Recording(std::int64_t id) override {
        Lease lease(pool_);
        Statement recording = lease->Prepare("SELECT recording FROM submissions WHERE id = ?1");
        recording.Bind(1, id);
        if (!recording.Step()) return std::nullopt;
        return recording.Text(0);
    }

    std::optional<std::uint32_t> StoredDailySeed(const std::string& day) override {
        Lease lease(pool_);
        Statement seed = lease->Prepare("SELECT seed FROM daily WHERE day = ?1");
        seed.Bind(1, day);
        if (!seed.Step()) return std::nullopt;
        return static_cast<std::uint32_t>(seed.Integer(0));
    }

    std::uint32_t DailySeed(const std::string& day, std::uint32_t candidate) override {
        Lease lease(pool_);
        Connection& db = *lease;
        // Read first: the day's seed is written once, and a read waits for no writer.
        if (const std::optional<std::uint32_t> stored = StoredSeed(db, day)) return *stored;
        {
            Statement insert = db.Prepare("INSERT INTO daily (day, seed) VALUES (?1, ?2) ON CONFLICT (day) DO NOTHING");
            insert.Bind(1, day).Bind(2, candidate);
            insert.Step();
        }
        if (const std::optional<std::uint32_t> stored = StoredSeed(db, day)) return *stored;
        throw StoreUnavailable("sqlite: the day's seed went missing");
    }

    std::optional<std::string> Problem() override {
        try {
            // A committed write, so that a full disk or another's write lock shows.
            Lease lease(pool_);
            Transaction transaction(*lease);
            lease->Run("UPDATE schema_version SET version = version");
            transaction.Commit();
            return std::nullopt;
        } catch (const StoreUnavailable& failure) {
            return std::string(failure.what());
        }
    }

    bool NameBarred(const std::string& name) override {
        Lease lease(pool_);
        return lease->Prepare("SELECT 1 FROM barred_names WHERE name = ?1").Bind(1, name).Step();
    }

    BarOutcome BarName(const std::string& name, const std::string& when) override {
        Lease lease(pool_);
        Transaction transaction(*lease);
        BarOutcome outcome;
        {
            Statement bar = lease->Prepare(
                "INSERT INTO barred_names (name, barred) VALUES (?1, ?2) ON CONFLICT (name) DO NOTHING RETURNING 1");
            outcome.barredNow = bar.Bind(1, name).Bind(2, when).Step();
            while (bar.Step()) {
            }
        }
        {
            Statement games = lease->Prepare(
                "SELECT count(*) FROM games g JOIN submissions s ON s.id = g.submission WHERE s.name = ?1");
            if (games.Bind(1, name).Step()) outcome.games = games.Integer(0);
        }
        transaction.Commit();
        return outcome;
    }

    std::vector<std::string> SubmittedNames() override {
        Lease lease(pool_);
        Statement names = lease->Prepare("SELECT DISTINCT name FROM submissions");
        std::vector<std::string> kept;
        while (names.Step()) kept.push_back(names.Text(0));
        return kept;
    }

    std::vector<StoredGame> RemoveGames(std::int64_t id, std::optional<int> game) override {
        Lease lease(pool_);
        Transaction transaction(*lease);
        std::vector<StoredGame> removed;
        {
            Statement games = lease->Prepare(std::string(kGameColumns) +
                                             "WHERE s.id = ?1 AND (?2 = 0 OR g.game = ?2) ORDER BY g.game");
            // Game 0, which no game is: every game of the recording.
            games.Bind(1, id).Bind(2, game.value_or(0));
            while (games.Step()) removed.push_back(ReadGame(games));
        }
        {
            Statement drop = lease->Prepare("DELETE FROM games WHERE submission = ?1 AND (?2 = 0 OR game = ?2)");
            drop.Bind(1, id).Bind(2, game.value_or(0));
            drop.Step();
        }
        {
            Statement emptied = lease->Prepare(
                "DELETE FROM submissions WHERE id = ?1 AND NOT EXISTS (SELECT 1 FROM games WHERE submission = ?1)");
            emptied.Bind(1, id).Step();
        }
        transaction.Commit();
        return removed;
    }

private:
    using Lease = ConnectionPool<Connection>::Lease;

    static std::optional<std::uint32_t> StoredSeed(Connection& db, const std::string& day) {
        Statement seed = db.Prepare("SELECT seed FROM daily WHERE day = ?1");
        seed.Bind(1, day);
        if (!seed.Step()) return std::nullopt;
        return static_cast<std::uint32_t>(seed.Integer(0));
    }

    static void Upgrade(Connection& db) {
        Transaction transaction(db);
        db.Run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        std::int64_t found = 0;
        {
            Statement read = db.Prepare("SELECT version FROM schema_version");
            if (read.Step()) found = read.Integer(0);
        }
        UpgradeSchema(
            found, kSchemaSteps, [&](const char* step) { db.Run(step); },
            [&](bool fresh) {
                db.Prepare(fresh ? "INSERT INTO schema_version (version) VALUES (?1)"
                                 : "UPDATE schema_version SET version = ?1")
                    .Bind(1, kSchemaVersion)
                    .Step();
            });
        if (found > 0 && found < kKeysOfPlay) {
            SqliteRekey steps(db);
            RekeyGames(steps);
        }
        transaction.Commit();
    }

    ConnectionPool<Connection> pool_;
};

}  // namespace

std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path, const StoreLimits& limits) {
    return std::make_unique<SqliteStore>(path, limits);
}

}  // namespace nuv::server
