// Live games on one nuv-server, over 127.0.0.1 in one run:
//  - 1,000 watchers of one live game;
//  - 100 live games with 10 watchers each.
// Each player streams a session of the recorder's own lines at real-time
// pace (the game's clock): a key every 250 ms for the run's seconds, ENTER at
// each game's replay prompt for the next game, the recorder's check lines at
// their clock (each final one stored by the server), and a `!clock` mark for
// each 100 ms with no line, as docs/server.md lets a player send them. The
// watchers join before the first line. For each run: the time from a line's send by the player to its
// receipt by each watcher (p50, p99, max), the server's CPU over the stream
// (utime + stime of /proc/PID/stat) and memory (VmRSS, VmHWM), and the bytes
// a second each watcher receives (the messages and their frame headers).
//
//   nuv_live_benchmark [--seconds S]
//
// A watcher's draw is the page's or the terminal's work, not the server's:
// this measures receipt. The server's caps are raised by their options. It
// talks only to 127.0.0.1 and stops by itself: a run that has not ended a
// minute past its stream is given up. Exits non-zero when a goal is missed:
// p99 under 100 ms at 1,000 watchers, under 1 KB a second per watcher.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "process_cpu.h"
#include "support/recorded_game.h"
#include "support/server_process.h"

namespace {

using nuv::bench::CpuSeconds;

using namespace nuv::testing;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// 1,000 watchers and the server's side of them need more descriptors than a
// shell's usual soft limit; the server started after this inherits it.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// One message of a player's stream and the game's clock it is sent at.
struct Message {
    std::string text;
    int ms = 0;
};

// The clock a recording line is written at: a key line's time, a check
// line's `clock`, and for the head the time before it.
int LineMs(const std::string& line, int before) {
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') return std::stoi(line);
    const std::size_t clock = line.find(" clock ");
    if (line.rfind("# check", 0) == 0 && clock != std::string::npos) return std::stoi(line.substr(clock + 7));
    return before;
}

// The clock of the recording's final check line of game `game`, if any.
std::optional<int> FinalClock(const std::string& recording, int game) {
    const std::size_t at = recording.find("# check final game " + std::to_string(game) + " ");
    if (at == std::string::npos) return std::nullopt;
    return LineMs(recording.substr(at, recording.find('\n', at) - at), 0);
}

// A session recorded as a player who keeps moving plays it: a key every
// 250 ms up to `seconds`, and when a game ends before then, ENTER a second
// after at the replay prompt for the next game.
std::string SessionFor(std::uint32_t seed, int seconds) {
    static constexpr const char* kKeys[] = {"Right", "Down", "Left", "Up"};
    std::string played = "10 5\n";
    int from = 250;
    for (int game = 1;; ++game) {
        std::string script = played;
        for (int ms = from, i = 0; ms <= seconds * 1000; ms += 250, ++i) {
            script += std::to_string(ms) + " " + kKeys[i % 4] + "\n";
        }
        const std::string recording = RecordGame(script, seed);
        const std::optional<int> final = FinalClock(recording, game);
        if (!final || *final + 1000 > seconds * 1000) return recording;
        for (int ms = from, i = 0; ms < *final; ms += 250, ++i)
            played += std::to_string(ms) + " " + kKeys[i % 4] + "\n";
        played += std::to_string(*final + 1000) + " Enter\n";
        from = *final + 1250;
    }
}

// The session's lines, and a mark of the clock for each 100 ms between
// them with no line.
std::vector<Message> StreamFor(std::uint32_t seed, int seconds) {
    std::vector<Message> stream;
    std::istringstream lines(SessionFor(seed, seconds));
    int last = 0;
    for (std::string line; std::getline(lines, line);) {
        const int ms = std::max(LineMs(line, last), last);
        for (int mark = (last / 100 + 1) * 100; mark < ms; mark += 100)
            stream.push_back({"!clock " + std::to_string(mark), mark});
        stream.push_back({line, ms});
        last = ms;
    }
    return stream;
}

// The bytes of a server's frame for a message: unmasked, a 2-byte header
// up to 125 bytes, 4 up to 65535.
std::size_t FrameBytes(std::size_t payload) { return payload + (payload < 126 ? 2 : 4); }

// Each message goes out at once: with Nagle's wait, a player's second small
// frame waits for the server's delayed acknowledgement of the first (some
// 40 ms), which the measurement would charge to the server.
void NoDelay(websocket::stream<beast::tcp_stream>& socket) {
    beast::error_code ignored;
    beast::get_lowest_layer(socket).socket().set_option(tcp::no_delay(true), ignored);
}

// What the watchers of one run gathered, merged under a lock at their end.
struct Gathered {
    std::mutex mutex;
    std::vector<std::int64_t> latenciesUs;
    std::uint64_t bytes = 0;
    std::atomic<int> joined{0};
    std::atomic<int> ended{0};
    std::atomic<int> failed{0};
};

// One game's stream, with the time each message was sent (0 until then).
struct Game {
    std::vector<Message> stream;
    std::unique_ptr<std::atomic<std::int64_t>[]> sentNs;
    std::string watch;
};

class Watcher : public std::enable_shared_from_this<Watcher> {
public:
    Watcher(net::io_context& io, Game& game, Gathered& gathered) : socket_(io), game_(game), gathered_(gathered) {}

