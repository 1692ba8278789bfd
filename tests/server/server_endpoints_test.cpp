// The server's interface end to end over 127.0.0.1, on both databases: real
// recordings submitted, their games listed as nuv-headless scores them, the
// recordings served back, the seed of the day, the health check, and every
// bad input answered with its status and a one-line JSON error.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <set>

#include "support/database_fixture.h"
#include "support/recordings.h"

namespace nuv::testing {
namespace {

using Json = nlohmann::json;

// Json::parse throws on text that is not JSON, so an answer with another kind of body ends the
// test with an exception instead of a puzzling mismatch later.
Json Body(const HttpAnswer& answer) { return Json::parse(answer.body); }

// The date in UTC as YYYY-MM-DD, the form in which the server gives its day and begins its
// submission times. Ten characters and the closing null fit in the 16 of the buffer.
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// Adds nothing to its base: it gives these tests a suite name of their own, which the macro at the
// end of the file takes to run them on each database.
class ServerEndpoints : public ServerOnDatabase {};

TEST_P(ServerEndpoints, KeepsARecordingsGamesAsTheHeadlessRunnerScoresThem) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const std::string recording = FixtureRecording("level.txt");
    // %C3%AB is the percent-encoded UTF-8 of ë, so the name must come back below as "Zoë", decoded
    // once and otherwise unchanged.
    const HttpAnswer posted = server->Post("/api/games?name=Zo%C3%AB", recording);
    ASSERT_EQ(posted.status, 201) << posted.body;
    EXPECT_EQ(posted.headers.at("content-type"), "application/json");
    const Json answer = Body(posted);
    const Json& games = answer["games"];
    // Checked with ASSERT because the lines below index both games; with fewer of them the test
    // has to stop here.
    ASSERT_EQ(games.size(), 2U);
    const Json headless = HeadlessReport(recording);
    // The headless report's state is compared with the second game, the last of the recording. Its
    // tick count covers the whole recording, so it is compared with the sum over both games.
    EXPECT_EQ(games[1]["score"], headless["state"]["score"]);
    EXPECT_EQ(games[1]["level"], headless["state"]["level"]);
    EXPECT_EQ(games[0]["ticks"].get<int>() + games[1]["ticks"].get<int>(), headless["ticks"].get<int>());
    for (int k = 0; k < 2; ++k) {
        const Json& game = games[static_cast<std::size_t>(k)];
        EXPECT_EQ(game["game"], k + 1);
        EXPECT_EQ(game["seed"], 8);
        EXPECT_EQ(game["speed"], 2);
        EXPECT_EQ(game["name"], "Zoë");
        EXPECT_TRUE(game["covered"].is_string());
        // The time of submission is longer than a date: of a text such as 2026-01-02T03:04:05Z the
        // first ten characters are 2026-01-02, which is compared with today.
        EXPECT_EQ(game["submitted"].get<std::string>().substr(0, 10), Today());
    }
    // The covered share is kept as text, so this compares the digits exactly, with no rounding of
    // a floating-point number in between.
    EXPECT_EQ(games[0]["covered"], "58.74");

    const HttpAnswer scores = server->Get("/api/scores?speed=2");
    ASSERT_EQ(scores.status, 200) << scores.body;
    const Json entries = Body(scores)["scores"];
    ASSERT_EQ(entries.size(), 2U);
    // The recording's second game heads the table, so the order comes from the scores and not from
    // the order of play.
    EXPECT_EQ(entries[0]["score"], headless["state"]["score"]);
    EXPECT_EQ(entries[0]["rank"], 1);
    EXPECT_EQ(entries[1]["rank"], 2);
    EXPECT_EQ(entries[0]["id"], answer["id"]);
    const std::string replay = entries[0]["replay"];
    // The path is built from the id in the answer to the post. Both games came in one recording,
    // so the id names the recording and not a game.
    EXPECT_EQ(replay, "/games/" + std::to_string(answer["id"].get<int>()) + ".txt");

    const HttpAnswer sent = server->Get(replay);
    ASSERT_EQ(sent.status, 200);
    // The recording is served back byte for byte, which is what lets a player replay it or send it
    // again as the same body.
    EXPECT_EQ(sent.body, recording);
    EXPECT_EQ(sent.headers.at("content-type"), "text/plain; charset=utf-8");
    // The games were played at speed 2, so the table of another speed is an empty list and not an
    // error.
    EXPECT_EQ(Body(server->Get("/api/scores?speed=3"))["scores"].size(), 0U);
}

TEST_P(ServerEndpoints, TheSameBodyAgainGivesTheSameIdAndStoresNothingTwice) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const std::string recording = FixtureRecording("capture.txt");
    const HttpAnswer first = server->Post("/api/games?name=one", recording);
    const HttpAnswer again = server->Post("/api/games?name=other", recording);
    ASSERT_EQ(first.status, 201) << first.body;
    // 201 tells that something new was stored, 200 that the body was known already. The other
    // tests rely on this difference to see whether a submission was kept.
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(Body(first)["id"], Body(again)["id"]);
    // The second post came under the name "other", yet the answer shows "one": the name first kept
    // stays with the game.
    EXPECT_EQ(Body(again)["games"][0]["name"], "one");
    EXPECT_EQ(Body(server->Get("/api/scores?speed=5"))["scores"].size(), 1U);
}

