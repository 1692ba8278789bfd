// What no one client and no stuck database can take from the others: a
// database that hangs (a PostgreSQL whose processes are stopped, a SQLite
// file whose write lock another connection holds) costs only the calls that
// need it, each a 503 in the server's own time, while the page, the seed of
// the day and the health check are answered; a database that answers but
// takes no write is unhealthy; and one address that opens connections by the
// thousand leaves room for every other address.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "support/database_fixture.h"
#include "support/postgres_cluster.h"
#include "support/recordings.h"

namespace nuv::testing {
namespace {

using Json = nlohmann::json;

// Holds the test's database stuck for as long as it lives: PostgreSQL's
// processes stopped, or SQLite's write lock taken by a connection of its own.
class StuckDatabase {
public:
    explicit StuckDatabase(const std::string& database) {
        constexpr std::string_view kSqlite = "sqlite:";
        if (!database.starts_with(kSqlite)) {
            cluster_ = PostgresCluster::Shared();
            stuck_ = cluster_->Pause();
            return;
        }
        const std::string path = database.substr(kSqlite.size());
        if (sqlite3_open(path.c_str(), &sqlite_) != SQLITE_OK) return;
        stuck_ = sqlite3_exec(sqlite_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~StuckDatabase() {
        if (cluster_) cluster_->Resume();
        if (sqlite_) {
            sqlite3_exec(sqlite_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(sqlite_);
        }
    }
    StuckDatabase(const StuckDatabase&) = delete;
    StuckDatabase& operator=(const StuckDatabase&) = delete;

    bool Stuck() const { return stuck_; }

private:
    PostgresCluster* cluster_ = nullptr;
    sqlite3* sqlite_ = nullptr;
    bool stuck_ = false;
};

class ServerStall : public ServerOnDatabase {};

TEST_P(ServerStall, AStuckDatabaseCostsOnlyItsOwnCallsEachA503InTheServersTime) {
    const std::string page = FreshFolder("stall_page");
    std::ofstream(page + "/index.html") << "<!doctype html><p>the page</p>";
    // Threads enough for the database's calls below whatever the machine's
    // cores, so that none of them waits in the queue for one: a read of
    // SQLite is then answered, never turned away late.
    auto server = StartServer({"--db-timeout", "1", "--db-connect", "2", "--db-connections", "24", "--web", page});
    ASSERT_TRUE(server->Started());
    const HttpAnswer daily = server->Get("/api/daily");
    ASSERT_EQ(daily.status, 200);
    ASSERT_EQ(server->Post("/api/games?name=before", StandingRecording(1)).status, 201);

    {
        StuckDatabase stuck(database);
        ASSERT_TRUE(stuck.Stuck());
        // More calls that wait for the database than the server has threads
        // for its connections, all at once.
        std::vector<Submission> waiting;
        for (int i = 0; i < 12; ++i) {
            waiting.push_back({"/api/games?name=during", StandingRecording(static_cast<std::uint32_t>(100 + i))});
        }
        std::vector<HttpAnswer> refused;
        std::thread calls([&] { refused = PostInParallel(server->Port(), waiting); });
        std::vector<HttpAnswer> reads(8);
        std::vector<std::thread> readers;
        for (HttpAnswer& read : reads) {
            readers.emplace_back([&] { read = server->Get("/api/scores?speed=5"); });
        }

        const HttpAnswer index = server->Get("/index.html");
        EXPECT_EQ(index.status, 200);
        EXPECT_EQ(index.body, "<!doctype html><p>the page</p>");
        EXPECT_EQ(server->Get("/api/daily").body, daily.body) << "the day's seed is kept once read";
        const HttpAnswer health = server->Get("/healthz");
        EXPECT_EQ(health.status, 503);
        EXPECT_TRUE(health.body.starts_with("the database cannot be used: ")) << health.body;
        EXPECT_TRUE(health.body.ends_with("\n")) << health.body;
        EXPECT_EQ(std::count(health.body.begin(), health.body.end(), '\n'), 1) << health.body;

        calls.join();
        for (std::thread& reader : readers) reader.join();
        // A reader of SQLite's write-ahead log waits for no writer.
        const int readStatus = GetParam() == "postgresql" ? 503 : 200;
        for (const HttpAnswer& read : reads) EXPECT_EQ(read.status, readStatus) << read.body;
        for (const HttpAnswer& answer : refused) {
            EXPECT_EQ(answer.status, 503) << answer.body;
            EXPECT_EQ(Json::parse(answer.body)["error"], "the database does not answer; try again later");
        }
        EXPECT_EQ(server->Get("/games/1.txt").status, readStatus);
    }

    // Once the database goes on, so does the server, and nothing is lost.
    int health = 0;
    for (int tries = 0; tries < 600 && health != 200; ++tries) {
        health = server->Get("/healthz").status;
        if (health != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(health, 200);
    EXPECT_EQ(server->Post("/api/games?name=after", StandingRecording(100)).status, 201);
    const Json scores = Json::parse(server->Get("/api/scores?speed=5").body)["scores"];
    EXPECT_EQ(scores.size(), 2U);
}

NUV_ON_BOTH_DATABASES(ServerStall);

// Runs each statement on a connection of its own to the database.
void RunOn(const std::string& database, const std::vector<std::string>& statements) {
    PGconn* conn = PQconnectdb(database.c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    for (const std::string& sql : statements) {
        PGresult* result = PQexec(conn, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << PQresultErrorMessage(result);
        PQclear(result);
    }
    PQfinish(conn);
}

// Makes every new session of the database read-only, or writable again, and
// ends the sessions it has, as a database that fails over to a standby.
void SetReadOnly(const std::string& database, bool readOnly) {
    RunOn(database, {"SET default_transaction_read_only = off",
                     "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET default_transaction_read_only = " +
                         std::string(readOnly ? "on" : "off") + "', current_database()); END $$",
                     // Each end waited for, so that no old session takes the server's next call.
                     "SELECT pg_terminate_backend(pid, 60000) FROM pg_stat_activity"
                     " WHERE datname = current_database() AND pid <> pg_backend_pid()"});
}

TEST(PostgresReadOnly, ADatabaseThatTakesNoWriteIsUnhealthyAndStillServesItsReads) {
    PostgresCluster* cluster = PostgresCluster::Shared();
    if (!cluster) return PostgresCluster::SkipOrFail();
    const std::string database = cluster->NewDatabase("read_only");
    ServerProcess server({"--database", database, "--rate", "0"});
    ASSERT_TRUE(server.Started());
    ASSERT_EQ(server.Post("/api/games?name=before", StandingRecording(1)).status, 201);
    ASSERT_EQ(server.Get("/healthz").status, 200);

    SetReadOnly(database, true);
    // The probe that found it well answers for a second; then the next one sees it.
    HttpAnswer health;
    for (int tries = 0; tries < 600 && health.status != 503; ++tries) {
        health = server.Get("/healthz");
        if (health.status != 503) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(health.status, 503);
    EXPECT_EQ(health.body,
              "the database cannot be used: postgresql: cannot execute UPDATE in a read-only transaction\n");
    EXPECT_EQ(Json::parse(server.Get("/api/scores?speed=5").body)["scores"].size(), 1U);
    EXPECT_EQ(server.Post("/api/games?name=during", StandingRecording(2)).status, 503);

    SetReadOnly(database, false);
    EXPECT_EQ(server.Get("/healthz").status, 200);
    const HttpAnswer after = server.Post("/api/games?name=after", StandingRecording(2));
    EXPECT_EQ(after.status, 201) << after.body;
}

// Whether the server has closed the connection: an end of stream now.
bool Closed(int socket) {
    pollfd ready{socket, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) return false;
    char byte = 0;
    return read(socket, &byte, 1) <= 0;
}

// How many of the sockets the server has closed, once that is `expected`
// or a minute has passed.
std::size_t ClosedOnceThere(const std::vector<int>& sockets, std::size_t expected) {
    std::vector<bool> closed(sockets.size(), false);
    std::size_t count = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (count < expected && std::chrono::steady_clock::now() < deadline) {
        for (std::size_t i = 0; i < sockets.size(); ++i) {
            if (!closed[i] && Closed(sockets[i])) {
                closed[i] = true;
                ++count;
            }
        }
        if (count < expected) {
            std::vector<pollfd> open;
            for (std::size_t i = 0; i < sockets.size(); ++i) {
                if (!closed[i]) open.push_back({sockets[i], POLLIN, 0});
            }
            poll(open.data(), open.size(), 100);
        }
    }
    return count;
}

std::string HealthFrom(const std::string& source, int port) {
    return RawCallFrom(source, port, "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").StatusLine();
}

// Room for a thousand connections and more: the test's own, and the
// server's, which it inherits. The soft limit is raised as far as wanted,
// or as the hard limit allows; false when that is less than `needed`.
bool EnoughDescriptors(rlim_t needed, rlim_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min(wanted, limit.rlim_max);
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    }
    return limit.rlim_cur >= needed;
}

TEST(ServerConnections, AThousandIdleConnectionsFromOneAddressLeaveRoomForAnother) {
    constexpr int kIdle = 1000;
    ASSERT_TRUE(EnoughDescriptors(1200, 4096)) << "RLIMIT_NOFILE's hard limit is under 1200 here";
    const std::string folder = FreshFolder("thousand");
    // Room for just the thousand in all: without a cap per address, they take every one.
    ServerProcess server({"--database", "sqlite:" + folder + "/scores.sqlite", "--connections", std::to_string(kIdle),
                          "--timeout", "600"});
    ASSERT_TRUE(server.Started());
    std::vector<int> idle;
    for (int i = 0; i < kIdle; ++i) idle.push_back(ConnectTo(server.Port()));
    EXPECT_EQ(ClosedOnceThere(idle, kIdle - 64), static_cast<std::size_t>(kIdle - 64)) << "the default cap is 64";

    for (int probe = 0; probe < 20; ++probe) {
        SCOPED_TRACE(probe);
        EXPECT_EQ(HealthFrom("127.0.0.2", server.Port()), "HTTP/1.1 200 OK");
    }
    EXPECT_EQ(HealthFrom("127.0.0.1", server.Port()), "") << "127.0.0.1 has its 64 open";
    const auto stillOpen = std::count_if(idle.begin(), idle.end(), [](int socket) {
        pollfd ready{socket, POLLIN, 0};
        return poll(&ready, 1, 0) == 0;
    });
    EXPECT_EQ(stillOpen, 64) << "the 64 stay open";
    for (const int socket : idle) close(socket);
}

TEST(ServerConnections, SlowBodiesCountAgainstTheirAddressAndATrustedProxyIsNotCapped) {
    const std::string folder = FreshFolder("per_address");
    const std::string database = "sqlite:" + folder + "/scores.sqlite";
    ServerProcess capped({"--database", database, "--per-address", "2", "--timeout", "600"});
    ASSERT_TRUE(capped.Started());
    const std::string slowBody = "POST /api/games?name=me HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n# nuv";
    std::vector<int> open;
    for (int i = 0; i < 2; ++i) {
        open.push_back(ConnectTo(capped.Port()));
        ASSERT_EQ(write(open.back(), slowBody.data(), slowBody.size()), static_cast<ssize_t>(slowBody.size()));
    }
    EXPECT_EQ(HealthFrom("127.0.0.1", capped.Port()), "") << "a third from the same address is closed";
    EXPECT_EQ(HealthFrom("127.0.0.2", capped.Port()), "HTTP/1.1 200 OK");
    for (const int socket : open) EXPECT_FALSE(Closed(socket)) << "the slow bodies are still being read";
    for (const int socket : open) close(socket);
    open.clear();

    ServerProcess proxied({"--database", database, "--per-address", "2", "--trusted-proxy", "127.0.0.1"});
    ASSERT_TRUE(proxied.Started());
    for (int i = 0; i < 4; ++i) {
        open.push_back(ConnectTo(proxied.Port()));
        ASSERT_EQ(write(open.back(), slowBody.data(), slowBody.size()), static_cast<ssize_t>(slowBody.size()));
    }
    EXPECT_EQ(HealthFrom("127.0.0.1", proxied.Port()), "HTTP/1.1 200 OK");
    for (const int socket : open) close(socket);
}

}  // namespace
}  // namespace nuv::testing
