#include "base/utc_date.h"

#include <chrono>
#include <ctime>

namespace nuv {

std::string UtcDateNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

std::string UtcDateTimeNow() { return UtcDateNow().substr(0, 19); }

}  // namespace nuv
