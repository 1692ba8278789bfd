// Keys as a web browser reports them (KeyboardEvent.code, .key and the modifier
// flags) turned into the console key events of a PC keyboard. `code` names the
// physical key whatever the layout, so it gives the virtual-key code and the
// scan code (set 1); `key` is what the layout typed, so it gives the character.
// Pure: the web backend hands the browser's strings in.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/core/console_platform.h"

namespace nuv {

// The browser's modifier flags at the moment of the event.
inline constexpr unsigned kBrowserShift = 1;
inline constexpr unsigned kBrowserCtrl = 2;
inline constexpr unsigned kBrowserAlt = 4;
inline constexpr unsigned kBrowserAltGraph = 8;

// A key the browser cannot name (an empty or unknown `code`) still becomes a key
// event, with the virtual-key and scan code of the US key that types its
// character, or 0 for both, so that its release goes through the layer like
// any other key's.
ConsoleKeyEvent BrowserKeyEvent(std::string_view code, std::string_view key, unsigned modifiers, bool down);

}  // namespace nuv
