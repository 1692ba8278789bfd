#include "console/web/browser_keys.h"

#include "console/core/cp437.h"
#include "console/core/us_keyboard.h"

namespace nuv {

namespace {

struct BrowserKey {
    std::string_view code;
    std::uint16_t virtualKey;
    std::uint16_t scanCode;
    bool enhanced;           // reached by the E0 prefix on a PC keyboard
    std::uint8_t character;  // the character a key gives whatever the layout, or 0
};

// A US PC keyboard by the browser's names of its keys.
constexpr BrowserKey kBrowserKeys[] = {
    {"Escape", 27, 1, false, 27},
    {"Digit1", 49, 2, false, 0},
    {"Digit2", 50, 3, false, 0},
    {"Digit3", 51, 4, false, 0},
    {"Digit4", 52, 5, false, 0},
    {"Digit5", 53, 6, false, 0},
    {"Digit6", 54, 7, false, 0},
    {"Digit7", 55, 8, false, 0},
    {"Digit8", 56, 9, false, 0},
    {"Digit9", 57, 10, false, 0},
    {"Digit0", 48, 11, false, 0},
    {"Minus", 189, 12, false, 0},
    {"Equal", 187, 13, false, 0},
    {"Backspace", 8, 14, false, 8},
    {"Tab", 9, 15, false, 9},
    {"KeyQ", 81, 16, false, 0},
    {"KeyW", 87, 17, false, 0},
    {"KeyE", 69, 18, false, 0},
    {"KeyR", 82, 19, false, 0},
    {"KeyT", 84, 20, false, 0},
    {"KeyY", 89, 21, false, 0},
    {"KeyU", 85, 22, false, 0},
    {"KeyI", 73, 23, false, 0},
    {"KeyO", 79, 24, false, 0},
    {"KeyP", 80, 25, false, 0},
    {"BracketLeft", 219, 26, false, 0},
    {"BracketRight", 221, 27, false, 0},
    {"Enter", 13, 28, false, 13},
    {"ControlLeft", 17, 29, false, 0},
    {"KeyA", 65, 30, false, 0},
    {"KeyS", 83, 31, false, 0},
    {"KeyD", 68, 32, false, 0},
    {"KeyF", 70, 33, false, 0},
    {"KeyG", 71, 34, false, 0},
    {"KeyH", 72, 35, false, 0},
    {"KeyJ", 74, 36, false, 0},
    {"KeyK", 75, 37, false, 0},
    {"KeyL", 76, 38, false, 0},
    {"Semicolon", 186, 39, false, 0},
    {"Quote", 222, 40, false, 0},
    {"Backquote", 192, 41, false, 0},
    {"ShiftLeft", 16, 42, false, 0},
    {"Backslash", 220, 43, false, 0},
    {"KeyZ", 90, 44, false, 0},
    {"KeyX", 88, 45, false, 0},
    {"KeyC", 67, 46, false, 0},
    {"KeyV", 86, 47, false, 0},
    {"KeyB", 66, 48, false, 0},
    {"KeyN", 78, 49, false, 0},
    {"KeyM", 77, 50, false, 0},
    {"Comma", 188, 51, false, 0},
    {"Period", 190, 52, false, 0},
    {"Slash", 191, 53, false, 0},
    {"ShiftRight", 16, 54, false, 0},
    {"NumpadMultiply", 106, 55, false, 0},
    {"AltLeft", 18, 56, false, 0},
    {"Space", 32, 57, false, 0},
    {"CapsLock", 20, 58, false, 0},
    {"F1", 112, 59, false, 0},
    {"F2", 113, 60, false, 0},
    {"F3", 114, 61, false, 0},
    {"F4", 115, 62, false, 0},
    {"F5", 116, 63, false, 0},
    {"F6", 117, 64, false, 0},
    {"F7", 118, 65, false, 0},
    {"F8", 119, 66, false, 0},
    {"F9", 120, 67, false, 0},
    {"F10", 121, 68, false, 0},
    {"NumLock", 144, 69, false, 0},
    {"ScrollLock", 145, 70, false, 0},
    {"Pause", 19, 69, false, 0},
    {"Numpad7", 103, 71, false, 0},
    {"Numpad8", 104, 72, false, 0},
    {"Numpad9", 105, 73, false, 0},
    {"NumpadSubtract", 109, 74, false, 0},
    {"Numpad4", 100, 75, false, 0},
    {"Numpad5", 101, 76, false, 0},
    {"Numpad6", 102, 77, false, 0},
    {"NumpadAdd", 107, 78, false, 0},
    {"Numpad1", 97, 79, false, 0},
    {"Numpad2", 98, 80, false, 0},
    {"Numpad3", 99, 81, false, 0},
    {"Numpad0", 96, 82, false, 0},
    {"NumpadDecimal", 110, 83, false, 0},
    {"IntlBackslash", 226, 86, false, 0},
    {"F11", 122, 87, false, 0},
    {"F12", 123, 88, false, 0},
    {"NumpadEnter", 13, 28, true, 13},
    {"ControlRight", 17, 29, true, 0},
    {"NumpadDivide", 111, 53, true, 0},
    {"AltRight", 18, 56, true, 0},
    {"Home", 36, 71, true, 0},
    {"ArrowUp", 38, 72, true, 0},
    {"PageUp", 33, 73, true, 0},
    {"ArrowLeft", 37, 75, true, 0},
    {"ArrowRight", 39, 77, true, 0},
    {"End", 35, 79, true, 0},
    {"ArrowDown", 40, 80, true, 0},
    {"PageDown", 34, 81, true, 0},
    {"Insert", 45, 82, true, 0},
    {"Delete", 46, 83, true, 0},
    {"MetaLeft", 91, 91, true, 0},
    {"MetaRight", 92, 92, true, 0},
    {"ContextMenu", 93, 93, true, 0},
};

const BrowserKey* FindKey(std::string_view code) {
    for (const BrowserKey& key : kBrowserKeys) {
        if (key.code == code) return &key;
    }
    return nullptr;
}

// The one code point of `key`, or 0 when it names a key ("Enter", "ArrowUp",
// "Dead") rather than holding a typed character.
char32_t TypedCodePoint(std::string_view key) {
    if (key.empty()) return 0;
    const auto lead = static_cast<unsigned char>(key[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (key.size() != length) return 0;
    if (length == 1) return lead;
    char32_t point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (static_cast<unsigned char>(key[i]) & 0x3F);
    return point;
}

// A typed character as the console's code page 437 byte: ASCII as it is, any
// other character by the same table the screen draws with, else 0.
std::uint8_t Cp437Character(char32_t point) {
    if (point >= 32 && point < 127) return static_cast<std::uint8_t>(point);
    if (point < 128) return 0;
    for (int byte = 128; byte < 256; ++byte) {
        if (kCp437ToUnicode[byte] == point) return static_cast<std::uint8_t>(byte);
    }
    return 0;
}

std::uint32_t ControlKeyState(unsigned modifiers, bool enhanced) {
    std::uint32_t state = 0;
    if ((modifiers & kBrowserShift) != 0) state |= SHIFT_PRESSED;
    if ((modifiers & kBrowserCtrl) != 0) state |= LEFT_CTRL_PRESSED;
    if ((modifiers & kBrowserAlt) != 0) state |= LEFT_ALT_PRESSED;
    // AltGr reaches a console as right Alt with left Ctrl.
    if ((modifiers & kBrowserAltGraph) != 0) state |= RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;
    if (enhanced) state |= ENHANCED_KEY;
    return state;
}

}  // namespace

ConsoleKeyEvent BrowserKeyEvent(std::string_view code, std::string_view key, unsigned modifiers, bool down) {
    ConsoleKeyEvent event;
    event.bKeyDown = down;
    std::uint8_t character = Cp437Character(TypedCodePoint(key));
    const BrowserKey* known = FindKey(code);
    if (known != nullptr) {
        event.wVirtualKeyCode = known->virtualKey;
        event.wVirtualScanCode = known->scanCode;
        if (known->character != 0) character = known->character;
    } else if (const auto us = UsKeyForCharacter(static_cast<char>(character)); character != 0 && us) {
        event.wVirtualKeyCode = us->virtualKey;
        event.wVirtualScanCode = us->scanCode;
    }
    // Ctrl with a letter types its control code, as a console reports it; AltGr
    // is a way of typing a character, not a Ctrl chord.
    const bool ctrlChord = (modifiers & kBrowserCtrl) != 0 && (modifiers & kBrowserAltGraph) == 0;
    if (ctrlChord && ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z'))) {
        character = static_cast<std::uint8_t>((character & 0x1F));
    }
    event.uChar.AsciiChar = character;
    event.dwControlKeyState = ControlKeyState(modifiers, known != nullptr && known->enhanced);
    return event;
}

}  // namespace nuv
