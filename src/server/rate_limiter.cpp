#include "server/rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace nuv::server {

RateLimiter::RateLimiter(int perMinute, int burst) : perSecond_(perMinute / 60.0), burst_(std::max(1, burst)) {}

std::optional<int> RateLimiter::Take(const std::string& client, Clock::time_point now) {
    if (perSecond_ <= 0) return std::nullopt;
    std::lock_guard lock(mutex_);
    auto at = buckets_.find(client);
    if (at != buckets_.end()) {
        uses_.splice(uses_.begin(), uses_, at->second.use);
        Bucket& bucket = at->second.bucket;
        const double seconds = std::chrono::duration<double>(now - bucket.updated).count();
        bucket.tokens = std::min(burst_, bucket.tokens + seconds * perSecond_);
        bucket.updated = now;
    } else {
        if (buckets_.size() >= kMostClients) {
            buckets_.erase(uses_.back());
            uses_.pop_back();
        }
        uses_.push_front(client);
        at = buckets_.emplace(client, Entry{Bucket{burst_, now}, uses_.begin()}).first;
    }
    Bucket& bucket = at->second.bucket;
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return std::nullopt;
    }
    return std::max(1, static_cast<int>(std::ceil((1.0 - bucket.tokens) / perSecond_)));
}

}  // namespace nuv::server
