// Live games over WebSocket: a player's stream of recording lines and marks,
// its watchers sent exactly those lines from the first, the listing of games
// in progress, the finished game on the table without an upload, a player
// who vanishes or resumes, a watcher too slow to keep, and the handshake's
// Origin rule and bounds. One server is the site here, on either database.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/database_fixture.h"
#include "support/live_client.h"
#include "support/recordings.h"

namespace nuv::testing {
namespace {

using Json = nlohmann::json;

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The stream a player sends for a recording: its lines, and after each key
// line a mark of the clock, with a pause and its end after the first.
std::vector<std::string> StreamOf(const std::string& recording) {
    std::vector<std::string> stream;
    bool paused = false;
    for (const std::string& line : LinesOf(recording)) {
        stream.push_back(line);
        if (line.empty() || line[0] < '0' || line[0] > '9') continue;
        const std::string time = line.substr(0, line.find_first_of(" :"));
        stream.push_back("!clock " + time);
        if (!paused) {
            stream.push_back("!state paused " + time);
            stream.push_back("!state playing " + time);
            paused = true;
        }
    }
    return stream;
}

// Whether the listing of live games comes to hold none: a game ends on the
// server's side just after its stream is closed, so it is waited for.
bool ListingEmpties(ServerProcess& server) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Json::parse(server.Get("/api/live").body)["live"].size() != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

Json ReadJson(LiveClient& client) {
    const std::optional<std::string> text = client.Read();
    if (!text) return Json();
    return Json::parse(*text, nullptr, false);
}

// What a watcher is sent after its head, until the stream ends: the lines,
// and the end's reason last.
std::vector<std::string> ReadToEnd(LiveClient& watcher) {
    std::vector<std::string> lines;
    while (std::optional<std::string> line = watcher.Read()) lines.push_back(*line);
    return lines;
}

// The player's messages answered: reads until the acknowledgement of `held`
// and the answers of the finished games, which it gives back.
std::vector<Json> ReadUntilHeld(LiveClient& player, std::size_t held, std::size_t answers) {
    std::vector<Json> stored;
    std::size_t acknowledged = 0;
    while (acknowledged < held || stored.size() < answers) {
        const Json message = ReadJson(player);
        if (message.is_null() || message.contains("error")) {
            ADD_FAILURE() << "the player's stream ended: " << message.dump();
            break;
        }
        if (message.contains("held")) acknowledged = message["held"].get<std::size_t>();
        if (message.contains("games")) stored.push_back(message);
    }
    return stored;
}

class ServerLive : public ServerOnDatabase {};

TEST_P(ServerLive, WatchersFromTheStartAndFromTheMiddleGetExactlyThePlayersLinesAndTheGameIsOnTheTable) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const std::string session = RecordedSession(71);
    const std::string firstGame = SessionThroughGame(session, 1);
    const std::vector<std::string> stream = StreamOf(firstGame);
    ASSERT_GT(stream.size(), 8u);

    auto player = LiveClient::Open(server->Port(), "/api/live/play?name=Alice");
    ASSERT_TRUE(player);
    const Json first = ReadJson(*player);
    ASSERT_TRUE(first.contains("live") && first.contains("token")) << first.dump();
    const auto id = first["live"].get<std::int64_t>();
    EXPECT_EQ(first["held"], 0);
    EXPECT_EQ(first["token"].get<std::string>().size(), 32u);
    EXPECT_EQ(first["watch"], "/api/live/" + std::to_string(id) + "/watch");

    auto early = LiveClient::Open(server->Port(), first["watch"]);
    ASSERT_TRUE(early);
    const Json earlyHead = ReadJson(*early);
    EXPECT_EQ(earlyHead["live"], id);
    EXPECT_EQ(earlyHead["name"], "Alice");

    // Half the stream, acknowledged, then a watcher joins in the middle.
    const std::size_t half = stream.size() / 2;
    for (std::size_t i = 0; i < half; ++i) ASSERT_TRUE(player->Send(stream[i]));
    ReadUntilHeld(*player, half, 0);
    auto late = LiveClient::Open(server->Port(), first["watch"]);
    ASSERT_TRUE(late);
    const Json lateHead = ReadJson(*late);
    EXPECT_EQ(lateHead["held"], half);

    const Json listed = Json::parse(server->Get("/api/live").body);
    ASSERT_EQ(listed["live"].size(), 1u) << listed.dump();
    const Json& entry = listed["live"][0];
    EXPECT_EQ(entry["id"], id);
    EXPECT_EQ(entry["name"], "Alice");
    // The difficulty chosen at the prompt is known from the first check line on.
    EXPECT_TRUE(entry["speed"].is_null() || entry["speed"] == 5) << entry.dump();
    EXPECT_EQ(entry["watchers"], 2);
    EXPECT_EQ(entry["watch"], first["watch"]);
    EXPECT_TRUE(entry.contains("level") && entry.contains("score") && entry.contains("start")) << entry.dump();

