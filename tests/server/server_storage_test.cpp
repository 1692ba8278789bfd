// What the table stores and for how long it lists it: a recording stored as
// what replays, each address's daily bound of bytes, no address kept with a
// game, a day's table closing at the end of the next day, and the operator's
// removals and barred names, each on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "server/game_verifier.h"
#include "server/stored_recording.h"
#include "support/database_fixture.h"
#include "support/direct_database.h"
#include "support/file_text.h"
#include "support/recordings.h"

namespace nuv::testing {
namespace {

using Json = nlohmann::json;

Json Body(const HttpAnswer& answer) { return Json::parse(answer.body); }

std::string Error(const HttpAnswer& answer) { return Body(answer)["error"].get<std::string>(); }

Json Listed(const ServerProcess& server, const std::string& query = "") {
    return Body(server.Get("/api/scores?speed=5&limit=100" + query))["scores"];
}

HttpAnswer PostFrom(const ServerProcess& server, const std::string& client, const std::string& body,
                    const std::string& name = "me") {
    return HttpCall(server.Port(), "POST", "/api/games?name=" + name, body, {{"X-Forwarded-For", client}});
}

class ServerStorage : public ServerOnDatabase {
protected:
    ProgramOutcome Operator(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {ServerProgram(), "--database", database});
        return RunProgramOutput(arguments);
    }
};

TEST_P(ServerStorage, ARecordingIsStoredAndServedAsWhatReplaysWithoutItsPadding) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const std::string session = RecordedSession(51);
    std::string padded = "\xEF\xBB\xBF";
    for (const char c : session) padded += c == '\n' ? std::string("   \r\n\r\n") : std::string(1, c);
    for (int i = 0; i < 20; ++i) padded += "# " + std::string(40'000, '=') + "\n";
    ASSERT_GT(padded.size(), 800'000U);

    const HttpAnswer kept = server->Post("/api/games?name=padded", padded);
    ASSERT_EQ(kept.status, 201) << kept.body;
    const std::string id = std::to_string(Body(kept)["id"].get<int>());
    const HttpAnswer served = server->Get("/games/" + id + ".txt");
    ASSERT_EQ(served.status, 200);
    EXPECT_EQ(served.body, server::StoredRecording(padded));
    EXPECT_EQ(served.body, session) << "the recorder's own lines, and no padding";
    EXPECT_EQ(DirectDatabase(database).Run("SELECT length(recording) FROM submissions WHERE id = " + id),
              std::to_string(session.size()));
    // What is served replays to the games the answer gave.
    const server::VerifiedGames replayed = server::Verify(served.body);
    ASSERT_TRUE(replayed.error.empty()) << replayed.error;
    ASSERT_EQ(replayed.games.size(), Body(kept)["games"].size());
    for (std::size_t i = 0; i < replayed.games.size(); ++i) {
        EXPECT_EQ(Body(kept)["games"][i]["score"], replayed.games[i].score);
        EXPECT_EQ(Body(kept)["games"][i]["ticks"], replayed.games[i].ticks);
    }
    // The same body again is the same submission.
    const HttpAnswer again = server->Post("/api/games?name=padded", padded);
    EXPECT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(Body(again)["id"], Body(kept)["id"]);
}

TEST_P(ServerStorage, AnAddressPastItsDailyBoundIsRefused429UntilTomorrowAndOthersAreNot) {
    // 1 KiB a day for each address; the proxy at 127.0.0.1 names the client.
    auto server = StartServer({"--storage-per-day", "1", "--trusted-proxy", "127.0.0.1"});
    ASSERT_TRUE(server->Started());
    std::size_t stored = 0;
    std::uint32_t seed = 700;
    HttpAnswer refused;
    for (int i = 0; i < 100 && refused.status == 0; ++i) {
        // Padded with comments past their limit: the bound counts what is stored.
        const std::string body = StandingRecording(++seed, 3) + std::string(5000, '#') + "\n";
        const HttpAnswer answer = PostFrom(*server, "192.0.2.1", body);
        if (answer.status == 201) {
            stored += server::StoredRecording(body).size();
        } else {
            refused = answer;
            EXPECT_GT(stored + server::StoredRecording(body).size(), 1024U);
        }
    }
    ASSERT_EQ(refused.status, 429) << refused.body;
    EXPECT_LE(stored, 1024U);
    EXPECT_GE(stored, 512U);
    EXPECT_EQ(Error(refused),
              "this address may store 1024 bytes of recordings a day (UTC), and this one does not fit in what is "
              "left of today's; try again tomorrow");
    const int wait = std::stoi(refused.headers.at("retry-after"));
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 86'400);
    // Nothing of a refused one is kept; another address stores on.
    const std::size_t listed = Listed(*server).size();
    EXPECT_EQ(listed, 3 * (stored / server::StoredRecording(StandingRecording(seed, 3)).size()));
    EXPECT_EQ(PostFrom(*server, "192.0.2.1", StandingRecording(++seed, 3)).status, 429);
    EXPECT_EQ(Listed(*server).size(), listed);
    EXPECT_EQ(PostFrom(*server, "192.0.2.2", StandingRecording(++seed, 3)).status, 201);
}

TEST_P(ServerStorage, NoClientAddressIsStoredWithAGame) {
    auto server = StartServer({"--trusted-proxy", "127.0.0.1"});
    ASSERT_TRUE(server->Started());
    ASSERT_EQ(PostFrom(*server, "198.51.100.77", StandingRecording(61)).status, 201);
    ASSERT_EQ(server->Post("/api/games?name=direct", StandingRecording(62)).status, 201);
    server->Get("/api/daily");
    server.reset();
    DirectDatabase db(database);
    if (db.IsSqlite()) {
        const std::string path = database.substr(7);
        const std::string bytes =
            ReadFileText(path) + (std::filesystem::exists(path + "-wal") ? ReadFileText(path + "-wal") : "");
        EXPECT_EQ(bytes.find("198.51.100.77"), std::string::npos);
        EXPECT_EQ(bytes.find("127.0.0.1"), std::string::npos);
    } else {
        // Every table there is, each row as text.
        std::stringstream tables(
            db.Run("SELECT string_agg(table_name, ',') FROM information_schema.tables WHERE table_schema = 'public'"));
        int searched = 0;
        for (std::string table; std::getline(tables, table, ',');) {
            SCOPED_TRACE(table);
            ++searched;
            EXPECT_EQ(db.Run("SELECT count(*) FROM " + table + " t WHERE t::text LIKE '%198.51.100.77%'" +
                             " OR t::text LIKE '%127.0.0.1%'"),
                      "0");
        }
        EXPECT_GE(searched, 4);
    }
}

TEST_P(ServerStorage, ADaysTableTakesGamesReceivedUntilTheEndOfTheNextDay) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const HttpAnswer kept = server->Post("/api/games?name=late", StandingRecording(71));
    ASSERT_EQ(kept.status, 201) << kept.body;
    const std::string id = std::to_string(Body(kept)["id"].get<int>());
    DirectDatabase db(database);
    struct Case {
        const char* day;
        const char* received;
        bool listed;
    };
    const Case cases[] = {
        {"2030-06-10", "2030-06-10T00:00:00Z", true},
        {"2030-06-10", "2030-06-11T23:59:59Z", true},
        {"2030-06-10", "2030-06-12T00:00:00Z", false},
        {"2030-06-10", "2030-06-13T12:00:00Z", false},
        // Across a year's end and a leap day.
        {"2030-12-31", "2031-01-01T23:59:59Z", true},
        {"2030-12-31", "2031-01-02T00:00:00Z", false},
        {"2028-02-28", "2028-02-29T23:59:59Z", true},
        {"2028-02-28", "2028-03-01T00:00:00Z", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.day) + " received " + c.received);
        db.Run(std::string("DELETE FROM daily WHERE day = '") + c.day + "'");
        db.Run(std::string("INSERT INTO daily (day, seed) VALUES ('") + c.day + "', 71)");
        db.Run(std::string("UPDATE submissions SET submitted = '") + c.received + "' WHERE id = " + id);
        const Json listed = Listed(*server, std::string("&day=") + c.day);
        EXPECT_EQ(listed.size(), c.listed ? 1U : 0U) << listed.dump();
        // The table of every day keeps it whenever it came.
        EXPECT_EQ(Listed(*server).size(), 1U);
    }
}

