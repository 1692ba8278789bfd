// The answer of /healthz, given at once whatever the database does: one probe
// at a time (a write that commits, through the store) runs on a thread of its
// own, never behind the database's queue, and a request waits for it only so
// long. A probe already in flight for that long means the database is stuck.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/score_store.h"

namespace nuv::server {

class HealthCheck {
public:
    using Clock = std::chrono::steady_clock;
    // How long a request waits for its probe.
    static constexpr std::chrono::milliseconds kWait{2000};
    // How long a probe that found the database well answers the requests
    // that follow it, so that a flood of them costs a write a second. A
    // problem is probed again at the next request, to see the database back.
    static constexpr std::chrono::milliseconds kFresh{1000};

    explicit HealthCheck(ScoreStore& store);
    ~HealthCheck();
    HealthCheck(const HealthCheck&) = delete;
    HealthCheck& operator=(const HealthCheck&) = delete;

    // Calls `done`, within kWait, with why the database cannot be used, or
    // with nothing when it answers and takes a write.
    void Check(std::function<void(std::optional<std::string>)> done);

private:
    struct Waiter {
        std::uint64_t probe;  // the probe whose finding it waits for
        Clock::time_point until;
        std::function<void(std::optional<std::string>)> done;
    };

    void Probe();
    void Answer();

    ScoreStore& store_;
    std::mutex mutex_;
    std::condition_variable wanted_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::uint64_t started_ = 0;   // probes asked for
    std::uint64_t finished_ = 0;  // probes done
    Clock::time_point startedAt_;
    Clock::time_point finishedAt_;
    std::optional<std::string> problem_;
    std::vector<Waiter> waiters_;
    std::thread prober_;
    std::thread answerer_;
};

}  // namespace nuv::server
