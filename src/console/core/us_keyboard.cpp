#include "console/core/us_keyboard.h"

#include <cctype>

namespace nuv {

namespace {

struct NamedKey {
    std::string_view name;
    std::uint16_t virtualKey;
    std::uint16_t scanCode;
    std::uint8_t character;
};

constexpr NamedKey kNamedKeys[] = {
    {"Esc", 27, 1, 27},   {"Backspace", 8, 14, 8}, {"Tab", 9, 15, 9},   {"Enter", 13, 28, 13},   {"Space", 32, 57, 32},
    {"F1", 112, 59, 0},   {"F2", 113, 60, 0},      {"F3", 114, 61, 0},  {"F4", 115, 62, 0},      {"F5", 116, 63, 0},
    {"F6", 117, 64, 0},   {"F7", 118, 65, 0},      {"F8", 119, 66, 0},  {"F9", 120, 67, 0},      {"F10", 121, 68, 0},
    {"Home", 36, 71, 0},  {"Up", 38, 72, 0},       {"PgUp", 33, 73, 0}, {"Left", 37, 75, 0},     {"Right", 39, 77, 0},
    {"End", 35, 79, 0},   {"Down", 40, 80, 0},     {"PgDn", 34, 81, 0}, {"Ins", 45, 82, 0},      {"Del", 46, 83, 0},
    {"Shift", 16, 42, 0}, {"Ctrl", 17, 29, 0},     {"Alt", 18, 56, 0},  {"CapsLock", 20, 58, 0},
    {"Pause", 19, 69, 0},
};

// Scan codes (set 1) of the letter keys, a to z.
constexpr std::uint16_t kLetterScanCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The keys of digits and symbols: the plain character, its shifted form, the
// virtual-key code and the scan code.
struct SymbolKey {
    char plain;
    char shifted;
    std::uint16_t virtualKey;
    std::uint16_t scanCode;
};
constexpr SymbolKey kSymbolKeys[] = {
    {'1', '!', 49, 2},    {'2', '@', 50, 3},   {'3', '#', 51, 4},    {'4', '$', 52, 5},   {'5', '%', 53, 6},
    {'6', '^', 54, 7},    {'7', '&', 55, 8},   {'8', '*', 56, 9},    {'9', '(', 57, 10},  {'0', ')', 48, 11},
    {'-', '_', 189, 12},  {'=', '+', 187, 13}, {'[', '{', 219, 26},  {']', '}', 221, 27}, {';', ':', 186, 39},
    {'\'', '"', 222, 40}, {'`', '~', 192, 41}, {'\\', '|', 220, 43}, {',', '<', 188, 51}, {'.', '>', 190, 52},
    {'/', '?', 191, 53},  {' ', ' ', 32, 57},
};

char ShiftedForm(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
    for (const SymbolKey& key : kSymbolKeys) {
        if (key.plain == c) return key.shifted;
    }
    return c;
}

}  // namespace

std::optional<UsCharacterKey> UsKeyForCharacter(char c) {
    if (c >= 'a' && c <= 'z')
        return UsCharacterKey{static_cast<std::uint16_t>(c - 32), kLetterScanCodes[c - 'a'], false};
    if (c >= 'A' && c <= 'Z') return UsCharacterKey{static_cast<std::uint16_t>(c), kLetterScanCodes[c - 'A'], true};
    for (const SymbolKey& key : kSymbolKeys) {
        if (key.plain == c) return UsCharacterKey{key.virtualKey, key.scanCode, false};
        if (key.shifted == c) return UsCharacterKey{key.virtualKey, key.scanCode, true};
    }
    return std::nullopt;
}

std::optional<ConsoleKeyEvent> UsNamedKeyEvent(std::uint16_t virtualKey) {
    for (const NamedKey& key : kNamedKeys) {
        if (key.virtualKey == virtualKey) return UsKeyEvent(key.name);
    }
    return std::nullopt;
}

std::optional<ConsoleKeyEvent> UsKeyEvent(std::string_view name) { return UsKeyEvent(name, false, false, false); }

std::optional<ConsoleKeyEvent> UsKeyEvent(std::string_view name, bool shift, bool ctrl, bool alt) {
    ConsoleKeyEvent event;
    bool found = false;
    for (const NamedKey& key : kNamedKeys) {
        if (key.name == name) {
            event.wVirtualKeyCode = key.virtualKey;
            event.wVirtualScanCode = key.scanCode;
            event.uChar.AsciiChar = key.character;
            found = true;
            break;
        }
    }
    if (!found) {
        if (name.size() != 1 || name[0] < 33 || name[0] > 126) return std::nullopt;
        char c = name[0];
        const std::optional<UsCharacterKey> key = UsKeyForCharacter(c);
        if (!key) return std::nullopt;
        if (shift) c = ShiftedForm(c);
        if (ctrl && std::isalpha(static_cast<unsigned char>(c))) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 1);
        }
        event.wVirtualKeyCode = key->virtualKey;
        event.wVirtualScanCode = key->scanCode;
        event.uChar.AsciiChar = static_cast<std::uint8_t>(c);
    }
    if (shift) event.dwControlKeyState |= SHIFT_PRESSED;
    if (ctrl) event.dwControlKeyState |= LEFT_CTRL_PRESSED;
    if (alt) event.dwControlKeyState |= LEFT_ALT_PRESSED;
    return event;
}

}  // namespace nuv
