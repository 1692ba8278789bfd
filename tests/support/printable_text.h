// Whether a line of a message is plain printable ASCII: what every echoed
// argument or path must have become once escaped, so that the line can send no
// control (C0, DEL, C1) to the terminal that shows it.
#pragma once

#include <algorithm>
#include <string_view>

namespace nuv::testing {

inline bool IsPrintableAscii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c >= 0x20 && c < 0x7f; });
}

}  // namespace nuv::testing
