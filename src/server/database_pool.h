// The threads that make the database's calls, apart from the threads that
// serve connections, so that a database that is slow or stuck holds up only
// the requests that need it. The queue is bounded, and a call that waited in
// it past its limit is not made at all: its answer says the database is not
// keeping up, in the time the client was promised.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nuv::server {

class DatabasePool {
public:
    // `wait`: how long a call may wait in the queue for a thread.
    DatabasePool(int threads, std::size_t queueLength, std::chrono::milliseconds wait);
    ~DatabasePool();
    DatabasePool(const DatabasePool&) = delete;
    DatabasePool& operator=(const DatabasePool&) = delete;

    // Queues `call` for the next free thread; that thread runs `late` instead
    // when the call waited past the limit. False, and neither runs, when the
    // queue is full or the pool stops.
    bool TryPost(std::function<void()> call, std::function<void()> late);
    // Lets the queued calls finish, then ends the threads.
    void Stop();

private:
    using Clock = std::chrono::steady_clock;
    struct Queued {
        std::function<void()> call;
        std::function<void()> late;
        Clock::time_point until;
    };

    void Work();

    std::size_t queueLength_;
    std::chrono::milliseconds wait_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Queued> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace nuv::server