    for (std::size_t i = half; i < stream.size(); ++i) ASSERT_TRUE(player->Send(stream[i]));
    const std::vector<Json> stored = ReadUntilHeld(*player, stream.size(), 1);
    ASSERT_EQ(stored.size(), 1u);
    const Json report = HeadlessReport(firstGame);
    ASSERT_EQ(stored[0]["games"].size(), 1u) << stored[0].dump();
    EXPECT_EQ(stored[0]["games"][0]["score"], report["state"]["score"]) << stored[0].dump();
    EXPECT_EQ(stored[0]["games"][0]["name"], "Alice");

    // On the table once, with the recording's own lines and none of the marks.
    const Json table = Json::parse(server->Get("/api/scores?speed=5").body);
    ASSERT_EQ(table["scores"].size(), 1u) << table.dump();
    EXPECT_EQ(table["scores"][0]["score"], report["state"]["score"]);
    EXPECT_EQ(server->Get(table["scores"][0]["replay"].get<std::string>()).body, firstGame);

    player->Close();
    std::vector<std::string> expected = stream;
    expected.push_back(R"({"ended":"the player ended the game"})");
    EXPECT_EQ(ReadToEnd(*early), expected);
    const std::vector<std::string> fromTheMiddle = ReadToEnd(*late);
    EXPECT_EQ(fromTheMiddle, expected) << "a watcher joining late is sent the session so far";
    EXPECT_EQ(Json::parse(server->Get("/api/live").body)["live"].size(), 0u);
}

TEST_P(ServerLive, ABrokenStreamResumedFromWhatTheServerHoldsLosesNoLine) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const std::string firstGame = SessionThroughGame(RecordedSession(72), 1);
    const std::vector<std::string> stream = StreamOf(firstGame);

    auto player = LiveClient::Open(server->Port(), "/api/live/play?name=bob");
    ASSERT_TRUE(player);
    const Json first = ReadJson(*player);
    const std::string token = first["token"].get<std::string>();
    auto watcher = LiveClient::Open(server->Port(), first["watch"]);
    ASSERT_TRUE(watcher);
    ReadJson(*watcher);
    const std::size_t part = stream.size() / 3;
    for (std::size_t i = 0; i < part; ++i) ASSERT_TRUE(player->Send(stream[i]));
    ReadUntilHeld(*player, part, 0);
    player->Break();

    int refused = 0;
    EXPECT_FALSE(LiveClient::Open(server->Port(), "/api/live/play?resume=" + std::string(32, '0'), {}, &refused));
    EXPECT_EQ(refused, 404);
    player = LiveClient::Open(server->Port(), "/api/live/play?resume=" + token);
    ASSERT_TRUE(player);
    const Json again = ReadJson(*player);
    EXPECT_EQ(again["live"], first["live"]);
    const auto held = again["held"].get<std::size_t>();
    EXPECT_EQ(held, part);
    for (std::size_t i = held; i < stream.size(); ++i) ASSERT_TRUE(player->Send(stream[i]));
    EXPECT_EQ(ReadUntilHeld(*player, stream.size(), 1).size(), 1u);
    player->Close();

    std::vector<std::string> expected = stream;
    expected.push_back(R"({"ended":"the player ended the game"})");
    EXPECT_EQ(ReadToEnd(*watcher), expected);
    EXPECT_EQ(Json::parse(server->Get("/api/scores?speed=5").body)["scores"].size(), 1u);
}

TEST_P(ServerLive, APlayerWhoVanishesEndsTheGameAfterTheGrace) {
    auto server = StartServer({"--live-grace", "1"});
    ASSERT_TRUE(server->Started());
    const std::vector<std::string> stream = StreamOf(SessionThroughGame(RecordedSession(73), 1));
    auto player = LiveClient::Open(server->Port(), "/api/live/play?name=bob");
    ASSERT_TRUE(player);
    const Json first = ReadJson(*player);
    auto watcher = LiveClient::Open(server->Port(), first["watch"]);
    ASSERT_TRUE(watcher);
    ReadJson(*watcher);
    const std::size_t part = stream.size() / 2;
    for (std::size_t i = 0; i < part; ++i) ASSERT_TRUE(player->Send(stream[i]));
    ReadUntilHeld(*player, part, 0);
    player->Break();

    std::vector<std::string> expected(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(part));
    expected.push_back(R"({"ended":"the player left"})");
    EXPECT_EQ(ReadToEnd(*watcher), expected);
    EXPECT_EQ(Json::parse(server->Get("/api/live").body)["live"].size(), 0u);
    int refused = 0;
    EXPECT_FALSE(
        LiveClient::Open(server->Port(), "/api/live/play?resume=" + first["token"].get<std::string>(), {}, &refused));
    EXPECT_EQ(refused, 404);
    EXPECT_EQ(Json::parse(server->Get("/api/scores?speed=5").body)["scores"].size(), 0u)
        << "a game that did not finish is not stored";
}

