// What the holds show: the pause notice, the notice after the player was
// away, and the help with the keys.
#pragma once

#include <string_view>
#include <vector>

namespace nuv {

inline constexpr std::string_view kPauseNotice = "Paused - press p to go on";
// After the player has been away (a stop, a window too small), any key goes on.
inline constexpr std::string_view kResumeNotice = "Paused - press any key to go on";

// The help's lines; the Ctrl-Z line only where Ctrl-Z suspends the program,
// the Ctrl-C line only where Ctrl-C stops it.
std::vector<std::string_view> HelpLines(bool suspendKey, bool stopKey);

}  // namespace nuv
