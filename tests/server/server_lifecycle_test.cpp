// The server's life beside its database: a stop that finishes what is in
// flight, a kill -9 in the middle of a burst that loses no accepted game,
// two servers on one PostgreSQL that agree on every answer, and a database
// that goes away under a running server and comes back.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/game_verifier.h"
#include "support/database_fixture.h"
#include "support/postgres_cluster.h"
#include "support/recordings.h"

namespace nuv::testing {
namespace {

using Json = nlohmann::json;

Json Body(const HttpAnswer& answer) { return Json::parse(answer.body); }

// A request written whole on a connection of its own, its answer read later.
int SendWhole(int port, const std::string& target, const std::string& body) {
    const int socket = ConnectTo(port);
    // Content-Length tells the server where the body ends, since the connection stays open for the
    // answer.
    const std::string request = "POST " + target +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\n\r\n" + body;
    std::size_t sent = 0;
    // One write may take just a part of a long request, so the loop goes on from the bytes already
    // sent. A failed write ends it, and the check below reports the shortfall.
    while (sent < request.size()) {
        const ssize_t wrote = write(socket, request.data() + sent, request.size() - sent);
        if (wrote <= 0) break;
        sent += static_cast<std::size_t>(wrote);
    }
    EXPECT_EQ(sent, request.size());
    // The caller now owns the socket; ReadToEnd closes it.
    return socket;
}

// Everything the server sends until it closes the connection.
std::string ReadToEnd(int socket) {
    std::string text;
    char chunk[4096];
    for (;;) {
        pollfd wait{socket, POLLIN, 0};
        // The two minutes apply to each wait for more bytes, not to the whole answer, and keep a
        // silent server from hanging the test.
        if (poll(&wait, 1, 120'000) <= 0) break;
        const ssize_t got = read(socket, chunk, sizeof chunk);
        // Zero means that the other side has closed the connection, a negative value that the read
        // failed; the text so far is returned in both cases.
        if (got <= 0) break;
        text.append(chunk, static_cast<std::size_t>(got));
    }
    close(socket);
    return text;
}

class ServerLifecycle : public ServerOnDatabase {};

TEST_P(ServerLifecycle, SigtermFinishesTheSubmissionsInFlightAndExitsZero) {
    // With a single worker the three long recordings can't be verified side by side, so some are
    // still waiting when the signal comes.
    auto server = StartServer({"--workers", "1"});
    ASSERT_TRUE(server->Started());
    std::vector<int> connections;
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        connections.push_back(SendWhole(server->Port(), "/api/games?name=late", LongRecording(seed)));
    }
    // Once one has its answer, the others are accepted and waiting for the one worker.
    std::vector<pollfd> waits;
    for (int socket : connections) waits.push_back({socket, POLLIN, 0});
    // This waits until one socket is readable but reads nothing, so that answer is still there for
    // ReadToEnd.
    ASSERT_GT(poll(waits.data(), waits.size(), 120'000), 0);
    // Copied before the stop, for the attempt to connect afterwards.
    const int port = server->Port();
    EXPECT_EQ(server->Stop(SIGTERM), 0);
    // "HTTP/1.1 201" is 12 characters long. All three requests must have been stored and answered,
    // not just the one being worked on when the signal came.
    for (int socket : connections) EXPECT_EQ(ReadToEnd(socket).substr(0, 12), "HTTP/1.1 201");
    EXPECT_EQ(HttpCall(port, "GET", "/healthz").status, 0) << "no new connections";

    auto again = StartServer();
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        // A 200 means that the new process found the recording in the database; a 201 would show
        // that the answer was given but the game not kept.
        EXPECT_EQ(again->Post("/api/games?name=late", LongRecording(seed)).status, 200) << "kept before the exit";
    }
}

TEST_P(ServerLifecycle, AKillNineInTheMiddleOfABurstLosesNoAcceptedGame) {
    auto server = StartServer({"--workers", "2"});
    ASSERT_TRUE(server->Started());
    constexpr int kClients = 32;
    std::vector<Submission> submissions;
    for (int i = 0; i < kClients; ++i) {
        // Twenty games in each recording give a submission many rows to write, so a partly stored
        // one would show in the count of games below.
        submissions.push_back({"/api/games?name=burst", StandingRecording(static_cast<std::uint32_t>(500 + i), 20)});
    }
    // Guards the count, which the client side raises while the main thread waits on it. The
    // answers need no lock: they are read after the join.
    std::mutex mutex;
    std::condition_variable someAccepted;
    int accepted = 0;
    std::vector<HttpAnswer> answers;
    std::thread burst([&] {
        answers = PostInParallel(server->Port(), submissions, [&](const HttpAnswer& answer) {
            if (answer.status != 201) return;
            std::lock_guard lock(mutex);
            ++accepted;
            someAccepted.notify_all();
        });
    });
    {
        std::unique_lock lock(mutex);
        // The condition is tested before waiting, so answers that came earlier aren't missed. The
        // time limit keeps the test from hanging; too few accepted games are then caught by the
        // last check.
        someAccepted.wait_for(lock, std::chrono::minutes(2), [&] { return accepted >= 3; });
    }
    // SIGKILL can't be caught, so the server gets no chance to finish or clean up: what survives
    // is what had reached the database.
    server->Stop(SIGKILL);
    // The answers are assigned in this thread, so it must end before they are read.
    burst.join();

    auto again = StartServer();
    ASSERT_TRUE(again->Started());
    int kept = 0;
    for (int i = 0; i < kClients; ++i) {
        SCOPED_TRACE(i);
        const HttpAnswer& answer = answers[static_cast<std::size_t>(i)];
        const std::string& body = submissions[static_cast<std::size_t>(i)].body;
        if (answer.status == 201) {
            ++kept;
            const HttpAnswer stored = again->Get("/games/" + std::to_string(Body(answer)["id"].get<int>()) + ".txt");
            EXPECT_EQ(stored.status, 200);
            // The id given before the kill still leads to the same bytes.
            EXPECT_EQ(stored.body, body);
        }
        // Sent again, every recording is either kept whole or not at all.
        const HttpAnswer resent = again->Post("/api/games?name=burst", body);
        ASSERT_TRUE(resent.status == 200 || resent.status == 201) << resent.body;
        // The verifier counts the games in the body, and the server must list as many, so a
        // recording stored with some of its games missing would fail here.
        EXPECT_EQ(Body(resent)["games"].size(), server::Verify(body).games.size());
        if (answer.status == 201) {
            // A 201 here would mean that a recording accepted before the kill had been lost.
            EXPECT_EQ(resent.status, 200);
        }
    }
    EXPECT_GE(kept, 3);
}

NUV_ON_BOTH_DATABASES(ServerLifecycle);

// A plain fixture without a database parameter, as the test starts both servers on PostgreSQL
// itself.
class TwoServersOnePostgres : public ::testing::Test {};

TEST_F(TwoServersOnePostgres, AgreeOnEveryAnswerTheSeedOfTheDayIncluded) {
    PostgresCluster* cluster = PostgresCluster::Shared();
    if (!cluster) return PostgresCluster::SkipOrFail();
    const std::string database = cluster->NewDatabase("two_servers");
    ServerProcess first({"--database", database, "--rate", "0"});
    ServerProcess second({"--database", database, "--rate", "0"});
    ASSERT_TRUE(first.Started() && second.Started());
    // Both ask at once for a seed that neither has drawn yet.
    std::string daily[2];
    std::thread a([&] { daily[0] = first.Get("/api/daily").body; });
    std::thread b([&] { daily[1] = second.Get("/api/daily").body; });
    a.join();
    b.join();
    EXPECT_EQ(daily[0], daily[1]);
    const HttpAnswer kept = first.Post("/api/games?name=one", StandingRecording(77));
    ASSERT_EQ(kept.status, 201);
    const HttpAnswer again = second.Post("/api/games?name=two", StandingRecording(77));
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(Body(again)["id"], Body(kept)["id"]);
    ASSERT_EQ(second.Post("/api/games?name=two", StandingRecording(78)).status, 201);
    EXPECT_EQ(first.Get("/api/scores?speed=5").body, second.Get("/api/scores?speed=5").body);
    EXPECT_EQ(first.Get("/games/1.txt").body, second.Get("/games/1.txt").body);
}

TEST(PostgresOutage, AStoppedDatabaseGives503AndIsUsedAgainOnceItIsBack) {
    std::unique_ptr<PostgresCluster> cluster = PostgresCluster::Start("outage");
    if (!cluster) return PostgresCluster::SkipOrFail();
    const std::string database = cluster->NewDatabase("outage");
    ServerProcess server({"--database", database, "--rate", "0"});
    ASSERT_TRUE(server.Started());
    ASSERT_EQ(server.Post("/api/games?name=before", StandingRecording(1)).status, 201);

    ASSERT_TRUE(cluster->StopServer());
    EXPECT_EQ(server.Get("/healthz").status, 503);
    EXPECT_EQ(server.Get("/api/scores?speed=5").status, 503);
    EXPECT_EQ(server.Post("/api/games?name=during", StandingRecording(2)).status, 503);
    EXPECT_EQ(server.Get("/api/daily").status, 503);

    ASSERT_TRUE(cluster->StartServer());
    // pg_ctl waited for the database to take connections: the next call reconnects.
    EXPECT_EQ(server.Get("/healthz").status, 200);
    EXPECT_EQ(server.Post("/api/games?name=after", StandingRecording(2)).status, 201);
    EXPECT_EQ(Body(server.Get("/api/scores?speed=5"))["scores"].size(), 2U);
}

}  // namespace
}  // namespace nuv::testing