    void Start(int port) {
        auto self = shared_from_this();
        beast::get_lowest_layer(socket_).async_connect(
            tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)),
            [self, port](beast::error_code error) {
                if (error) return self->Fail();
                NoDelay(self->socket_);
                self->socket_.async_handshake("127.0.0.1:" + std::to_string(port), self->game_.watch,
                                              [self](beast::error_code e) { e ? self->Fail() : self->Read(); });
            });
    }

private:
    void Read() {
        auto self = shared_from_this();
        socket_.async_read(buffer_, [self](beast::error_code error, std::size_t size) {
            if (error) return self->Finish();
            self->Took(size);
            self->buffer_.consume(size);
            self->Read();
        });
    }

    void Took(std::size_t size) {
        const std::int64_t now = NowNs();
        bytes_ += FrameBytes(size);
        const std::string_view text(static_cast<const char*>(buffer_.data().data()), size);
        if (!headed_) {
            headed_ = true;
            next_ = nlohmann::json::parse(text, nullptr, false).value("held", std::size_t{0});
            ++gathered_.joined;
            return;
        }
        if (text.rfind("{\"ended\"", 0) == 0 || next_ >= game_.stream.size()) return;
        const std::int64_t sent = game_.sentNs[next_++].load();
        if (sent > 0) latencies_.push_back((now - sent) / 1000);
    }

    void Fail() {
        ++gathered_.failed;
        Finish();
    }

    void Finish() {
        std::lock_guard lock(gathered_.mutex);
        gathered_.latenciesUs.insert(gathered_.latenciesUs.end(), latencies_.begin(), latencies_.end());
        gathered_.bytes += bytes_;
        ++gathered_.ended;
    }

    websocket::stream<beast::tcp_stream> socket_;
    beast::flat_buffer buffer_;
    Game& game_;
    Gathered& gathered_;
    bool headed_ = false;
    std::size_t next_ = 0;
    std::uint64_t bytes_ = 0;
    std::vector<std::int64_t> latencies_;
};

class Player : public std::enable_shared_from_this<Player> {
public:
    Player(net::io_context& io, Game& game) : socket_(io), timer_(io), game_(game) {}

    std::atomic<bool> ready{false};
    std::atomic<bool> done{false};
    std::atomic<bool> failed{false};

    void Open(int port, const std::string& name) {
        auto self = shared_from_this();
        beast::get_lowest_layer(socket_).async_connect(
            tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)),
            [self, port, name](beast::error_code error) {
                if (error) return self->Fail("connect");
                NoDelay(self->socket_);
                self->socket_.async_handshake("127.0.0.1:" + std::to_string(port), "/api/live/play?name=" + name,
                                              [self](beast::error_code e) {
                                                  if (e) return self->Fail("handshake");
                                                  self->ReadFirst();
                                              });
            });
    }

    // Sends the stream from `startNs` on, each message at its clock.
    void Play(std::int64_t startNs) {
        net::post(socket_.get_executor(), [self = shared_from_this(), startNs] {
            self->start_ = startNs;
            self->Schedule();
        });
    }

