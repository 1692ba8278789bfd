#include "playfield/text_format.h"

#include <cmath>

namespace nuv {

namespace {

std::string PadLeft(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

}  // namespace

std::string FormatInteger(std::int64_t value, int width) { return PadLeft(std::to_string(value), width); }

// The digits come from a whole number of hundredths (or whatever the decimals
// ask), not from printf: its floating-point formatting would be a large part
// of the web page's download for the one number the status line shows.
std::string FormatFixed(double value, int decimals, int width) {
    double scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const long long units = std::llround(std::fabs(value) * scale);
    std::string text = std::to_string(units);
    if (decimals > 0) {
        const auto places = static_cast<std::size_t>(decimals);
        if (text.size() <= places) text.insert(0, places + 1 - text.size(), '0');
        text.insert(text.size() - places, ".");
    }
    if (std::signbit(value)) text.insert(0, "-");
    return PadLeft(std::move(text), width);
}

}  // namespace nuv
