// A small HTTP load generator for the score server's benchmarks: many
// kept-alive connections on Boost.Beast, each sending its next request as
// soon as the last is answered, for a set time, and the latency of every
// answer in a histogram. It talks only to loopback addresses (127.0.0.0/8)
// and stops by itself.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace nuv::bench {

// Latencies in microseconds, in buckets of about 1.6 % width: exact up to
// 64 µs, then 64 buckets for each doubling, enough for percentiles to the
// precision a benchmark quotes, in constant memory whatever the count.
class LatencyHistogram {
public:
    void Add(std::uint64_t micros);
    void Merge(const LatencyHistogram& other);
    std::uint64_t Count() const { return count_; }
    // The latency under which the fraction `p` (0 to 1) of the answers came, in ms.
    double PercentileMs(double p) const;
    double MaxMs() const { return static_cast<double>(max_) / 1000.0; }

private:
    static std::size_t Bucket(std::uint64_t micros);
    static std::uint64_t BucketTop(std::size_t bucket);
    std::vector<std::uint64_t> counts_ = std::vector<std::uint64_t>(64 * 40, 0);
    std::uint64_t count_ = 0;
    std::uint64_t max_ = 0;
};

struct LoadPlan {
    std::string host = "127.0.0.1";  // a loopback address only
    int port = 0;
    std::string target = "/";
    std::vector<std::pair<std::string, std::string>> headers;
    int connections = 50;
    // Answers in the first `warmUp` are not counted: the connections are
    // still being opened then.
    std::chrono::milliseconds warmUp{500};
    std::chrono::milliseconds duration{3000};
    int threads = 4;
};

struct LoadResult {
    LatencyHistogram latencies;  // of the answers 2xx and 3xx, in the measured time
    std::uint64_t answered = 0;
    std::uint64_t failed = 0;  // other statuses, and connections that failed or were closed
    double seconds = 0;        // the measured time
    std::uint64_t bytesReceived = 0;
};

// Runs the plan; throws std::invalid_argument for a host outside 127.0.0.0/8.
LoadResult RunLoad(const LoadPlan& plan);

}  // namespace nuv::bench
