// What the holds show: the pause notice, the notice after the player was
// away, and the help with the keys; each in words for a keyboard and in words
// for a touch screen's buttons, as the player last used one or the other.
#pragma once

#include <string_view>
#include <vector>

namespace nuv {

// The two wordings of one text: the keyboard's, and the touch buttons'.
struct HoldText {
    std::string_view keys;
    std::string_view touch;

    std::string_view For(bool byTouch) const { return byTouch ? touch : keys; }
};

inline constexpr HoldText kPauseNotice = {"Paused - press p to go on", "Paused - tap Pause to go on"};
// After the player has been away (a stop, a window too small), any key goes on.
inline constexpr HoldText kResumeNotice = {"Paused - press any key to go on", "Paused - tap to go on"};

// The help's lines; the Ctrl-Z line only where Ctrl-Z suspends the program,
// the Ctrl-C line only where Ctrl-C stops it.
std::vector<std::string_view> HelpLines(bool suspendKey, bool stopKey, bool byTouch);

}  // namespace nuv
