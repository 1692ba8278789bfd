// Each game is listed once, whatever body it comes in: a session submitted
// after its first game and again after its second, a recording dressed in
// lines, keys and bytes that change nothing the game did, two servers on one PostgreSQL taking
// overlapping sessions at once; and a database of the schema before game keys
// is upgraded with its games still listed.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "server/game_verifier.h"
#include "server/recording_digest.h"
#include "server/score_store.h"
#include "support/database_fixture.h"
#include "support/direct_database.h"
#include "support/postgres_cluster.h"
#include "support/recordings.h"

namespace nuv::testing {
namespace {

using Json = nlohmann::json;

Json Body(const HttpAnswer& answer) { return Json::parse(answer.body); }

// The recordings posted in this file are looked up at speed 5. The limit is the highest the server
// accepts, so a count of the list isn't cut short by a smaller default.
Json Listed(const ServerProcess& server) { return Body(server.Get("/api/scores?speed=5&limit=100"))["scores"]; }

// Inherits the database string as well, which the upgrade test needs to reach the same database
// without the server.
class ServerGamesOnce : public ServerOnDatabase {};

TEST_P(ServerGamesOnce, ASessionSentAfterEachGameListsEachGameOnce) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const std::string session = RecordedSession(31);
    const std::string first = SessionThroughGame(session, 1);
    // Guards the test itself: if the cut left the session whole, both posts would send one body
    // and show nothing about overlapping ones.
    ASSERT_LT(first.size(), session.size());

    const HttpAnswer early = server->Post("/api/games?name=early", first);
    ASSERT_EQ(early.status, 201) << early.body;
    ASSERT_EQ(Body(early)["games"].size(), 1U);
    const HttpAnswer whole = server->Post("/api/games?name=whole", session);
    // One of the two games is known already, but the other is new, so the body is stored and
    // answered with 201.
    ASSERT_EQ(whole.status, 201) << whole.body;
    const Json games = Body(whole)["games"];
    ASSERT_EQ(games.size(), 2U);
    // The whole session is a recording of its own, with its own id, although it begins with the
    // games of the earlier one.
    EXPECT_NE(Body(whole)["id"], Body(early)["id"]);
    // The first game as the table keeps it: under the name it was kept with.
    EXPECT_EQ(games[0]["name"], "early");
    // The time of submission is the earlier one too, so the answer is read from the stored game
    // and not made up from this request.
    EXPECT_EQ(games[0]["submitted"], Body(early)["games"][0]["submitted"]);
    EXPECT_EQ(games[1]["name"], "whole");

    const Json listed = Listed(*server);
    // Two entries and not three: the first game came in both bodies but is listed once.
    ASSERT_EQ(listed.size(), 2U) << listed.dump();
    std::map<int, Json> byGame;
    // Keyed by the game's number within the session. If both entries had the same number, the
    // other key would be created empty on lookup and its id would not match.
    for (const Json& entry : listed) byGame[entry["game"].get<int>()] = entry;
    // Each game links to the recording it was first kept with: game 1 to the short one, game 2 to
    // the whole session.
    EXPECT_EQ(byGame[1]["id"], Body(early)["id"]);
    EXPECT_EQ(byGame[2]["id"], Body(whole)["id"]);

