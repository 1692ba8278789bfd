#include "flow/text_format.h"

#include <cstdio>

namespace nuv {

namespace {

std::string PadLeft(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

}  // namespace

std::string FormatInteger(std::int64_t value, int width) { return PadLeft(std::to_string(value), width); }

std::string FormatFixed(double value, int decimals, int width) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return PadLeft(buffer, width);
}

}  // namespace nuv
