#include "server/replay_pool.h"

#include <exception>
#include <string>

#include "server/server_log.h"

namespace nuv::server {

ReplayPool::ReplayPool(int workers, std::size_t queueLength) : queueLength_(queueLength) {
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

ReplayPool::~ReplayPool() { Stop(); }

bool ReplayPool::TryPost(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= queueLength_) return false;
        queue_.push_back(std::move(job));
    }
    ready_.notify_one();
    return true;
}

void ReplayPool::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
}

void ReplayPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // A job answers its own faults; one that still throws ends itself,
        // never the worker and with it the server.
        try {
            job();
        } catch (const std::exception& failure) {
            LogLine(std::string("a replay job failed: ") + failure.what());
        } catch (...) {
            LogLine("a replay job failed");
        }
    }
}

}  // namespace nuv::server
