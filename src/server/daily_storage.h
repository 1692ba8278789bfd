// How many bytes of recordings one client address may have stored a day (UTC):
// a count per address, in this process's memory only, like the rate limit's.
// The counts are of the current day alone: at the next day all are let go,
// and an address whose count goes back to nothing is let go at once, so that
// an address is held only while its bound needs it. At most kMostClients are
// held; past that, the one seen longest ago is let go.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace nuv::server {

class DailyStorage {
public:
    using Clock = std::chrono::system_clock;

    // `bytesPerDay` a day for each address; 0 sets no bound.
    explicit DailyStorage(std::size_t bytesPerDay);

    std::size_t BytesPerDay() const { return bytesPerDay_; }

    // Counts `bytes` against the client's day when they fit in its bound, and
    // says whether they did.
    bool Reserve(const std::string& client, std::size_t bytes, Clock::time_point now = Clock::now());
    // Gives back bytes reserved at `reservedAt` and not stored after all
    // (nothing when that day is over).
    void Release(const std::string& client, std::size_t bytes, Clock::time_point reservedAt);

    // The whole seconds from `now` to the next day, when the bounds start afresh.
    static int SecondsToNextDay(Clock::time_point now = Clock::now());

    static constexpr std::size_t kMostClients = 100'000;

private:
    struct Entry {
        std::size_t bytes;
        std::list<std::string>::iterator use;  // its place in uses_
    };
    // Lets go of every count when `day` is a later one than the counts'.
    void StartDay(std::int64_t day);

    std::size_t bytesPerDay_;
    std::mutex mutex_;
    std::int64_t day_ = 0;  // days since 1970-01-01 of the counts
    std::unordered_map<std::string, Entry> counts_;
    std::list<std::string> uses_;  // the clients, the most recently seen first
};

// Bytes reserved for one submission, given back unless it stored them.
class StorageClaim {
public:
    StorageClaim(DailyStorage& storage, std::string client, std::size_t bytes, DailyStorage::Clock::time_point at)
        : storage_(storage), client_(std::move(client)), bytes_(bytes), at_(at) {}
    ~StorageClaim() {
        if (!kept_) storage_.Release(client_, bytes_, at_);
    }
    StorageClaim(const StorageClaim&) = delete;
    StorageClaim& operator=(const StorageClaim&) = delete;

    void Keep() { kept_ = true; }

private:
    DailyStorage& storage_;
    std::string client_;
    std::size_t bytes_;
    DailyStorage::Clock::time_point at_;
    bool kept_ = false;
};

}  // namespace nuv::server