    // The first part again, and the whole again: nothing new, each answered
    // with the recording that holds its last game, the whole with its own.
    const HttpAnswer firstAgain = server->Post("/api/games?name=late", first + "# sent again\n");
    EXPECT_EQ(firstAgain.status, 200) << firstAgain.body;
    EXPECT_EQ(Body(firstAgain)["id"], Body(early)["id"]);
    const HttpAnswer wholeAgain = server->Post("/api/games?name=late", session);
    EXPECT_EQ(wholeAgain.status, 200) << wholeAgain.body;
    EXPECT_EQ(Body(wholeAgain)["id"], Body(whole)["id"]);
    // The names stay "early" and "whole"; "late" is not taken over by either game.
    EXPECT_EQ(Body(wholeAgain)["games"], games);
    EXPECT_EQ(Listed(*server).size(), 2U);
}

// The recording with `lines` put in after its head, before its first event.
std::string AfterHead(const std::string& recording, const std::string& lines) {
    std::size_t at = 0;
    while (at < recording.size() && recording[at] == '#') at = recording.find('\n', at) + 1;
    return recording.substr(0, at) + lines + recording.substr(at);
}

// Every line of the text with `end` in place of its newline.
std::string EachLineEnding(const std::string& text, const std::string& end) {
    std::string out;
    for (const char c : text) out += c == '\n' ? end : std::string(1, c);
    return out;
}

// The same game in other dress is the entry it already is: answered 200 with
// the game as the table keeps it, under the name it was sent by.
TEST_P(ServerGamesOnce, TheSameGameHoweverDressedIsOneEntry) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const std::string session = RecordedSession(32);
    const HttpAnswer kept = server->Post("/api/games?name=kept", session);
    ASSERT_EQ(kept.status, 201) << kept.body;

    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = session;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from << " in " << session;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string body;
        int status;
    };
    const Case cases[] = {
        {"a comment line added", replaced("# check", "# my best\n# check"), 200},
        {"another date line", replaced("# date today", "# date 2031-05-06 07:08:09 UTC"), 200},
        {"another version line", replaced("# version nuv test", "# version nuv 0.1"), 200},
        {"blank lines around it", "\n" + session + "\n\n", 200},
        {"a long comment", AfterHead(session, "#" + std::string(60'000, ' ') + "x\n"), 200},
        {"spaces after every line", EachLineEnding(session, "   \n"), 200},
        {"CR LF line endings", EachLineEnding(session, "\r\n"), 200},
        {"a byte-order mark", "\xef\xbb\xbf" + session, 200},
        {"a key before the game starts", AfterHead(session, "0 a\n"), 200},
        {"that key twice", AfterHead(session, "0 a\n0 a\n"), 200},
        {"another key before the start", AfterHead(session, "0 b\n"), 200},
        {"a key that the game's start flushes", AfterHead(session, "10 a\n"), 200},
        {"a key that steers nowhere", AfterHead(session, "3000 a\n"), 200},
        {"the way the player already goes", AfterHead(session, "3000 Right\n"), 200},
        {"all of them at once",
         "\xef\xbb\xbf" + EachLineEnding(AfterHead(session, "0 a\n0 b\n10 a\n3000 a\n# x\n"), "  \r\n"), 200},
        {"another play on the same seed", RecordedSession(32, "Down"), 201},
    };
    std::size_t listed = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpAnswer answer = server->Post("/api/games?name=other", c.body);
        ASSERT_EQ(answer.status, c.status) << answer.body;
        if (c.status == 200) {
            EXPECT_EQ(Body(answer)["id"], Body(kept)["id"]);
            EXPECT_EQ(Body(answer)["games"], Body(kept)["games"]);
            EXPECT_EQ(Body(answer)["games"][1]["name"], "kept");
            EXPECT_EQ(server->Get("/games/" + std::to_string(Body(kept)["id"].get<int>()) + ".txt").body, session);
        } else {
            listed += 2;
        }
        EXPECT_EQ(Listed(*server).size(), listed);
    }
}

// The first schema as its servers made it, and with `keyed` the second's steps.
void MakeOldSchema(DirectDatabase& db, bool keyed) {
    const bool sqlite = db.IsSqlite();
    const std::string id = sqlite ? "id INTEGER PRIMARY KEY" : "id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
    const std::string bytes = sqlite ? "BLOB" : "BYTEA";
    const std::string number = sqlite ? "INTEGER" : "BIGINT";
    for (const std::string& step : {
             "CREATE TABLE submissions (" + id +
                 ", digest TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
                 " recording " +
                 bytes + " NOT NULL, submitted TEXT NOT NULL)",
             "CREATE TABLE games (submission " + number +
                 " NOT NULL REFERENCES submissions (id),"
                 " game INTEGER NOT NULL, seed " +
                 number +
                 " NOT NULL, speed INTEGER NOT NULL, score INTEGER NOT NULL,"
                 " level INTEGER NOT NULL, covered TEXT NOT NULL, ticks " +
                 number +
                 " NOT NULL,"
                 " PRIMARY KEY (submission, game))",
             std::string("CREATE INDEX games_by_score ON games (speed, score DESC, submission, game)"),
             std::string("CREATE INDEX games_by_seed ON games (seed, speed, score DESC, submission, game)"),
             "CREATE TABLE daily (day TEXT PRIMARY KEY, seed " + number + " NOT NULL)",
             std::string("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
             std::string("INSERT INTO schema_version (version) VALUES (1)"),
         }) {
        db.Run(step);
    }
    if (!keyed) return;
    db.Run("ALTER TABLE games ADD COLUMN game_key TEXT");
    db.Run("CREATE UNIQUE INDEX games_by_key ON games (game_key)");
    db.Run("UPDATE schema_version SET version = 2");
}

// Keeps a recording as an older server did, with `key` (none: NULL) for its
// one game, whose results are those `played` replays to.
void KeepAsBefore(DirectDatabase& db, int id, const std::string& recording, const std::string& name,
                  const std::string& key = "", const std::string& played = "") {
    const server::VerifiedGames verified = server::Verify(played.empty() ? recording : played);
    ASSERT_EQ(verified.games.size(), 1U) << verified.error;
    const server::VerifiedGame& game = verified.games[0];
    const std::string blob = db.IsSqlite() ? "X'" + Hex(recording) + "'" : "decode('" + Hex(recording) + "', 'hex')";
    db.Run("INSERT INTO submissions (digest, name, recording, submitted) VALUES ('" +
           server::RecordingDigest(recording) + "', '" + name + "', " + blob + ", '2026-01-02T03:04:05Z')");
    db.Run("INSERT INTO games (submission, game, seed, speed, score, level, covered, ticks" +
           std::string(key.empty() ? "" : ", game_key") + ") VALUES (" + std::to_string(id) + ", 1, " +
           std::to_string(game.seed) + ", " + std::to_string(game.speed) + ", " + std::to_string(game.score) + ", " +
           std::to_string(game.level) + ", '" + game.covered + "', " + std::to_string(game.ticks) +
           (key.empty() ? "" : ", '" + key + "'") + ")");
}

TEST_P(ServerGamesOnce, ADatabaseOfTheFirstSchemaIsUpgradedAndItsGamesStayListed) {
    const std::string recording = StandingRecording(33);
    const server::VerifiedGames verified = server::Verify(recording);
    ASSERT_EQ(verified.games.size(), 1U) << verified.error;
    {
        DirectDatabase db(database);
        MakeOldSchema(db, false);
        KeepAsBefore(db, 1, recording, "old");
    }
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const Json listed = Listed(*server);
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0]["name"], "old");
    EXPECT_EQ(listed[0]["score"], verified.games[0].score);
    EXPECT_EQ(server->Get("/games/1.txt").body, recording);
    // The same body again is the recording kept before, with its game.
    const HttpAnswer again = server->Post("/api/games?name=new", recording);
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(Body(again)["id"], 1);
    ASSERT_EQ(Body(again)["games"].size(), 1U);
    EXPECT_EQ(Body(again)["games"][0]["name"], "old");
    // The same game in another body is the game kept before: the upgrade keyed it.
    const HttpAnswer dressed = server->Post("/api/games?name=new", AfterHead(recording, "0 a\n"));
    ASSERT_EQ(dressed.status, 200) << dressed.body;
    EXPECT_EQ(Body(dressed)["games"][0]["name"], "old");
    // New games are kept once from now on.
    const std::string next = StandingRecording(34);
    ASSERT_EQ(server->Post("/api/games?name=new", next).status, 201);
    EXPECT_EQ(server->Post("/api/games?name=new", next + "# again\n").status, 200);
    EXPECT_EQ(Listed(*server).size(), 2U);
    server.reset();
    EXPECT_EQ(DirectDatabase(database).Run("SELECT version FROM schema_version"),
              std::to_string(server::kSchemaVersion));
}

