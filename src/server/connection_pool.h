// A few database connections shared by the server's threads: a call takes an
// idle one for its length and gives it back. A call that finds all in use
// waits for one only so long; then the database counts as not answering,
// since a connection is held that long only by calls that are stuck in it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "server/score_store.h"

namespace nuv::server {

template <typename Connection>
class ConnectionPool {
public:
    // `wait`: how long a call waits for a free connection.
    explicit ConnectionPool(std::chrono::milliseconds wait) : wait_(wait) {}

    void Add(std::unique_ptr<Connection> connection) {
        {
            std::lock_guard lock(mutex_);
            idle_.push_back(std::move(connection));
        }
        returned_.notify_one();
    }

    class Lease {
    public:
        // Throws StoreUnavailable when no connection comes free in the pool's wait.
        explicit Lease(ConnectionPool& pool) : pool_(pool) {
            std::unique_lock lock(pool_.mutex_);
            if (!pool_.returned_.wait_for(lock, pool_.wait_, [&] { return !pool_.idle_.empty(); })) {
                throw StoreUnavailable("no database connection came free within " + DurationText(pool_.wait_));
            }
            connection_ = std::move(pool_.idle_.back());
            pool_.idle_.pop_back();
        }
        ~Lease() { pool_.Add(std::move(connection_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        Connection& operator*() const { return *connection_; }
        Connection* operator->() const { return connection_.get(); }

    private:
        ConnectionPool& pool_;
        std::unique_ptr<Connection> connection_;
    };

private:
    std::chrono::milliseconds wait_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace nuv::server