private:
    void Fail(const char* what) {
        std::fprintf(stderr, "a player's %s failed\n", what);
        failed = true;
        done = true;
    }

    void ReadFirst() {
        socket_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t size) {
            if (error) return self->Fail("first read");
            const auto first = nlohmann::json::parse(beast::buffers_to_string(self->buffer_.data()), nullptr, false);
            self->buffer_.consume(size);
            if (!first.contains("watch")) return self->Fail("first message");
            self->game_.watch = first["watch"].get<std::string>();
            self->ready = true;
            self->ReadAnswers();
        });
    }

    // The acknowledgements and stored games; an error ends the run's figures.
    void ReadAnswers() {
        socket_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t size) {
            if (error) {
                self->done = true;
                return;
            }
            const std::string text = beast::buffers_to_string(self->buffer_.data());
            self->buffer_.consume(size);
            if (text.find("\"error\"") != std::string::npos) {
                std::fprintf(stderr, "a player was answered %s\n", text.c_str());
                self->failed = true;
            }
            self->ReadAnswers();
        });
    }

    void Schedule() {
        if (next_ >= game_.stream.size()) return Finish();
        timer_.expires_at(Clock::time_point(std::chrono::nanoseconds(start_)) +
                          std::chrono::milliseconds(game_.stream[next_].ms));
        timer_.async_wait([self = shared_from_this()](beast::error_code error) {
            if (error) return;
            const int ms = self->game_.stream[self->next_].ms;
            while (self->next_ < self->game_.stream.size() && self->game_.stream[self->next_].ms == ms) {
                self->game_.sentNs[self->next_].store(NowNs());
                self->queue_.push_back(self->game_.stream[self->next_++].text);
            }
            self->Write();
            self->Schedule();
        });
    }

    void Write() {
        if (writing_ || queue_.empty()) return;
        writing_ = true;
        socket_.text(true);
        socket_.async_write(net::buffer(queue_.front()),
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                                self->writing_ = false;
                                if (error) return self->Fail("write");
                                self->queue_.pop_front();
                                self->Write();
                                if (self->queue_.empty() && self->closing_) self->Close();
                            });
    }

    void Finish() {
        closing_ = true;
        if (!writing_ && queue_.empty()) Close();
    }

    void Close() {
        socket_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
    }

    websocket::stream<beast::tcp_stream> socket_;
    net::steady_timer timer_;
    beast::flat_buffer buffer_;
    Game& game_;
    std::deque<std::string> queue_;
    std::size_t next_ = 0;
    std::int64_t start_ = 0;
    bool writing_ = false;
    bool closing_ = false;
};

// The client's threads, each with a loop of its own.
class ClientThreads {
public:
    explicit ClientThreads(int count) {
        for (int i = 0; i < count; ++i) loops_.push_back(std::make_unique<Loop>());
        for (auto& loop : loops_) loop->thread = std::thread([&io = loop->io] { io.run(); });
    }
    ~ClientThreads() {
        for (auto& loop : loops_) {
            loop->guard.reset();
            loop->io.stop();
            loop->thread.join();
        }
    }
    net::io_context& Next() { return loops_[next_++ % loops_.size()]->io; }

private:
    struct Loop {
        net::io_context io;
        net::executor_work_guard<net::io_context::executor_type> guard = net::make_work_guard(io);
        std::thread thread;
    };
    std::vector<std::unique_ptr<Loop>> loops_;
    std::size_t next_ = 0;
};

