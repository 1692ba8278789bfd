// The bounds of the database's threads and connections, on their own: a full
// queue refuses at once, a call that waited past its limit is answered late
// instead of being made, and a call that finds no free connection in time
// counts the database as not answering.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include "server/connection_pool.h"
#include "server/database_pool.h"

namespace nuv::server {
namespace {

TEST(DatabasePool, AFullQueueRefusesAtOnceAndACallPastItsWaitIsAnsweredLate) {
    std::atomic<int> made{0};
    std::atomic<int> late{0};
    auto make = [&] { ++made; };
    auto tooLate = [&] { ++late; };
    {
        DatabasePool pool(1, 1, std::chrono::minutes(10));
        std::promise<void> started;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // The one thread is held by a call until the test lets it go.
        ASSERT_TRUE(pool.TryPost(
            [&] {
                started.set_value();
                released.wait();
            },
            tooLate));
        started.get_future().wait();
        EXPECT_TRUE(pool.TryPost(make, tooLate)) << "the one place in the queue";
        EXPECT_FALSE(pool.TryPost(make, tooLate)) << "the queue is full";
        release.set_value();
        pool.Stop();
        EXPECT_FALSE(pool.TryPost(make, tooLate)) << "the pool has stopped";
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(late, 0);
    {
        // No wait at all: a call that has to wait for its thread is not made.
        DatabasePool pool(1, 4, std::chrono::milliseconds(0));
        ASSERT_TRUE(pool.TryPost(make, tooLate));
        pool.Stop();
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(late, 1);
}

TEST(ConnectionPool, ACallThatFindsNoConnectionFreeInTimeCountsTheDatabaseAsNotAnswering) {
    ConnectionPool<std::string> pool(std::chrono::milliseconds(20));
    pool.Add(std::make_unique<std::string>("the one"));
    {
        ConnectionPool<std::string>::Lease held(pool);
        EXPECT_EQ(*held, "the one");
        try {
            ConnectionPool<std::string>::Lease waiting(pool);
            ADD_FAILURE() << "a second lease while the one connection is held";
        } catch (const StoreUnavailable& failure) {
            EXPECT_STREQ(failure.what(), "no database connection came free within 20 ms");
        }
    }
    ConnectionPool<std::string>::Lease again(pool);
    EXPECT_EQ(*again, "the one") << "given back when the lease ends";
}

}  // namespace
}  // namespace nuv::server
