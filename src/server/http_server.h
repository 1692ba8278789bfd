// The HTTP side of the server, on Boost.Beast: connections accepted on a few
// threads, each request read with limits on its header and body and a
// deadline for each, then handed to the score service. Stopping closes the
// listening socket and the idle connections and lets the requests in flight
// finish.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/forwarded_client.h"
#include "server/score_service.h"

namespace nuv::server {

class LiveHub;

struct HttpOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 8080;
    std::chrono::milliseconds headerTimeout{10'000};
    std::chrono::milliseconds bodyTimeout{10'000};
    // Proxies whose X-Forwarded-For names the client; empty: none is trusted.
    std::vector<ProxyRange> trustedProxies;
    // Connections open at once; one more is closed as soon as it is accepted,
    // so that neither memory nor descriptors grow with the number of clients.
    int connections = 1024;
    // Connections open at once from one client address (the socket's peer,
    // a trusted proxy excepted: its clients are told apart by the rate limit),
    // so that one client cannot take all of them.
    int connectionsPerAddress = 64;
    int threads = 2;
};

class HttpServer {
public:
    HttpServer(const HttpOptions& options, ScoreService& service);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; throws std::runtime_error with one line when it cannot.
    // Returns the address it listens on as "HOST:PORT".
    std::string Listen();
    // Takes the requests to upgrade to a live stream to `hub`; set before Run.
    void ServeLive(LiveHub& hub);
    // Serves until SIGTERM or SIGINT, then drains and returns.
    void Run();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace nuv::server
