// The date and time now, in UTC, as the recordings' heads and the score table
// write it. Both use it, so it sits beneath both.
#pragma once

#include <string>

namespace nuv {

// "2026-12-24 19:30:00 UTC", as a recording's head gives it.
std::string UtcDateNow();

// The same without the zone, "2026-12-24 19:30:00": a score entry's date, and
// the stamp of a file set aside.
std::string UtcDateTimeNow();

}  // namespace nuv
