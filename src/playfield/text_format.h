// Number texts as the screens show them: right-aligned in a field, never cut.
#pragma once

#include <cstdint>
#include <string>

namespace nuv {

// Decimal, with a leading "-" when negative, blanks in front up to `width`.
std::string FormatInteger(std::int64_t value, int width = 0);
// Fixed notation with `decimals` digits, rounded to nearest, blanks in front up to `width`.
std::string FormatFixed(double value, int decimals, int width = 0);

}  // namespace nuv
