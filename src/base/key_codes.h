// The key codes the game reads, by name: what PollKey returns, and what the
// input layers translate a key into. A character key gives its character; an
// extended key (a cursor key, F1) gives its scan code after a 0, so a scan
// code is read alone and "H" "K" "M" "P" meet the cursor keys' codes.
#pragma once

#include <cstdint>

namespace nuv {

inline constexpr std::uint8_t kKeyEnter = 13;
inline constexpr std::uint8_t kKeyEscape = 27;
inline constexpr std::uint8_t kKeySpace = ' ';

// The scan codes of the cursor keys and of F1.
inline constexpr std::uint8_t kKeyUp = 72;
inline constexpr std::uint8_t kKeyLeft = 75;
inline constexpr std::uint8_t kKeyRight = 77;
inline constexpr std::uint8_t kKeyDown = 80;
inline constexpr std::uint8_t kKeyF1 = 59;

}  // namespace nuv
