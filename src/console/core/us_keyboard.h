// Key events of a US-layout PC keyboard: the virtual-key code, the scan code
// (set 1) and the character that a key gives, by the key's name. Used to turn
// scripted keys and decoded terminal input into console key events.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/core/console_platform.h"

namespace nuv {

// A named key without modifiers ("Up", "F1", "Enter", "Shift", ...) or a single
// printable ASCII character, as written ("N" gives 78 without Shift).
std::optional<ConsoleKeyEvent> UsKeyEvent(std::string_view name);

// The same with modifiers applied the way the keyboard would: Shift gives the
// upper-case letter or the shifted symbol, Ctrl with a letter its control code.
// The modifier bits of dwControlKeyState come only from these flags.
std::optional<ConsoleKeyEvent> UsKeyEvent(std::string_view name, bool shift, bool ctrl, bool alt);

// The key that types a printable ASCII character, with the character as typed;
// `shifted` tells whether the character is a key's shifted form.
struct UsCharacterKey {
    std::uint16_t virtualKey;
    std::uint16_t scanCode;
    bool shifted;
};
std::optional<UsCharacterKey> UsKeyForCharacter(char character);

// The unmodified event of a named key by its virtual-key code, for consoles
// that report a key with its scan code or character left out.
std::optional<ConsoleKeyEvent> UsNamedKeyEvent(std::uint16_t virtualKey);

}  // namespace nuv
