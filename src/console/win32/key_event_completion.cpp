#include "console/win32/key_event_completion.h"

#include <optional>

#include "console/core/us_keyboard.h"

namespace nuv {

ConsoleKeyEvent CompleteKeyEvent(const ConsoleKeyEvent& reported) {
    ConsoleKeyEvent key = reported;
    if (const std::optional<ConsoleKeyEvent> known = UsNamedKeyEvent(key.wVirtualKeyCode)) {
        if (key.wVirtualScanCode == 0) key.wVirtualScanCode = known->wVirtualScanCode;
        const bool ctrl = (key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
        if (key.uChar.AsciiChar == 0 && !ctrl) key.uChar.AsciiChar = known->uChar.AsciiChar;
    }
    return key;
}

}  // namespace nuv