TEST_P(ServerLive, AWatcherThatReadsNothingIsDroppedAndSlowsNoOne) {
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    auto player = LiveClient::Open(server->Port(), "/api/live/play?name=carol");
    ASSERT_TRUE(player);
    const Json first = ReadJson(*player);
    auto slow = LiveClient::Open(server->Port(), first["watch"], {}, nullptr, 4096);
    auto keen = LiveClient::Open(server->Port(), first["watch"]);
    ASSERT_TRUE(slow && keen);
    ReadJson(*keen);

    // Comment lines of 4000 bytes, 900 KiB of them: far past what the slow
    // watcher's buffers and the server's bound for it hold.
    const std::string comment = "# " + std::string(3998, 'x');
    std::vector<std::string> stream = {"# nuv recording 1", "# seed 3", "# speed 5"};
    while (stream.size() < 230) stream.push_back(comment);
    for (const std::string& line : stream) {
        ASSERT_TRUE(player->Send(line));
        const std::optional<std::string> got = keen->Read();
        ASSERT_TRUE(got);
        ASSERT_EQ(*got, line);
    }
    ReadUntilHeld(*player, stream.size(), 0);
    std::size_t reached = 0;
    while (slow->Read()) ++reached;
    EXPECT_LT(reached, stream.size() + 1) << "the slow watcher was sent everything";
    // Its stream is let go once its last write gives up, soon after its close.
    Json listed;
    for (int tries = 0; tries < 6000; ++tries) {
        listed = Json::parse(server->Get("/api/live").body);
        if (listed["live"][0]["watchers"] == 1) break;
    }
    EXPECT_EQ(listed["live"][0]["watchers"], 1) << listed.dump();

    // Streams still open do not hold a stop up.
    EXPECT_EQ(server->Stop(SIGTERM), 0);
    EXPECT_FALSE(keen->Read());
}

TEST_P(ServerLive, TheHandshakeFollowsTheOriginRuleTheNameAndTheBounds) {
    auto server = StartServer({"--live-per-address", "1", "--watchers-per-game", "1"});
    ASSERT_TRUE(server->Started());
    const std::string own = "127.0.0.1:" + std::to_string(server->Port());
    int refused = 0;
    EXPECT_FALSE(
        LiveClient::Open(server->Port(), "/api/live/play?name=dave", {{"Origin", "https://evil.example"}}, &refused));
    EXPECT_EQ(refused, 403);
    EXPECT_FALSE(LiveClient::Open(server->Port(), "/api/live/play?name=%E2%80%AEdave", {}, &refused));
    EXPECT_EQ(refused, 400);
    auto player = LiveClient::Open(server->Port(), "/api/live/play?name=dave", {{"Origin", "http://" + own}});
    ASSERT_TRUE(player);
    const Json first = ReadJson(*player);
    EXPECT_FALSE(LiveClient::Open(server->Port(), "/api/live/play?name=erin", {}, &refused));
    EXPECT_EQ(refused, 503) << "one live game per address";
    EXPECT_FALSE(LiveClient::Open(server->Port(), first["watch"], {{"Origin", "https://evil.example"}}, &refused));
    EXPECT_EQ(refused, 403);
    auto watcher = LiveClient::Open(server->Port(), first["watch"]);
    ASSERT_TRUE(watcher);
    EXPECT_FALSE(LiveClient::Open(server->Port(), first["watch"], {}, &refused));
    EXPECT_EQ(refused, 503) << "one watcher per game";
    EXPECT_FALSE(LiveClient::Open(server->Port(), "/api/live/999/watch", {}, &refused));
    EXPECT_EQ(refused, 404);
    EXPECT_EQ(server->Get("/api/live/play?name=dave").status, 400) << "a plain GET of a stream's path";

    // A line no recording holds ends the stream, and the game with it.
    ASSERT_TRUE(player->Send("!nonsense"));
    Json message;
    while (!(message = ReadJson(*player)).is_null() && !message.contains("error")) {
    }
    EXPECT_EQ(message["error"], "message 1: not a mark of the game's clock or state");
    EXPECT_TRUE(ListingEmpties(*server));

    // The submission's limits: a key past ten hours of the game's clock, and
    // a message longer than a stream takes.
    auto late = LiveClient::Open(server->Port(), "/api/live/play?name=frank");
    ASSERT_TRUE(late);
    ReadJson(*late);
    ASSERT_TRUE(late->Send("# nuv recording 1"));
    ASSERT_TRUE(late->Send("36000001 Enter"));
    while (!(message = ReadJson(*late)).is_null() && !message.contains("error")) {
    }
    EXPECT_EQ(message["error"], "the live game passes the server's limit of play (ten hours of the game's clock)");
    ASSERT_TRUE(ListingEmpties(*server));
    auto wordy = LiveClient::Open(server->Port(), "/api/live/play?name=grace");
    ASSERT_TRUE(wordy);
    ReadJson(*wordy);
    ASSERT_TRUE(wordy->Send("# " + std::string(5000, 'x')));
    while (wordy->Read()) {
    }
    EXPECT_EQ(wordy->CloseCode(), 1009);
    EXPECT_TRUE(ListingEmpties(*server));
}

NUV_ON_BOTH_DATABASES(ServerLive);

}  // namespace
}  // namespace nuv::testing
