// SQLite in write-ahead mode with full synchronisation: a commit is on disk
// when it returns, whatever happens to the process after it. One connection
// serves every thread in turn; its calls are short beside a replay.
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <mutex>

namespace nuv::server {

namespace {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) Fail();
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value) {
        Check(sqlite3_bind_int64(statement_, index, value));
        return *this;
    }
    Statement& Bind(int index, const std::string& text) {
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
        if (result != SQLITE_DONE) Fail();
        return false;
    }
    void Reset() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    std::int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string Text(int column) const {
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
    sqlite3_stmt* statement_ = nullptr;
};

// Each schema version's steps, applied in order from the database's own.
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
};
static_assert(std::size(kSchemaSteps) == kSchemaVersion);

constexpr const char* kGameColumns =
    "SELECT s.id, s.name, s.submitted, g.game, g.seed, g.speed, g.score, g.level, g.covered, g.ticks"
    " FROM games g JOIN submissions s ON s.id = g.submission ";

StoredGame ReadGame(const Statement& row) {
    StoredGame stored;
    stored.id = row.Integer(0);
    stored.name = row.Text(1);
    stored.submitted = row.Text(2);
    stored.result.game = static_cast<int>(row.Integer(3));
    stored.result.seed = static_cast<std::uint32_t>(row.Integer(4));
    stored.result.speed = static_cast<int>(row.Integer(5));
    stored.result.score = static_cast<std::int32_t>(row.Integer(6));
    stored.result.level = static_cast<std::int32_t>(row.Integer(7));
    stored.result.covered = row.Text(8);
    stored.result.ticks = row.Integer(9);
    return stored;
}

class SqliteStore final : public ScoreStore {
public:
    explicit SqliteStore(const std::string& path) {
        const std::filesystem::path file(path);
        std::error_code ignored;
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open the database \"" + path + "\": " + why);
        }
        sqlite3_busy_timeout(db_, 5000);
        try {
            Run("PRAGMA journal_mode = WAL");
            Run("PRAGMA synchronous = FULL");
            Run("PRAGMA foreign_keys = ON");
            Upgrade();
        } catch (const StoreUnavailable& failure) {
            sqlite3_close(db_);
            throw std::runtime_error("cannot open the database \"" + path + "\": " + failure.what());
        }
    }
    ~SqliteStore() override { sqlite3_close(db_); }

    SubmitOutcome Submit(const Submission& submission) override {
        std::lock_guard lock(mutex_);
        Transaction transaction(*this);
        SubmitOutcome outcome;
        Statement insert(db_,
                         "INSERT INTO submissions (digest, name, recording, submitted) VALUES (?1, ?2, ?3, ?4)"
                         " ON CONFLICT (digest) DO NOTHING RETURNING id");
        insert.Bind(1, submission.digest).Bind(2, submission.name).BindBlob(3, submission.recording);
        insert.Bind(4, submission.submitted);
        if (insert.Step()) {
            outcome.id = insert.Integer(0);
            outcome.created = true;
            while (insert.Step()) {
            }
            Statement game(db_,
                           "INSERT INTO games (submission, game, seed, speed, score, level, covered, ticks)"
                           " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
            for (const VerifiedGame& played : submission.games) {
                game.Bind(1, outcome.id).Bind(2, played.game).Bind(3, played.seed).Bind(4, played.speed);
                game.Bind(5, played.score).Bind(6, played.level).Bind(7, played.covered).Bind(8, played.ticks);
                game.Step();
                game.Reset();
            }
        } else {
            Statement existing(db_, "SELECT id FROM submissions WHERE digest = ?1");
            existing.Bind(1, submission.digest);
            if (!existing.Step()) throw StoreUnavailable("sqlite: the kept recording went missing");
            outcome.id = existing.Integer(0);
            existing.Reset();
        }
        Statement games(db_, (std::string(kGameColumns) + "WHERE s.id = ?1 ORDER BY g.game").c_str());
        games.Bind(1, outcome.id);
        while (games.Step()) outcome.games.push_back(ReadGame(games));
        transaction.Commit();
        return outcome;
    }

    std::vector<StoredGame> Best(int speed, const std::optional<std::string>& day, int limit) override {
        std::lock_guard lock(mutex_);
        const std::string order = " ORDER BY g.score DESC, g.submission, g.game LIMIT ?3";
        Statement best(db_, (std::string(kGameColumns) +
                             (day ? "JOIN daily d ON d.day = ?2 AND d.seed = g.seed WHERE g.speed = ?1"
                                  : "WHERE g.speed = ?1 AND ?2 IS NULL") +
                             order)
                                .c_str());
        best.Bind(1, speed).Bind(3, limit);
        if (day) best.Bind(2, *day);
        std::vector<StoredGame> games;
        while (best.Step()) games.push_back(ReadGame(best));
        return games;
    }

    std::optional<std::string> Recording(std::int64_t id) override {
        std::lock_guard lock(mutex_);
        Statement recording(db_, "SELECT recording FROM submissions WHERE id = ?1");
        recording.Bind(1, id);
        if (!recording.Step()) return std::nullopt;
        return recording.Text(0);
    }

    std::uint32_t DailySeed(const std::string& day, std::uint32_t candidate) override {
        std::lock_guard lock(mutex_);
        Statement insert(db_, "INSERT INTO daily (day, seed) VALUES (?1, ?2) ON CONFLICT (day) DO NOTHING");
        insert.Bind(1, day).Bind(2, candidate);
        insert.Step();
        Statement seed(db_, "SELECT seed FROM daily WHERE day = ?1");
        seed.Bind(1, day);
        if (!seed.Step()) throw StoreUnavailable("sqlite: the day's seed went missing");
        return static_cast<std::uint32_t>(seed.Integer(0));
    }

    bool Healthy() override {
        std::lock_guard lock(mutex_);
        try {
            Statement probe(db_, "SELECT count(*) FROM schema_version");
            return probe.Step();
        } catch (const StoreUnavailable&) {
            return false;
        }
    }

private:
    // Rolls back unless committed, so that a failure leaves nothing half stored.
    class Transaction {
    public:
        explicit Transaction(SqliteStore& store) : store_(store) { store_.Run("BEGIN IMMEDIATE"); }
        ~Transaction() {
            if (!done_) sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit() {
            store_.Run("COMMIT");
            done_ = true;
        }

    private:
        SqliteStore& store_;
        bool done_ = false;
    };

    void Run(const char* sql) {
        Statement statement(db_, sql);
        while (statement.Step()) {
        }
    }

    void Upgrade() {
        Transaction transaction(*this);
        Run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        Statement read(db_, "SELECT version FROM schema_version");
        const std::int64_t found = read.Step() ? read.Integer(0) : 0;
        read.Reset();
        if (found > kSchemaVersion) {
            throw StoreUnavailable("its schema version " + std::to_string(found) + " is newer than this server's " +
                                   std::to_string(kSchemaVersion));
        }
        for (std::int64_t version = found; version < kSchemaVersion; ++version) {
            for (const char* step : kSchemaSteps[version]) Run(step);
        }
        if (found == 0) {
            Statement insert(db_, "INSERT INTO schema_version (version) VALUES (?1)");
            insert.Bind(1, kSchemaVersion).Step();
        } else if (found < kSchemaVersion) {
            Statement update(db_, "UPDATE schema_version SET version = ?1");
            update.Bind(1, kSchemaVersion).Step();
        }
        transaction.Commit();
    }

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

}  // namespace

std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }

}  // namespace nuv::server
