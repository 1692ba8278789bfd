// What a session sent game by game costs, over 127.0.0.1 on SQLite: the
// bytes sent (each line once, as continuations of the stored recording),
// against sending the whole session after each game; and the server's CPU,
// since each continuation replays the whole session from its first line.
//
//   nuv_server_session_benchmark [--quick | --games N]
//
// Each session is games of standing still (about 207 ticks each) on one seed,
// one every ten seconds of the game's clock, as LongRecording has them.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "process_cpu.h"
#include "server/game_verifier.h"
#include "support/server_process.h"

namespace {

using nuv::bench::CpuSeconds;
using nuv::bench::ThreadCpuSeconds;

using namespace nuv::testing;

// The session's text once each of its games has ended, up to the key that
// starts the next.
std::vector<std::string> SessionSoFar(std::uint32_t seed, int games) {
    std::string text = "# nuv recording 1\n# seed " + std::to_string(seed) + "\n# speed 5\n200 Right\n";
    std::vector<std::string> parts;
    for (int game = 1; game < games; ++game) {
        parts.push_back(text);
        text += std::to_string(game * 10'000) + " Enter\n";
        text += std::to_string(game * 10'000 + 200) + " Right\n";
    }
    parts.push_back(text);
    return parts;
}

bool SendSession(const ServerProcess& server, int games, std::uint32_t seed) {
    const std::vector<std::string> parts = SessionSoFar(seed, games);
    std::size_t sent = 0;
    std::size_t wholeEachTime = 0;
    double firstCpu = 0;
    double lastCpu = 0;
    const double start = CpuSeconds(server.Pid());
    std::string target = "/api/games?name=bench";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string lines = parts[i].substr(i == 0 ? 0 : parts[i - 1].size());
        const double before = CpuSeconds(server.Pid());
        const HttpAnswer answer = server.Post(target, lines);
        const double cpu = CpuSeconds(server.Pid()) - before;
        if (answer.status != 201) {
            std::printf("game %zu of %d: answered %d %s\n", i + 1, games, answer.status, answer.body.c_str());
            return false;
        }
        target = "/api/games?name=bench&continues=" + nlohmann::json::parse(answer.body)["session"].dump();
        sent += lines.size();
        wholeEachTime += parts[i].size();
        (i == 0 ? firstCpu : lastCpu) = cpu;
    }
    const double total = CpuSeconds(server.Pid()) - start;
    // The replay alone of the whole session, as the last continuation makes it.
    const double replayStart = ThreadCpuSeconds();
    if (nuv::server::Verify(parts.back()).games.size() != static_cast<std::size_t>(games)) return false;
    const double replay = ThreadCpuSeconds() - replayStart;
    std::printf(
        "session of %4d games (%7zu bytes): sent %7zu bytes game by game (the whole after each game: %10zu); "
        "server CPU %.3f s in all, the first game %.3f s, the last %.3f s (its replay alone %.3f s)\n",
        games, parts.back().size(), sent, wholeEachTime, total, firstCpu, lastCpu, replay);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::string_view(argv[1]) == "--quick";
    std::vector<int> sessions = quick ? std::vector<int>{10} : std::vector<int>{10, 100, 1000};
    if (argc > 2 && std::string_view(argv[1]) == "--games") sessions = {std::stoi(argv[2])};
    ServerProcess server({"--database", "sqlite:" + FreshFolder("session_bench") + "/scores.sqlite", "--rate", "0",
                          "--storage-per-day", "0"});
    if (!server.Started()) return 1;
    std::uint32_t seed = 100;
    for (const int games : sessions) {
        if (!SendSession(server, games, seed++)) return 1;
    }
    return 0;
}