TEST_P(ServerEndpoints, ListsTheBestFirstTiesByTheEarlierSubmissionUpToTheLimit) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    // Two games of one seed that part at a turn on the border, where no
    // score is made: two games, a tie.
    const std::string game = StandingRecording(42);
    const std::string other = game + "300 Down\n";
    ASSERT_EQ(server->Post("/api/games?name=first", game).status, 201);
    ASSERT_EQ(server->Post("/api/games?name=second", other).status, 201);
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        ASSERT_EQ(server->Post("/api/games?name=p" + std::to_string(seed), StandingRecording(seed)).status, 201);
    }
    const Json all = Body(server->Get("/api/scores?speed=5&limit=100"))["scores"];
    ASSERT_EQ(all.size(), 6U);
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_GE(all[i - 1]["score"], all[i]["score"]);
    std::size_t first = 0;
    std::size_t second = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i]["name"] == "first") first = i;
        if (all[i]["name"] == "second") second = i;
    }
    EXPECT_LT(first, second);
    EXPECT_EQ(Body(server->Get("/api/scores?speed=5&limit=2"))["scores"].size(), 2U);
    EXPECT_EQ(Body(server->Get("/api/scores?speed=5"))["scores"].size(), 6U);
}

TEST_P(ServerEndpoints, TheSeedOfTheDayIsDrawnOnceAndItsTableHoldsOnlyItsGames) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const Json daily = Body(server->Get("/api/daily"));
    EXPECT_EQ(daily["day"], Today());
    // The whole object is compared, the seed as well as the day, so a second draw on the second
    // request would show.
    EXPECT_EQ(Body(server->Get("/api/daily")), daily);
    const std::uint32_t seed = daily["seed"];
    ASSERT_EQ(server->Post("/api/games?name=daily", StandingRecording(seed)).status, 201);
    // The neighbouring seed makes a game that belongs in the table of its speed but not in that of
    // the day. At the top of the range the unsigned sum wraps to 0, which still differs.
    ASSERT_EQ(server->Post("/api/games?name=other", StandingRecording(seed + 1)).status, 201);
    const Json today = Body(server->Get("/api/scores?speed=5&day=" + Today()))["scores"];
    ASSERT_EQ(today.size(), 1U);
    EXPECT_EQ(today[0]["name"], "daily");
    // A valid day without any games gives an empty list with no error, unlike the malformed days
    // in the table of bad inputs.
    EXPECT_EQ(Body(server->Get("/api/scores?speed=5&day=2001-01-01"))["scores"].size(), 0U);
    // Restarted, the server keeps the day's seed.
    server.reset();
    // The new process works on the same database, so an equal answer shows that the seed was read
    // from there and not kept in memory.
    auto again = StartServer();
    EXPECT_EQ(Body(again->Get("/api/daily")), daily);
}

