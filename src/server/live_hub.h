// Live games on one server: each game's stream of lines, held once, and the
// streams of its player and its watchers on WebSocket. A game is its
// recording sent line by line, with marks of the game's clock and of the
// player's pause and help between them; a watcher is sent every line from the
// first, so that it plays the game to now in the game's own code. The HTTP
// layer hands over each request that asks to be upgraded, with the socket it
// came on.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/rate_limiter.h"
#include "server/score_service.h"

namespace nuv::server {

struct LiveOptions {
    int gamesPerServer = 256;
    int gamesPerAddress = 4;
    int watchersPerServer = 4096;
    int watchersPerGame = 1024;
    int watchersPerAddress = 16;
    // How long a game stays live after its player's stream broke, for a resume.
    std::chrono::milliseconds grace{60'000};
};

// The bytes of one live game's messages, marks included: a submission's size.
inline constexpr std::size_t kLargestLiveGame = kLargestRecording;
// The longest message of a stream.
inline constexpr std::size_t kLargestLiveMessage = 4096;
// A watcher this far behind the newest message, once it was sent the session
// so far, is dropped: it cannot slow anyone, and holds nothing of its own.
inline constexpr std::size_t kMostBehind = 256 * 1024;
// The kernel's send buffer for a watcher's socket, so that what a watcher
// that reads nothing holds stays small.
inline constexpr int kWatcherSendBuffer = 64 * 1024;

// Stores the recording lines of a finished live game as a submission stores
// them (the name as CheckPlayerName keeps it), answering as a submission does.
using StoreLiveGame =
    std::function<void(std::string recording, std::string name, std::string client, std::function<void(Reply)>)>;

class LiveHub {
public:
    LiveHub(LiveOptions options, RateLimiter& submissions, StoreLiveGame store);
    ~LiveHub();
    LiveHub(const LiveHub&) = delete;
    LiveHub& operator=(const LiveHub&) = delete;

    // Whose pages may open streams, as ScoreService::AllowOrigins takes them.
    void AllowOrigins(std::vector<std::string> origins);

    // A request to upgrade, its body read: refused with the HTTP answer it
    // gives back, or taken over as a stream (and `stream` moved from). `keep`
    // is held as long as the stream lives, so that the connection counts
    // against its caps.
    std::optional<Reply> Upgrade(boost::beast::tcp_stream& stream,
                                 boost::beast::http::request<boost::beast::http::string_body>& message,
                                 const Request& request, std::shared_ptr<void> keep);

    // The answer to a plain request of a live path: the listing at /api/live.
    Reply Answer(std::string_view path);

    // The server stops: every stream is closed.
    void Stop();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace nuv::server
