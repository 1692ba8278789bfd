#include "server/rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace nuv::server {

RateLimiter::RateLimiter(int perMinute, int burst) : perSecond_(perMinute / 60.0), burst_(std::max(1, burst)) {}

std::optional<int> RateLimiter::Take(const std::string& client, Clock::time_point now) {
    if (perSecond_ <= 0) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (buckets_.size() >= kMostClients) {
        std::erase_if(buckets_, [&](const auto& entry) {
            const double seconds = std::chrono::duration<double>(now - entry.second.updated).count();
            return entry.second.tokens + seconds * perSecond_ >= burst_;
        });
        // Still as many clients, all of them busy: every bucket is let go, so
        // that memory stays bounded at the price of one more burst each.
        if (buckets_.size() >= kMostClients) buckets_.clear();
    }
    auto [at, fresh] = buckets_.try_emplace(client, Bucket{burst_, now});
    Bucket& bucket = at->second;
    if (!fresh) {
        const double seconds = std::chrono::duration<double>(now - bucket.updated).count();
        bucket.tokens = std::min(burst_, bucket.tokens + seconds * perSecond_);
        bucket.updated = now;
    }
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return std::nullopt;
    }
    return std::max(1, static_cast<int>(std::ceil((1.0 - bucket.tokens) / perSecond_)));
}

}  // namespace nuv::server