// Games that the keys of the second schema told apart but that are one game
// stay listed after the upgrade; the same game sent after it is the earliest.
TEST_P(ServerGamesOnce, AnUpgradeKeysTheKeptGamesByTheirReplayAndKeepsTheirCopiesListed) {
    const std::string recording = StandingRecording(35);
    const std::string changed = StandingRecording(35) + "300 Down\n";
    {
        DirectDatabase db(database);
        MakeOldSchema(db, true);
        KeepAsBefore(db, 1, recording, "alice", "old-key-1");
        KeepAsBefore(db, 2, AfterHead(recording, "0 a\n"), "bob", "old-key-2");
        KeepAsBefore(db, 3, changed, "carol", "old-key-3");
        KeepAsBefore(db, 4, "# nuv recording 1\n# seed 35\n# speed 5\n", "nobody", "old-key-4", recording);
    }
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    EXPECT_EQ(Listed(*server).size(), 4U) << Listed(*server).dump();
    const std::string log = server->Errors();
    EXPECT_NE(log.find("nuv-server: upgrading the database: replaying its 4 recordings"), std::string::npos) << log;
    EXPECT_NE(log.find("nuv-server: recording 4 no longer replays"), std::string::npos) << log;
    EXPECT_NE(log.find("nuv-server: upgraded the database: 2 games keyed, 1 listed again under a key kept before, "
                       "1 recordings that no longer replay"),
              std::string::npos)
        << log;
    for (const auto& [body, first] : {std::pair{recording + "\n", "alice"}, {changed + "# mine\n", "carol"}}) {
        const HttpAnswer again = server->Post("/api/games?name=dave", body);
        ASSERT_EQ(again.status, 200) << again.body;
        EXPECT_EQ(Body(again)["games"][0]["name"], first);
    }
    EXPECT_EQ(Listed(*server).size(), 4U);
}

