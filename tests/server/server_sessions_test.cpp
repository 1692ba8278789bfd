// A session sent game by game, each game's lines once, as a continuation of
// the recording that the last answer named; the ranks that each answer's
// games carry; and the server's own answer to the page's question whether a
// server serves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "server/game_verifier.h"
#include "support/database_fixture.h"
#include "support/recorded_game.h"
#include "support/recordings.h"

namespace nuv::testing {
namespace {

using Json = nlohmann::json;

Json Body(const HttpAnswer& answer) { return Json::parse(answer.body); }

// Three games on the seed as the recorder writes them, at difficulty 5.
std::string ThreeGames(std::uint32_t seed) {
    return RecordGame("10 5\n20 Right\n60000 Enter\n60100 Up\n120000 Enter\n120100 Left\n", seed);
}

std::string Continues(const Json& answer) {
    return "/api/games?name=ann&continues=" + std::to_string(answer.at("session").get<std::int64_t>());
}

// A small capture in the top-left corner, the longer the later the turn
// down, then standing still until the game ends.
std::string Capture(std::uint32_t seed, int downAt) {
    return "# nuv recording 1\n# seed " + std::to_string(seed) + "\n# speed 5\n200 Right\n500 Space\n" +
           std::to_string(downAt) + " Down\n700 Left\n";
}

class ServerSessions : public ServerOnDatabase {};

TEST_P(ServerSessions, ASessionSentGameByGameSendsEachLineOnceAndKeepsEachGameOnce) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const std::string session = ThreeGames(35);
    const server::VerifiedGames played = server::Verify(session);
    ASSERT_TRUE(played.error.empty()) << played.error;
    ASSERT_EQ(played.games.size(), 3U);

    std::size_t sent = 0;
    std::size_t through = 0;
    Json answer;
    std::vector<Json> sessions;  // each game's answer
    for (int game = 1; game <= 3; ++game) {
        const std::string upTo = SessionThroughGame(session, game);
        const std::string lines = upTo.substr(through);
        const HttpAnswer posted =
            game == 1 ? server->Post("/api/games?name=ann", lines) : server->Post(Continues(answer), lines);
        ASSERT_EQ(posted.status, 201) << "game " << game << ": " << posted.body;
        answer = Body(posted);
        sessions.push_back(answer);
        EXPECT_EQ(answer["session"], answer["id"]);
        ASSERT_EQ(answer["games"].size(), static_cast<std::size_t>(game)) << posted.body;
        const Json& newest = answer["games"].back();
        EXPECT_EQ(newest["game"], game);
        EXPECT_EQ(newest["score"], played.games[game - 1].score);
        EXPECT_EQ(newest["name"], "ann");
        // An answer of several games places each as the table does.
        const Json table = Body(server->Get("/api/scores?speed=5&limit=100"))["scores"];
        for (const Json& kept : answer["games"]) {
            const auto listed = std::find_if(table.begin(), table.end(), [&](const Json& entry) {
                return entry["game"] == kept["game"] && entry["submitted"] == kept["submitted"];
            });
            ASSERT_NE(listed, table.end()) << kept.dump();
            EXPECT_EQ(kept["rank"], (*listed)["rank"]) << kept.dump();
        }
        sent += lines.size();
        through = upTo.size();
    }
    // Each byte of the session went once: linear, not the square.
    EXPECT_EQ(sent, SessionThroughGame(session, 3).size());

    const Json listed = Body(server->Get("/api/scores?speed=5&limit=100"))["scores"];
    ASSERT_EQ(listed.size(), 3U) << listed.dump();
    for (const Json& entry : listed) {
        EXPECT_EQ(entry["score"], played.games[entry["game"].get<int>() - 1].score) << entry.dump();
    }

    // The last continuation again (its answer was lost): the same session,
    // nothing stored twice; and one that adds nothing keeps the session.
    const std::string last = SessionThroughGame(session, 3).substr(SessionThroughGame(session, 2).size());
    const HttpAnswer again = server->Post(Continues(sessions[1]), last);
    EXPECT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(Body(again)["id"], answer["id"]);
    EXPECT_EQ(Body(again)["session"], answer["id"]);
    const HttpAnswer nothing = server->Post(Continues(answer), "");
    EXPECT_EQ(nothing.status, 200) << nothing.body;
    EXPECT_EQ(Body(nothing)["session"], answer["id"]);
    // The first body again is the first session; the games of the second
    // dressed in a comment are kept, in a recording whose text is not this
    // body's, so the next game of it must send the whole.
    const HttpAnswer first = server->Post("/api/games?name=ann", SessionThroughGame(session, 1));
    EXPECT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(Body(first)["session"], sessions[0]["id"]);
    const HttpAnswer dressed = server->Post("/api/games?name=ann", SessionThroughGame(session, 2) + "# again\n");
    EXPECT_EQ(dressed.status, 200) << dressed.body;
    EXPECT_EQ(Body(dressed)["id"], sessions[1]["id"]);
    EXPECT_FALSE(Body(dressed).contains("session")) << dressed.body;
    EXPECT_EQ(Body(server->Get("/api/scores?speed=5&limit=100"))["scores"].size(), 3U);
}

TEST_P(ServerSessions, AContinuationOfNoRecordingIsRefusedAndStoresNothing) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const std::string session = ThreeGames(36);
    const std::string second = SessionThroughGame(session, 2).substr(SessionThroughGame(session, 1).size());
    const struct {
        std::string continues;
        int status;
        std::string error;
    } cases[] = {
        {"999999", 404, "no recording 999999 to continue; send the whole session"},
        {"0", 400, "bad continues \"0\" (the id of a recording)"},
        {"12x", 400, "bad continues \"12x\" (the id of a recording)"},
        {"", 400, "bad continues \"\" (the id of a recording)"},
    };
    for (const auto& refused : cases) {
        const HttpAnswer answer = server->Post("/api/games?name=ann&continues=" + refused.continues, second);
        EXPECT_EQ(answer.status, refused.status) << refused.continues << ": " << answer.body;
        EXPECT_EQ(Body(answer)["error"], refused.error) << refused.continues;
    }
    EXPECT_TRUE(Body(server->Get("/api/scores?speed=5"))["scores"].empty());
}