// A field of /proc/PID/status in kB.
long StatusKb(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

// Waits for `reached` until the deadline; false past it.
template <typename Reached>
bool WaitFor(Reached reached, std::chrono::seconds within) {
    const auto end = Clock::now() + within;
    while (!reached()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct Outcome {
    bool finished = false;
    double p99Ms = 0;
    double bytesPerSecond = 0;
};

Outcome Run(const char* what, int games, int watchersPerGame, int seconds) {
    Outcome outcome;
    const int watchers = games * watchersPerGame;
    const std::string cap = std::to_string(watchers + games + 1000);
    ServerProcess server({"--database", "sqlite:" + FreshFolder("live") + "/live.sqlite", "--rate", "0",
                          "--connections", cap, "--per-address", cap, "--watchers", cap, "--watchers-per-game", cap,
                          "--watch-per-address", cap, "--live-games", cap, "--live-per-address", cap});
    if (!server.Started()) return outcome;
    std::vector<Game> played(static_cast<std::size_t>(games));
    for (int i = 0; i < games; ++i) {
        Game& game = played[static_cast<std::size_t>(i)];
        game.stream = StreamFor(static_cast<std::uint32_t>(100 + i), seconds);
        game.sentNs = std::make_unique<std::atomic<std::int64_t>[]>(game.stream.size());
    }
    const long rssIdle = StatusKb(server.Pid(), "VmRSS");
    Gathered gathered;
    {
        ClientThreads threads(4);
        // After the threads, so that their loops hold the last of each player.
        std::vector<std::shared_ptr<Player>> players;
        for (int i = 0; i < games; ++i) {
            players.push_back(std::make_shared<Player>(threads.Next(), played[static_cast<std::size_t>(i)]));
            players.back()->Open(server.Port(), "bench" + std::to_string(i + 1));
        }
        auto allReady = [&] {
            return std::all_of(players.begin(), players.end(), [](const auto& p) { return p->ready || p->failed; });
        };
        if (!WaitFor(allReady, std::chrono::seconds(60))) return outcome;
        const long rssGames = StatusKb(server.Pid(), "VmRSS");
        for (Game& game : played) {
            for (int w = 0; w < watchersPerGame; ++w) {
                std::make_shared<Watcher>(threads.Next(), game, gathered)->Start(server.Port());
            }
        }
        if (!WaitFor([&] { return gathered.joined + gathered.failed >= watchers; }, std::chrono::seconds(60))) {
            std::printf("%s: the watchers did not all join within a minute\n", what);
            return outcome;
        }
        const long rssWatched = StatusKb(server.Pid(), "VmRSS");
        const double cpuBefore = CpuSeconds(server.Pid());
        const std::int64_t start = NowNs() + 100'000'000;
        for (auto& player : players) player->Play(start);
        const int streamMs = played.front().stream.back().ms;
        std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(start)) +
                                      std::chrono::milliseconds(streamMs + 200));
        const double cpu = CpuSeconds(server.Pid()) - cpuBefore;
        const double wall = (streamMs + 200) / 1000.0;
        const long rssEnd = StatusKb(server.Pid(), "VmRSS");
        const bool ended = WaitFor([&] { return gathered.ended >= watchers; }, std::chrono::seconds(60));
        const long hwm = StatusKb(server.Pid(), "VmHWM");
        if (!ended) {
            std::printf("%s: the watchers' streams did not end within a minute of the stream\n", what);
            return outcome;
        }
        std::vector<std::int64_t>& latencies = gathered.latenciesUs;
        std::sort(latencies.begin(), latencies.end());
        auto at = [&](double q) {
            return latencies.empty() ? 0.0 : latencies[static_cast<std::size_t>(q * (latencies.size() - 1))] / 1000.0;
        };
        std::size_t messages = 0;
        for (const Game& game : played) messages += game.stream.size();
        outcome.p99Ms = at(0.99);
        outcome.bytesPerSecond = static_cast<double>(gathered.bytes) / watchers / wall;
        const bool anyFailed =
            std::any_of(players.begin(), players.end(), [](const auto& p) { return p->failed.load(); });
        std::printf(
            "%s: %d game(s) x %d watchers, %zu messages streamed over %.1f s, %zu receipts, %d watcher(s) failed%s\n",
            what, games, watchersPerGame, messages, wall, latencies.size(), gathered.failed.load(),
            anyFailed ? ", a player failed" : "");
        std::printf("  send to receipt  p50 %.2f ms  p99 %.2f ms  max %.2f ms\n", at(0.5), at(0.99),
                    latencies.empty() ? 0.0 : latencies.back() / 1000.0);
        std::printf("  server CPU %.2f s over %.1f s (%.1f %% of one core)\n", cpu, wall, 100.0 * cpu / wall);
        std::printf(
            "  server VmRSS idle %ld kB, with the games %ld kB, with the watchers %ld kB, at the stream's end "
            "%ld kB; VmHWM %ld kB\n",
            rssIdle, rssGames, rssWatched, rssEnd, hwm);
        std::printf("  %.1f kB per watcher joined; %.0f bytes a second per watcher (%llu bytes in all)\n",
                    static_cast<double>(rssWatched - rssGames) / watchers, outcome.bytesPerSecond,
                    static_cast<unsigned long long>(gathered.bytes));
        outcome.finished = gathered.failed == 0 && !anyFailed && !latencies.empty();
    }
    return outcome;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 30;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--seconds" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            seconds = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: nuv_live_benchmark [--seconds S]\n");
            return 2;
        }
    }
    RaiseDescriptorLimit();
    bool met = true;
    auto goal = [&](bool reached, const char* text) {
        if (!reached) std::printf("GOAL MISSED: %s\n", text);
        met = met && reached;
    };
    const Outcome one = Run("one game", 1, 1000, seconds);
    goal(one.finished, "1,000 watchers of one game: every watcher and the player to the end");
    goal(one.p99Ms < 100.0, "p99 under 100 ms at 1,000 watchers");
    goal(one.bytesPerSecond < 1024.0, "under 1 KB a second per watcher, one game");
    const Outcome many = Run("100 games", 100, 10, seconds);
    goal(many.finished, "100 games with 10 watchers each: every watcher and player to the end");
    goal(many.bytesPerSecond < 1024.0, "under 1 KB a second per watcher, 100 games");
    return met ? 0 : 1;
}