TEST_P(ServerStorage, TheOperatorRemovesGamesAndBarsNamesFromTheCommandLine) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const HttpAnswer alice = server->Post("/api/games?name=alice", RecordedSession(81));
    ASSERT_EQ(alice.status, 201) << alice.body;
    const HttpAnswer bob = server->Post("/api/games?name=bob", StandingRecording(82));
    ASSERT_EQ(bob.status, 201) << bob.body;
    ASSERT_EQ(Listed(*server).size(), 3U);
    const std::string a = std::to_string(Body(alice)["id"].get<int>());
    const std::string b = std::to_string(Body(bob)["id"].get<int>());
    DirectDatabase db(database);
    auto rows = [&](const std::string& table, const std::string& where) {
        return db.Run("SELECT count(*) FROM " + table + " WHERE " + where);
    };

    // One game of two: the other keeps the recording.
    ProgramOutcome run = Operator({"--remove-game", a + ":1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find("nuv-server: removed game " + a + ":1 ('alice', score 0, speed 5, seed 81, submitted "), 0U)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(rows("games", "submission = " + a), "1");
    EXPECT_EQ(rows("submissions", "id = " + a), "1");
    EXPECT_EQ(server->Get("/games/" + a + ".txt").status, 200);
    EXPECT_EQ(Listed(*server).size(), 2U);
    // The last one takes the recording with it; then there is nothing to remove.
    run = Operator({"--remove-game", a + ":2"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("nuv-server: removed recording " + a + ", which holds no other game\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(rows("games", "submission = " + a), "0");
    EXPECT_EQ(rows("submissions", "id = " + a), "0");
    EXPECT_EQ(server->Get("/games/" + a + ".txt").status, 404);
    run = Operator({"--remove-game", a});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "nuv-server: no game " + a + " to remove: the table holds none\n");

    // A barred name: its game is hidden, it submits no more, and the bar is a row.
    run = Operator({"--bar-name", "bob"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "nuv-server: barred the name 'bob': it can submit no more, and its 1 game is hidden from the table\n");
    EXPECT_EQ(rows("barred_names", "name = 'bob'"), "1");
    EXPECT_EQ(rows("games", "submission = " + b), "1") << "hidden, not removed";
    EXPECT_TRUE(Listed(*server).empty());
    const HttpAnswer barred = server->Post("/api/games?name=bob", StandingRecording(83));
    EXPECT_EQ(barred.status, 403);
    EXPECT_EQ(Error(barred), "the name \"bob\" is barred from this table");
    EXPECT_EQ(rows("submissions", "name = 'bob'"), "1");
    EXPECT_EQ(server->Post("/api/games?name=carol", StandingRecording(83)).status, 201);
    EXPECT_EQ(Listed(*server).size(), 1U);
    run = Operator({"--bar-name", "bob"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err,
              "nuv-server: the name 'bob' was barred already: it can submit no more, and its 1 game is hidden "
              "from the table\n");

    // Names compare case-folded: barring one spelling bars them all, those
    // on the table and those still to come.
    ASSERT_EQ(server->Post("/api/games?name=Dana", StandingRecording(84)).status, 201);
    ASSERT_EQ(server->Post("/api/games?name=DANA", StandingRecording(85)).status, 201);
    ASSERT_EQ(Listed(*server).size(), 3U);
    run = Operator({"--bar-name", "dana"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("nuv-server: barred the name 'dana' (and "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("its 2 games are hidden from the table\n"), std::string::npos) << run.err;
    EXPECT_EQ(Listed(*server).size(), 1U);
    const HttpAnswer spelled = server->Post("/api/games?name=dAnA", StandingRecording(86));
    EXPECT_EQ(spelled.status, 403) << spelled.body;

    // A bad command is a usage error; a bad database, exit code 1.
    run = Operator({"--remove-game", "0"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("option '--remove-game' takes"), std::string::npos) << run.err;
    EXPECT_EQ(RunProgramOutput({ServerProgram(), "--database", "mysql://x", "--bar-name", "x"}).exitCode, 1);
}

NUV_ON_BOTH_DATABASES(ServerStorage);

}  // namespace
}  // namespace nuv::testing
