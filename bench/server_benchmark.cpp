// The score server's figures, measured over 127.0.0.1 in one run:
//  - recordings verified a second by one worker, for a typical game (a few
//    thousand ticks) and for a long one (the most the limit of play allows),
//    and by several workers side by side in one process;
//  - the 50th and 99th percentile of latency for submissions and for
//    /api/scores with 200 concurrent clients, on SQLite and on PostgreSQL;
//  - the server's peak memory under that load;
//  - the CPU of the worst recordings one can send (1 MiB of keys waiting at
//    one moment, the most input the budget lets through, ten hours of play),
//    replayed by one worker, and the answer to four of them sent at once
//    while another client asks for the table.
//
//   nuv_server_benchmark [--quick]
//
// Exits non-zero when a goal is missed: a typical game under 5 ms of one
// core, /api/scores under 20 ms at the 99th percentile, every hostile
// recording answered within 1 s of one core.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "process_cpu.h"
#include "server/game_verifier.h"
#include "support/postgres_cluster.h"
#include "support/recordings.h"
#include "support/server_process.h"

namespace {

using nuv::bench::CpuSeconds;
using nuv::bench::ThreadCpuSeconds;

using namespace nuv::testing;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Verifies on `workers` threads at once, each `rounds` times; recordings a second per worker.
double VerifiedPerWorkerSecond(const std::string& recording, int workers, int rounds) {
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i) {
        threads.emplace_back([&] {
            for (int round = 0; round < rounds; ++round) {
                if (nuv::server::Verify(recording).games.empty()) std::abort();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    return rounds / Seconds(Clock::now() - start);
}

struct Latencies {
    double p50Ms = 0;
    double p99Ms = 0;
    int failed = 0;
};

// `clients` threads at once, each making `each` calls; `call(client, k)` gives the status.
template <typename Call>
Latencies Measure(int clients, int each, Call call) {
    std::vector<std::vector<double>> times(static_cast<std::size_t>(clients));
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            for (int k = 0; k < each; ++k) {
                const auto start = Clock::now();
                const int status = call(c, k);
                times[static_cast<std::size_t>(c)].push_back(Seconds(Clock::now() - start) * 1000.0);
                if (status != 200 && status != 201) ++failed;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<double> all;
    for (const auto& some : times) all.insert(all.end(), some.begin(), some.end());
    std::sort(all.begin(), all.end());
    Latencies latencies;
    latencies.p50Ms = all[all.size() / 2];
    latencies.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    latencies.failed = failed;
    return latencies;
}

// The peak resident memory of a process, from /proc.
long PeakMemoryKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    }
    return -1;
}

struct Hostile {
    const char* what;
    std::string recording;
};

std::vector<Hostile> HostileRecordings() {
    return {
        {"1 MiB of '1 a' lines, all waiting at one moment", WaitingKeysRecording(262'000, 262'000)},
        {"1 MiB of keys, 500 lines a millisecond", WaitingKeysRecording(150'000, 500)},
        {"the most input the budget takes: 200,000 events waiting", WaitingKeysRecording(100'000, 500)},
        {"200,000 events, one line a millisecond, in play and after", WaitingKeysRecording(100'000, 1)},
        {"ten hours of play, games back to back", LongRecording(7)},
    };
}

// Each hostile recording replayed on this thread: its CPU, and what it is answered.
bool HostileCpu() {
    bool met = true;
    for (const Hostile& hostile : HostileRecordings()) {
        const double start = ThreadCpuSeconds();
        const nuv::server::VerifiedGames verified = nuv::server::Verify(hostile.recording);
        const double cpu = ThreadCpuSeconds() - start;
        std::printf("hostile: %-56s %7zu bytes  %.3f s of CPU  %s\n", hostile.what, hostile.recording.size(), cpu,
                    verified.error.empty() ? (std::to_string(verified.games.size()) + " games").c_str()
                                           : verified.error.c_str());
        if (cpu >= 1.0) {
            std::printf("GOAL MISSED: a hostile recording answered within 1 s of one core\n");
            met = false;
        }
    }
    return met;
}

// Four of each hostile recording sent at once to a server with one worker, while
// another client reads the table: the slowest answer of each, and of the reads.
void HostileOverHttp(const std::string& database) {
    ServerProcess server({"--database", database, "--rate", "0", "--workers", "1"});
    if (!server.Started()) return;
    const int port = server.Port();
    for (const Hostile& hostile : HostileRecordings()) {
        std::atomic<bool> sending{true};
        double slowestRead = 0;
        int reads = 0;
        std::thread reader([&] {
            while (sending) {
                const auto start = Clock::now();
                if (HttpCall(port, "GET", "/api/scores?speed=5").status != 200) std::abort();
                slowestRead = std::max(slowestRead, Seconds(Clock::now() - start) * 1000.0);
                ++reads;
            }
        });
        const std::vector<Submission> four(4, Submission{"/api/games?name=bench", hostile.recording});
        const auto start = Clock::now();
        const std::vector<HttpAnswer> answers = PostInParallel(port, four);
        const double wall = Seconds(Clock::now() - start);
        sending = false;
        reader.join();
        std::printf("hostile over HTTP: %-56s 4 at once answered %d in %.3f s; %d reads meanwhile, slowest %.2f ms\n",
                    hostile.what, answers[0].status, wall, reads, slowestRead);
    }
}

// The CPU seconds of the processes, those that are still there.
double CpuSeconds(const std::vector<int>& pids) {
    double total = 0;
    for (const int pid : pids) total += CpuSeconds(pid);
    return total;
}

// `databaseProcesses`: those of the database server, whose CPU is counted
// beside the server's (none for SQLite, which runs in the server); asked for
// once the submissions have made the server's connections.
bool LoadOn(const std::string& name, const std::string& database, bool quick, int& seedBase,
            const std::function<std::vector<int>()>& databaseProcesses = {}) {
    constexpr int kClients = 200;
    const int submissionsEach = quick ? 1 : 5;
    const int readsEach = quick ? 5 : 50;
    // Every client comes from 127.0.0.1: the cap per address is raised above them.
    ServerProcess server({"--database", database, "--rate", "0", "--queue", "1000", "--per-address", "1024"});
    if (!server.Started()) return false;
    const int port = server.Port();
    const Latencies submissions = Measure(kClients, submissionsEach, [&](int client, int k) {
        const auto seed = static_cast<std::uint32_t>(seedBase + client * submissionsEach + k);
        return HttpCall(port, "POST", "/api/games?name=bench", StandingRecording(seed, 10)).status;
    });
    seedBase += kClients * submissionsEach;
    const double cpuBefore = CpuSeconds(server.Pid());
    const std::vector<int> databasePids = databaseProcesses ? databaseProcesses() : std::vector<int>();
    const double databaseBefore = CpuSeconds(databasePids);
    const auto readStart = Clock::now();
    const Latencies scores =
        Measure(kClients, readsEach, [&](int, int) { return HttpCall(port, "GET", "/api/scores?speed=5").status; });
    const double readWall = Seconds(Clock::now() - readStart);
    const double readCpu = CpuSeconds(server.Pid()) - cpuBefore;
    const double readCpuMs = readCpu * 1000.0 / (kClients * readsEach);
    const double databaseCpu = CpuSeconds(databasePids) - databaseBefore;
    const long peak = PeakMemoryKiB(server.Pid());
    std::printf("%-10s submissions  p50 %7.2f ms  p99 %7.2f ms  (%d clients x %d, %d failed)\n", name.c_str(),
                submissions.p50Ms, submissions.p99Ms, kClients, submissionsEach, submissions.failed);
    std::printf("%-10s /api/scores  p50 %7.2f ms  p99 %7.2f ms  (%d clients x %d, %d failed)\n", name.c_str(),
                scores.p50Ms, scores.p99Ms, kClients, readsEach, scores.failed);
    std::printf(
        "%-10s /api/scores  %.0f calls a second; the server's CPU %.3f ms a call; cores busy: %.2f the "
        "server's, %.2f the database's\n",
        name.c_str(), kClients * readsEach / readWall, readCpuMs, readCpu / readWall, databaseCpu / readWall);
    std::printf("%-10s peak memory of the server: %ld KiB\n", name.c_str(), peak);
    const bool met = scores.p99Ms < 20.0 && submissions.failed == 0 && scores.failed == 0;
    if (!met && !quick) std::printf("%-10s GOAL MISSED: /api/scores p99 under 20 ms, no failed call\n", name.c_str());
    return met || quick;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::string_view(argv[1]) == "--quick";
    bool met = true;

    const std::string typical = StandingRecording(7, 10);
    const std::string longest = LongRecording(7);
    const auto typicalGames = nuv::server::Verify(typical).games;
    std::int64_t typicalTicks = 0;
    for (const auto& game : typicalGames) typicalTicks += game.ticks;
    std::int64_t longTicks = 0;
    for (const auto& game : nuv::server::Verify(longest).games) longTicks += game.ticks;
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    const int side = static_cast<int>(std::min(4U, cores));
    const double typicalRate = VerifiedPerWorkerSecond(typical, 1, quick ? 50 : 2000);
    std::printf("verify, typical game (%zu games, %lld ticks): %8.0f recordings/s per worker, %.3f ms each\n",
                typicalGames.size(), static_cast<long long>(typicalTicks), typicalRate, 1000.0 / typicalRate);
    std::printf("verify, long game (%lld ticks):              %8.2f recordings/s per worker\n",
                static_cast<long long>(longTicks), VerifiedPerWorkerSecond(longest, 1, quick ? 1 : 10));
    std::printf("verify, typical game, %d workers side by side: %8.0f recordings/s per worker\n", side,
                VerifiedPerWorkerSecond(typical, side, quick ? 50 : 2000));
    if (1000.0 / typicalRate >= 5.0 && !quick) {
        std::printf("GOAL MISSED: a typical game verified in under 5 ms\n");
        met = false;
    }

    met = HostileCpu() && met;
    HostileOverHttp("sqlite:" + FreshFolder("hostile") + "/scores.sqlite");

    int seedBase = 1000;
    met = LoadOn("sqlite", "sqlite:" + FreshFolder("bench") + "/scores.sqlite", quick, seedBase) && met;
    std::unique_ptr<PostgresCluster> cluster = PostgresCluster::Start("bench");
    if (cluster) {
        met = LoadOn("postgresql", cluster->NewDatabase("bench"), quick, seedBase,
                     [&] { return cluster->Processes(); }) &&
              met;
    } else {
        std::printf("postgresql: not installed here, not measured\n");
    }
    return met ? 0 : 1;
}
