#include "server/daily_storage.h"

#include <algorithm>

namespace nuv::server {

namespace {

std::int64_t DayOf(DailyStorage::Clock::time_point at) {
    return std::chrono::floor<std::chrono::days>(at).time_since_epoch().count();
}

}  // namespace

DailyStorage::DailyStorage(std::size_t bytesPerDay) : bytesPerDay_(bytesPerDay) {}

void DailyStorage::StartDay(std::int64_t day) {
    if (day <= day_) return;
    day_ = day;
    counts_.clear();
    uses_.clear();
}

bool DailyStorage::Reserve(const std::string& client, std::size_t bytes, Clock::time_point now) {
    if (bytesPerDay_ == 0) return true;
    if (bytes > bytesPerDay_) return false;
    std::lock_guard lock(mutex_);
    StartDay(DayOf(now));
    auto at = counts_.find(client);
    if (at == counts_.end()) {
        if (counts_.size() >= kMostClients) {
            counts_.erase(uses_.back());
            uses_.pop_back();
        }
        uses_.push_front(client);
        at = counts_.emplace(client, Entry{0, uses_.begin()}).first;
    } else {
        uses_.splice(uses_.begin(), uses_, at->second.use);
    }
    Entry& entry = at->second;
    if (entry.bytes + bytes > bytesPerDay_) return false;
    entry.bytes += bytes;
    return true;
}

void DailyStorage::Release(const std::string& client, std::size_t bytes, Clock::time_point reservedAt) {
    if (bytesPerDay_ == 0) return;
    std::lock_guard lock(mutex_);
    if (DayOf(reservedAt) != day_) return;
    const auto at = counts_.find(client);
    if (at == counts_.end()) return;
    at->second.bytes -= std::min(bytes, at->second.bytes);
    if (at->second.bytes == 0) {
        uses_.erase(at->second.use);
        counts_.erase(at);
    }
}

int DailyStorage::SecondsToNextDay(Clock::time_point now) {
    const auto next = std::chrono::floor<std::chrono::days>(now) + std::chrono::days(1);
    return static_cast<int>(std::chrono::ceil<std::chrono::seconds>(next - now).count());
}

}  // namespace nuv::server
