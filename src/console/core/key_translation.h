// Turns one key release into the key code the game reads: a character code, or
// an extended key (delivered as 0 and then its code). Pure: no console access.
#pragma once

#include <cstdint>
#include <optional>

#include "console/core/console_platform.h"

namespace nuv {

struct TranslatedKey {
    bool extended = false;  // true: code comes after a 0
    std::uint8_t code = 0;
};

// Codes that a character key gives while Alt is held: PC keyboard extended codes.
struct AltKeyCode {
    char character;
    std::uint8_t code;
};
extern const AltKeyCode AltKeyCodes[38];

// The key code of a release event, or nothing for events that never give a code
// (presses, and the modifier keys Shift, Ctrl, Alt and Caps Lock on their own).
std::optional<TranslatedKey> TranslateKeyEvent(const ConsoleKeyEvent& event);

}  // namespace nuv