TEST_P(ServerEndpoints, AnswersEveryBadInputWithItsStatusAndAOneLineError) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    ASSERT_EQ(server->Post("/api/games?name=kept", StandingRecording(5)).status, 201);
    const std::string game = StandingRecording(6);
    // A check line that its game does not meet: the recording parts from this game there.
    std::string parted = game;
    const std::size_t afterHead = parted.find('\n', parted.find("# speed")) + 1;
    const auto partedLine =
        std::count(parted.begin(), parted.begin() + static_cast<std::ptrdiff_t>(afterHead), '\n') + 1;
    parted.insert(afterHead, "# check final game 1 difficulty 1 level 9 score 1 covered 0 clock 1\n");
    // The same from a recording that names the version that made it.
    std::string partedWithVersion = parted;
    partedWithVersion.insert(afterHead, "# version nuv 0.9\n");
    struct Case {
        std::string method;
        std::string target;
        std::string body;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"POST", "/api/games", game, 400, "names no player"},
        {"POST", "/api/games?name=", game, 400, "empty"},
        {"POST", "/api/games?name=%20%20", game, 400, "the name is only blanks"},
        {"POST", "/api/games?name=1234567890123456789012345", game, 400, "longer than 24"},
        {"POST", "/api/games?name=%FF", game, 400, "UTF-8"},
        {"POST", "/api/games?name=a%07b", game, 400, "control"},
        {"POST", "/api/games?name=a%E2%80%AEb", game, 400, "control or format"},
        {"POST", "/api/games?name=a%zz", game, 400, "UTF-8"},
        {"POST", "/api/games?name=me", FixtureRecording("bad_line.txt"), 400, "line 5: "},
        {"POST", "/api/games?name=me", "100 Right\n", 400, "not a recording"},
        {"POST", "/api/games?name=me", parted, 400,
         "the recording is changed, or made by another version of the game, at line " + std::to_string(partedLine)},
        {"POST", "/api/games?name=me", partedWithVersion, 400,
         "the recording is changed, or made by another version of the game, at line " +
             std::to_string(partedLine + 1) + " (it says '# version nuv 0.9')"},
        {"POST", "/api/games?name=me", "# nuv recording 1\n# seed 1\n", 400, "no finished game"},
        {"POST", "/api/games?name=me", PastTheLimitRecording(), 400, "ten hours"},
        // Within the largest body: more input than a recording may hold.
        {"POST", "/api/games?name=me", WaitingKeysRecording(150'000, 500), 400,
         "the recording holds more than 200000 input events, the most one may hold"},
        {"POST", "/api/games?name=me", WaitingKeysRecording(501, 501), 400,
         "the recording holds more than 1000 input events at one millisecond of the game's clock (1)"},
        {"POST", "/api/games?name=me", "# nuv recording 1\n\x1b]0;title\x07 1 Right\n", 400, "\\x1b"},
        {"GET", "/api/scores", "", 400, "speed"},
        {"GET", "/api/scores?speed=0", "", 400, "bad speed"},
        {"GET", "/api/scores?speed=6", "", 400, "bad speed"},
        {"GET", "/api/scores?speed=x", "", 400, "bad speed"},
        {"GET", "/api/scores?speed=5&limit=0", "", 400, "bad limit"},
        {"GET", "/api/scores?speed=5&limit=101", "", 400, "bad limit"},
        {"GET", "/api/scores?speed=5&day=2026-02-30", "", 400, "bad day"},
        {"GET", "/api/scores?speed=5&day=today", "", 400, "bad day"},
        {"GET", "/games/999.txt", "", 404, "no such recording"},
        {"GET", "/games/0.txt", "", 404, "no such recording"},
        {"GET", "/games/1", "", 404, "no such recording"},
        {"GET", "/games/x.txt", "", 404, "no such recording"},
        {"GET", "/api/nothing", "", 404, "no such endpoint"},
        {"GET", "/api/games", "", 405, "POST"},
        {"DELETE", "/api/scores?speed=5", "", 405, "GET"},
        {"POST", "/healthz", "", 405, "GET"},
        {"GET", "/nothing.html", "", 404, "not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target);
        HttpAnswer answer = HttpCall(server->Port(), c.method, c.target, c.body);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        EXPECT_EQ(answer.headers["content-type"], "application/json");
        const Json error = Body(answer);
        ASSERT_TRUE(error.contains("error"));
        const std::string text = error["error"];
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), std::string::npos);
        EXPECT_EQ(text.find('\x1b'), std::string::npos);
        EXPECT_EQ(text.find("\\\\x"), std::string::npos) << "escaped once, not twice";
    }
    EXPECT_EQ(Body(server->Get("/api/scores?speed=5"))["scores"].size(), 1U) << "nothing more was stored";
}

TEST_P(ServerEndpoints, TheHealthCheckSaysOkWhileTheDatabaseAnswers) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const HttpAnswer health = server->Get("/healthz");
    EXPECT_EQ(health.status, 200);
    // This answer is plain text, so it is compared as it stands and not passed through Body.
    EXPECT_EQ(health.body, "ok");
}

TEST_P(ServerEndpoints, ABurstOfParallelClientsIsEveryOneKept) {
    auto server = StartServer({"--workers", "4", "--rate", "0"});
    ASSERT_TRUE(server->Started());
    constexpr int kClients = 24;
    std::vector<Submission> submissions;
    for (int i = 0; i < kClients; ++i) {
        submissions.push_back(
            {"/api/games?name=c" + std::to_string(i), StandingRecording(static_cast<std::uint32_t>(100 + i))});
    }
    std::set<int> ids;
    for (const HttpAnswer& answer : PostInParallel(server->Port(), submissions)) {
        ASSERT_EQ(answer.status, 201) << answer.body;
        ids.insert(Body(answer)["id"].get<int>());
    }
    // The set drops equal ids, so 24 entries mean that no two clients were given the same
    // recording.
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kClients));
    EXPECT_EQ(Body(server->Get("/api/scores?speed=5&limit=100"))["scores"].size(), static_cast<std::size_t>(kClients));
}

// A TEST_P runs only once its suite is given parameters, so without this line none of the tests
// above would run.
NUV_ON_BOTH_DATABASES(ServerEndpoints);

}  // namespace
}  // namespace nuv::testing