TEST_P(ServerSessions, TheWholeSessionKeepsTheLimitOfOneMebibyte) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const std::string first = SessionThroughGame(ThreeGames(37), 1);
    const HttpAnswer kept = server->Post("/api/games?name=ann", first);
    ASSERT_EQ(kept.status, 201) << kept.body;
    // Comments that fit in a body of their own, and not after the stored session.
    std::string padding;
    while (padding.size() + 80 < 1024 * 1024 - 64) padding += "# " + std::string(77, 'x') + "\n";
    const HttpAnswer past = server->Post(Continues(Body(kept)), padding);
    EXPECT_EQ(past.status, 413) << past.body;
    EXPECT_EQ(Body(past)["error"], "the session with its continuation passes 1 MiB");
}

// Each game of an answer has the place on the table that /api/scores shows
// right after it, of all time and, on the seed of the day, of the day.
TEST_P(ServerSessions, EachGameOfAnAnswerCarriesItsRankOfAllTimeAndOfToday) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const Json daily = Body(server->Get("/api/daily"));
    const std::uint32_t todaysSeed = daily["seed"].get<std::uint32_t>();
    const std::string day = daily["day"];
    // Captures of three sizes, scored 60, 39 and 28 on any seed, three of
    // them on the seed of the day: places by score, and ties by the order sent.
    const struct {
        std::string name;
        std::string recording;
        bool today;
    } sent[] = {
        {"ann", Capture(41, 530), false},        {"bob", Capture(todaysSeed, 530), true},
        {"cid", Capture(42, 650), false},        {"dee", Capture(todaysSeed, 600), true},
        {"eve", Capture(todaysSeed, 650), true},
    };
    for (const auto& submission : sent) {
        const HttpAnswer posted = server->Post("/api/games?name=" + submission.name, submission.recording);
        ASSERT_EQ(posted.status, 201) << submission.name << ": " << posted.body;
        const Json all = Body(server->Get("/api/scores?speed=5&limit=100"))["scores"];
        const Json ofDay = Body(server->Get("/api/scores?speed=5&limit=100&day=" + day))["scores"];
        auto rankOn = [](const Json& table, const Json& game, std::int64_t id) {
            for (const Json& entry : table) {
                if (entry["id"] == id && entry["game"] == game["game"]) return entry["rank"];
            }
            return Json();
        };
        // Kept whole: a loop over a part of a temporary reads freed memory.
        const Json answer = Body(posted);
        const std::int64_t id = answer["id"];
        for (const Json& game : answer["games"]) {
            EXPECT_EQ(game["rank"], rankOn(all, game, id)) << submission.name << ": " << game.dump();
            if (submission.today) {
                EXPECT_EQ(game["rankToday"], rankOn(ofDay, game, id)) << submission.name << ": " << game.dump();
            } else {
                EXPECT_FALSE(game.contains("rankToday")) << submission.name << ": " << game.dump();
            }
        }
    }
    const Json all = Body(server->Get("/api/scores?speed=5"))["scores"];
    ASSERT_EQ(all.size(), 5U);
    std::vector<std::string> order;
    for (const Json& entry : all) order.push_back(entry["name"].get<std::string>() + " " + entry["score"].dump());
    EXPECT_EQ(order, (std::vector<std::string>{"ann 60", "bob 60", "dee 39", "cid 28", "eve 28"}));

    // Once ann is barred, her game is on no table: sent again by another, it
    // has no place, and bob's is first.
    ASSERT_EQ(RunProgramOutput({ServerProgram(), "--database", database, "--bar-name", "ann"}).exitCode, 0);
    const Json again = Body(server->Post("/api/games?name=fay", sent[0].recording));
    EXPECT_EQ(again["games"][0]["name"], "ann");
    EXPECT_TRUE(again["games"][0]["rank"].is_null()) << again.dump();
    EXPECT_EQ(Body(server->Post("/api/games?name=fay", sent[1].recording))["games"][0]["rank"], 1);
}

TEST_P(ServerSessions, TheServerAnswersThePagesQuestionWhateverItsFolderHolds) {
    const std::filesystem::path page = FreshFolder("server_file");
    std::ofstream(page / "server.json") << "{\"server\": false}\n";
    auto server = StartServer({"--web", page.string()});
    ASSERT_TRUE(server->Started());
    const HttpAnswer answer = server->Get("/server.json");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.headers.at("content-type"), "application/json");
    EXPECT_EQ(Body(answer)["server"], true);
    EXPECT_EQ(server->Post("/server.json", "").status, 405);
}

NUV_ON_BOTH_DATABASES(ServerSessions);

}  // namespace
}  // namespace nuv::testing
