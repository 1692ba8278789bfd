// How often one client may submit: a bucket of tokens per client address,
// refilled at a steady rate. Each server process keeps its own buckets.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace nuv::server {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // `perMinute` requests a minute, up to `burst` at once; 0 per minute lets everything through.
    RateLimiter(int perMinute, int burst);

    // Empty when the client may go ahead (and a token is taken); else the
    // whole seconds after which the next token is there.
    std::optional<int> Take(const std::string& client, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };

    // Beyond this many clients, the buckets that have filled up again are let
    // go, and when none has, all of them.
    static constexpr std::size_t kMostClients = 10'000;

    double perSecond_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace nuv::server