// The test below stays outside this list because two server processes sharing one database are
// tried on PostgreSQL alone.
NUV_ON_BOTH_DATABASES(ServerGamesOnce);

// Two servers on one PostgreSQL take every part of the same sessions at
// once: no answer fails, and each game is kept once.
TEST(SharedPostgres, TwoServersTakeOverlappingSessionsAtOnceAndKeepEachGameOnce) {
    PostgresCluster* cluster = PostgresCluster::Shared();
    if (!cluster) return PostgresCluster::SkipOrFail();
    const std::string database = cluster->NewDatabase("overlapping_sessions");
    ServerProcess first({"--database", database, "--rate", "0", "--workers", "4"});
    ServerProcess second({"--database", database, "--rate", "0", "--workers", "4"});
    ASSERT_TRUE(first.Started() && second.Started());
    constexpr int kGames = 4;
    constexpr std::uint32_t kSessions = 3;
    // Each session's part after each of its games; StandingRecording(seed, k)
    // is the first k games of the longer ones.
    std::vector<Submission> parts;
    for (std::uint32_t seed = 1; seed <= kSessions; ++seed) {
        for (int games = 1; games <= kGames; ++games) {
            parts.push_back({"/api/games?name=s" + std::to_string(seed), StandingRecording(600 + seed, games)});
        }
    }
    std::vector<HttpAnswer> answers[2];
    std::thread a([&] { answers[0] = PostInParallel(first.Port(), parts); });
    std::thread b([&] { answers[1] = PostInParallel(second.Port(), parts); });
    a.join();
    b.join();
    for (const auto& each : answers) {
        for (const HttpAnswer& answer : each) {
            ASSERT_TRUE(answer.status == 200 || answer.status == 201) << answer.status << " " << answer.body;
        }
    }
    const Json listed = Listed(first);
    ASSERT_EQ(listed.size(), kSessions * kGames) << listed.dump();
    std::set<std::pair<std::uint32_t, int>> games;
    for (const Json& entry : listed) games.insert({entry["seed"].get<std::uint32_t>(), entry["game"].get<int>()});
    EXPECT_EQ(games.size(), kSessions * kGames);
    // Every answer lists its body's games as the table keeps them; their
    // places are those of the moment each answer was made.
    const auto kept = [](const HttpAnswer& answer) {
        Json body = Body(answer)["games"];
        for (Json& game : body) game.erase("rank");
        return body;
    };
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kept(answers[0][i]), kept(answers[1][i]));
    }
}

}  // namespace
}  // namespace nuv::testing
