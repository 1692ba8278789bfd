// The bytes that one client address may store a day: counted per address and
// UTC day, given back when not stored, and started afresh at the next day.
#include "server/daily_storage.h"

#include <gtest/gtest.h>

#include <chrono>

namespace nuv::testing {
namespace {

using Clock = server::DailyStorage::Clock;

Clock::time_point Utc(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    using namespace std::chrono;
    return sys_days(year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}}) +
           hours(hour) + minutes(minute) + seconds(second);
}

TEST(DailyStorage, CountsEachAddresssBytesForItsUtcDay) {
    server::DailyStorage storage(1000);
    const Clock::time_point morning = Utc(2030, 12, 31, 0, 0, 5);
    EXPECT_TRUE(storage.Reserve("a", 600, morning));
    EXPECT_TRUE(storage.Reserve("a", 400, morning));
    EXPECT_FALSE(storage.Reserve("a", 1, morning));
    EXPECT_TRUE(storage.Reserve("b", 1000, morning)) << "another address has its own bound";
    EXPECT_FALSE(storage.Reserve("c", 1001, morning));
    // Bytes that were not stored after all are given back.
    storage.Release("a", 400, morning);
    EXPECT_TRUE(storage.Reserve("a", 300, morning));
    EXPECT_FALSE(storage.Reserve("a", 101, morning));
    // The last second of the day, then the next day starts afresh, and a
    // reservation of the day before gives nothing back to the new day's count.
    const Clock::time_point late = Utc(2030, 12, 31, 23, 59, 59);
    EXPECT_FALSE(storage.Reserve("a", 101, late));
    EXPECT_EQ(server::DailyStorage::SecondsToNextDay(late), 1);
    const Clock::time_point next = Utc(2031, 1, 1, 0, 0, 0);
    EXPECT_EQ(server::DailyStorage::SecondsToNextDay(next), 86'400);
    EXPECT_TRUE(storage.Reserve("a", 1000, next));
    storage.Release("a", 600, morning);
    EXPECT_FALSE(storage.Reserve("a", 1, next));
    // No bound at all.
    server::DailyStorage unbounded(0);
    EXPECT_TRUE(unbounded.Reserve("a", 1'000'000'000, next));
}

}  // namespace
}  // namespace nuv::testing
