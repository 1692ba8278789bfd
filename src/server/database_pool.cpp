#include "server/database_pool.h"

namespace nuv::server {

DatabasePool::DatabasePool(int threads, std::size_t queueLength, std::chrono::milliseconds wait)
    : queueLength_(queueLength), wait_(wait) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

DatabasePool::~DatabasePool() { Stop(); }

bool DatabasePool::TryPost(std::function<void()> call, std::function<void()> late) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= queueLength_) return false;
        queue_.push_back({std::move(call), std::move(late), Clock::now() + wait_});
    }
    ready_.notify_one();
    return true;
}

void DatabasePool::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
}

void DatabasePool::Work() {
    for (;;) {
        Queued next;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        if (Clock::now() > next.until) {
            next.late();
        } else {
            next.call();
        }
    }
}

}  // namespace nuv::server
