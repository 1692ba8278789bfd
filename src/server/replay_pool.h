// The workers that replay submitted recordings, behind a queue of limited
// length: a submission that finds the queue full is refused at once instead
// of waiting without bound.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nuv::server {

class ReplayPool {
public:
    ReplayPool(int workers, std::size_t queueLength);
    ~ReplayPool();
    ReplayPool(const ReplayPool&) = delete;
    ReplayPool& operator=(const ReplayPool&) = delete;

    // Queues the job for the next free worker; false when the queue is full or the pool stops.
    bool TryPost(std::function<void()> job);
    // Lets the queued jobs finish, then ends the workers.
    void Stop();

private:
    void Work();

    std::size_t queueLength_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace nuv::server
