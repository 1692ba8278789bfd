// nuv in a real terminal emulator (tmux) against a real nuv-server on
// 127.0.0.1: a game sent to the shared table with the score the screen
// showed, a game queued while the server is down and sent at the next start,
// the seed of the day, the shared table listed, and a recording replayed
// straight from the server.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_game.h"
#include "support/json_value.h"
#include "support/server_process.h"

namespace nuv::e2e {
namespace {

using nuv::testing::JsonValue;
using nuv::testing::ServerProcess;

constexpr std::chrono::seconds kGameGuard = 90s;

class TmuxServer : public TmuxGame {
protected:
    std::optional<std::string> WaitForPane(const std::string& text, std::chrono::seconds guard = kGameGuard) {
        return TmuxGame::WaitForPane(text, guard);
    }

    // A game at difficulty 5 played to its end with keys at uneven moments;
    // the final score the screen shows.
    std::optional<int> PlayAGame(std::mt19937& random) {
        if (!WaitForPane("Difficulty level")) return std::nullopt;
        SendKeys("5");
        if (!WaitForPane("Speed 5")) return std::nullopt;
        const char* keys[] = {"Up", "Left", "Down", "Right", "Space"};
        for (auto deadline = std::chrono::steady_clock::now() + kGameGuard;
             std::chrono::steady_clock::now() < deadline &&
             CapturePane(false).find("Play again?") == std::string::npos;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 200)(random)));
            SendKeys(keys[std::uniform_int_distribution<int>(0, 4)(random)]);
        }
        const auto pane = WaitForPane("Play again?");
        if (!pane) return std::nullopt;
        std::smatch match;
        if (!std::regex_search(*pane, match, std::regex("Final score: *([0-9]+)"))) return std::nullopt;
        return std::stoi(match[1]);
    }

    static std::string Address(const ServerProcess& server) {
        return "http://127.0.0.1:" + std::to_string(server.Port());
    }

    // Polls the shared table at difficulty 5 until it holds a game of the
    // score; its entry.
    static std::optional<JsonValue> WaitForEntry(const ServerProcess& server, int score) {
        for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
            const auto answer = server.Get("/api/scores?speed=5");
            if (answer.status == 200) {
                const JsonValue table = JsonValue::Parse(answer.body);
                for (const JsonValue& entry : table["scores"].AsArray()) {
                    if (entry["score"].AsInt() == score) return entry;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    std::string NuvOutput(const std::string& arguments) {
        return CommandOutput("(XDG_STATE_HOME='" + Dir() + "/state' '" + std::string(NUV_BINARY_DIR) + "/nuv' " +
                             arguments + ") 2>&1");
    }
};

TEST_F(TmuxServer, AGameSentListedAndReplayedFromTheServer) {
    ServerProcess server({"--database", "sqlite:" + Dir() + "/scores.sqlite"});
    ASSERT_TRUE(server.Started());
    // A window with room for the side panel, which says what became of the game.
    Start("--server " + Address(server) + " --name ada");
    Tmux("resize-window -t game -x 120 -y 25");
    std::mt19937 random(35);
    const std::optional<int> score = PlayAGame(random);
    ASSERT_TRUE(score) << CapturePane(false);
    const std::optional<JsonValue> entry = WaitForEntry(server, *score);
    ASSERT_TRUE(entry) << "the table lacks the game of score " << *score;
    EXPECT_EQ((*entry)["name"].AsString(), "ada");
    // The first game on an empty table is its first (the panel wraps the line).
    EXPECT_TRUE(WaitForPane("game 1 sent: rank", 20s)) << CapturePane(false);
    EXPECT_NE(Display("#{pane_title}").find("game 1 sent: rank 1"), std::string::npos) << Display("#{pane_title}");

    // A second game of the session joins the first on the table, each once.
    SendKeys("y");
    const std::optional<int> second = PlayAGame(random);
    ASSERT_TRUE(second) << CapturePane(false);
    EXPECT_TRUE(WaitForPane("game 2 sent: rank", 20s)) << CapturePane(false);
    const JsonValue table = JsonValue::Parse(server.Get("/api/scores?speed=5").body);
    ASSERT_EQ(table["scores"].AsArray().size(), 2u) << server.Get("/api/scores?speed=5").body;
    SendKeys("n");
    ASSERT_TRUE(WaitForRecorded("code"));
    EXPECT_EQ(Recorded("code"), "0\n");

    // The shared table as nuv lists it: the row of the entry, with its recording's address.
    const std::string replay = Address(server) + (*entry)["replay"].AsString();
    const std::string listing = NuvOutput("--scores --speed 5 --server " + Address(server));
    EXPECT_NE(listing.find("Difficulty 5, of all time"), std::string::npos) << listing;
    EXPECT_TRUE(std::regex_search(listing, std::regex("[12] +" + std::to_string(*score) + " .* ada  " + replay)))
        << listing;

    // The recording replayed from its address ends on the screen nuv-headless gives it.
    const auto stored = server.Get((*entry)["replay"].AsString());
    ASSERT_EQ(stored.status, 200);
    const std::string file = Dir() + "/stored.rec";
    std::ofstream(file) << stored.body;
    const JsonValue report =
        JsonValue::Parse(CommandOutput("'" + std::string(NUV_BINARY_DIR) + "/nuv-headless' '" + file + "'"));
    // A row under the field takes the replay's state, so the field stays uncovered.
    Start("--replay " + replay);
    Tmux("resize-window -t game -x 80 -y 26");
    SendKeys("+++++++");
    std::string last;
    bool same = false;
    for (auto deadline = std::chrono::steady_clock::now() + kGameGuard;
         !same && std::chrono::steady_clock::now() < deadline;) {
        const std::vector<std::string> rows = Rows();
        same = rows.size() >= 24;
        for (std::size_t row = 0; same && row < 24; ++row) {
            std::string expected = report["screen"][row].AsString();
            while (!expected.empty() && expected.back() == ' ') expected.pop_back();
            std::string shown = rows[row];
            while (!shown.empty() && shown.back() == ' ') shown.pop_back();
            same = shown == expected;
        }
        if (!same) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(same) << CapturePane(false);
    SendKeys("q");
    ASSERT_TRUE(WaitForRecorded("code"));
}

TEST_F(TmuxServer, AGameQueuedWhileTheServerIsDownIsSentAtTheNextStart) {
    const std::string database = "sqlite:" + Dir() + "/scores.sqlite";
    auto server = std::make_unique<ServerProcess>(std::vector<std::string>{"--database", database});
    ASSERT_TRUE(server->Started());
    const int port = server->Port();
    const std::string address = Address(*server);
    Start("--server " + address + " --name bob");
    ASSERT_TRUE(WaitForPane("Difficulty level"));
    server->Stop(SIGTERM);
    server.reset();
    std::mt19937 random(36);
    const std::optional<int> score = PlayAGame(random);
    ASSERT_TRUE(score) << CapturePane(false);
    // In 80x25 the field shows what it always did; the title tells.
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         std::chrono::steady_clock::now() < deadline &&
         Display("#{pane_title}").find("not sent") == std::string::npos;) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_NE(Display("#{pane_title}").find("game 1 not sent: "), std::string::npos) << Display("#{pane_title}");
    SendKeys("n");
    ASSERT_TRUE(WaitForRecorded("code"));
    // Standard error at exit says it too.
    EXPECT_TRUE(WaitForPane("game 1 not sent: ", 10s)) << CapturePane(false);
    EXPECT_NE(NuvOutput("--scores").find("Waiting to be sent"), std::string::npos) << NuvOutput("--scores");

    // The server back on the same address: the next start sends what waits.
    ServerProcess back({"--database", database, "--listen", "127.0.0.1:" + std::to_string(port)});
    ASSERT_TRUE(back.Started());
    ASSERT_EQ(back.Port(), port);
    Start("--server " + address + " --name bob");
    const std::optional<JsonValue> entry = WaitForEntry(back, *score);
    ASSERT_TRUE(entry) << "the queued game of score " << *score << " was not sent";
    EXPECT_EQ((*entry)["name"].AsString(), "bob");
    ASSERT_TRUE(WaitForPane("Difficulty level"));
    SendKeys("Escape");
    ASSERT_TRUE(WaitForRecorded("code"));
    EXPECT_EQ(NuvOutput("--scores").find("Waiting to be sent"), std::string::npos) << NuvOutput("--scores");
}

TEST_F(TmuxServer, ARefusedGameIsSaidAndNotQueued) {
    const std::string database = "sqlite:" + Dir() + "/scores.sqlite";
    ASSERT_EQ(
        nuv::testing::RunProgram({nuv::testing::ServerProgram(), "--database", database, "--bar-name", "mallory"}), 0);
    ServerProcess server({"--database", database});
    ASSERT_TRUE(server.Started());
    Start("--server " + Address(server) + " --name mallory");
    std::mt19937 random(37);
    ASSERT_TRUE(PlayAGame(random)) << CapturePane(false);
    const std::string said = "game 1 not sent: the name \"mallory\" is barred from this table";
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         std::chrono::steady_clock::now() < deadline &&
         Display("#{pane_title}").find("not sent") == std::string::npos;) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_NE(Display("#{pane_title}").find(said), std::string::npos) << Display("#{pane_title}");
    SendKeys("n");
    ASSERT_TRUE(WaitForRecorded("code"));
    EXPECT_EQ(NuvOutput("--scores").find("Waiting to be sent"), std::string::npos) << NuvOutput("--scores");
}

TEST_F(TmuxServer, TheDailyGamePlaysTheSeedTheServerNames) {
    ServerProcess server({"--database", "sqlite:" + Dir() + "/scores.sqlite"});
    ASSERT_TRUE(server.Started());
    const auto daily = server.Get("/api/daily");
    ASSERT_EQ(daily.status, 200);
    const std::int64_t seed = JsonValue::Parse(daily.body)["seed"].AsInt();
    Start("--daily --server " + Address(server));
    ASSERT_TRUE(WaitForPane("Difficulty level"));
    EXPECT_EQ(Display("#{pane_title}"), "Today's game\n");
    SendKeys("Escape");
    ASSERT_TRUE(WaitForRecorded("code"));
    // The session's recording names the seed it played.
    std::string head;
    for (const auto& file : std::filesystem::directory_iterator(Dir() + "/state/nuv")) {
        if (file.path().filename().string().starts_with("session-")) {
            std::ifstream in(file.path());
            head.assign(std::istreambuf_iterator<char>(in), {});
        }
    }
    EXPECT_NE(head.find("\n# seed " + std::to_string(seed) + "\n"), std::string::npos) << head;

    // Unreachable (here named by NUV_SERVER): one line and exit 1, before the terminal is touched.
    const std::string refused = CommandOutput("(NUV_SERVER=http://127.0.0.1:1 '" + std::string(NUV_BINARY_DIR) +
                                              "/nuv' --daily; echo \"code $?\") 2>&1 </dev/null");
    EXPECT_TRUE(std::regex_search(refused, std::regex("^nuv: cannot reach [^\n]*\ncode 1\n$"))) << refused;
}

}  // namespace
}  // namespace nuv::e2e
