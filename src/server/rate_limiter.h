// How often one client may submit: a bucket of tokens per client address,
// refilled at a steady rate. Each server process keeps its own buckets, at
// most kMostClients of them: past that, the least recently used one is let go.
#pragma once

#include <chrono>
#include <cstddef>
#include <list>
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

public:
    // Beyond this many clients, a new one takes the bucket of the one seen
    // longest ago: a client that keeps coming keeps its count, and one that has
    // been away long enough has most likely filled up again anyway.
    static constexpr std::size_t kMostClients = 10'000;

private:
    struct Entry {
        Bucket bucket;
        std::list<std::string>::iterator use;  // its place in uses_
    };

    double perSecond_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> buckets_;
    std::list<std::string> uses_;  // the clients, the most recently seen first
};

}  // namespace nuv::server
