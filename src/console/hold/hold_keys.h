// The keys that the hold layer answers itself, so that the game never sees
// them: pause, help, and ESC while a hold is shown. Pure: one key event in,
// its meaning out.
#pragma once

#include <cstdint>

#include "console/core/console_platform.h"

namespace nuv {

enum class HoldKey : std::uint8_t {
    None,    // a key of the game's, or no key at all (a modifier alone)
    Pause,   // "p", or the Pause key where the terminal reports it
    Help,    // F1 or "?"
    Escape,  // ESC: during a hold it ends the program, as in play
};

// The virtual-key code of the Pause key.
inline constexpr std::uint16_t kPauseVirtualKey = 0x13;

// What the key of a press or a release means to the hold layer: a press is
// judged as the release of the same key would be.
HoldKey ClassifyHoldKey(const ConsoleKeyEvent& event);

}  // namespace nuv
