#include "console/core/key_translation.h"

namespace nuv {

const AltKeyCode AltKeyCodes[38] = {
    {'-', 130}, {'0', 129}, {'1', 120}, {'2', 121}, {'3', 122}, {'4', 123}, {'5', 124}, {'6', 125},
    {'7', 126}, {'8', 127}, {'9', 128}, {'=', 131}, {'a', 30},  {'b', 48},  {'c', 46},  {'d', 32},
    {'e', 18},  {'f', 33},  {'g', 34},  {'h', 35},  {'i', 23},  {'j', 36},  {'k', 37},  {'l', 38},
    {'m', 50},  {'n', 49},  {'o', 24},  {'p', 25},  {'q', 16},  {'r', 19},  {'s', 31},  {'t', 20},
    {'u', 22},  {'v', 47},  {'w', 17},  {'x', 45},  {'y', 21},  {'z', 44},
};

namespace {

constexpr std::uint16_t kModifierOnlyKeys[] = {16, 17, 18, 20};  // Shift, Ctrl, Alt, Caps Lock

struct Modifiers {
    bool ctrl;
    bool alt;
    bool shift;
};

Modifiers ReadModifiers(std::uint32_t state) {
    return {(state & (RIGHT_CTRL_PRESSED | LEFT_CTRL_PRESSED)) != 0,
            (state & (RIGHT_ALT_PRESSED | LEFT_ALT_PRESSED)) != 0, (state & SHIFT_PRESSED) != 0};
}

bool IsFunctionKey(std::uint8_t scan) { return scan >= 59 && scan <= 68; }

// Character keys: Ctrl before Alt before Shift.
TranslatedKey TranslateCharacter(std::uint8_t c, Modifiers mods) {
    if (mods.ctrl) {
        if (c >= 'a' && c <= 'z') return {false, static_cast<std::uint8_t>(c - 96)};
        return {false, c};
    }
    if (mods.alt) {
        for (const AltKeyCode& entry : AltKeyCodes) {
            if (static_cast<std::uint8_t>(entry.character) == c) return {true, entry.code};
        }
        return {false, c};
    }
    if (mods.shift) {
        if (c == 9) return {true, 15};
        if (c >= 'a' && c <= 'z') return {false, static_cast<std::uint8_t>(c - 32)};
        return {false, c};
    }
    return {false, c};
}

// Ctrl with an extended key: the few keys that have a code of their own.
struct CtrlExtendedCode {
    std::uint8_t scan;
    std::uint8_t code;
};
constexpr CtrlExtendedCode kCtrlExtendedCodes[] = {
    {55, 114}, {73, 132}, {75, 115}, {77, 116}, {79, 117}, {81, 118},
};

// Extended keys: Shift before Ctrl before Alt.
TranslatedKey TranslateExtended(std::uint8_t s, Modifiers mods) {
    if (mods.shift) {
        return {true, static_cast<std::uint8_t>(IsFunctionKey(s) ? s + 25 : s)};
    }
    if (mods.ctrl) {
        if (IsFunctionKey(s)) return {true, static_cast<std::uint8_t>(s + 35)};
        for (const CtrlExtendedCode& entry : kCtrlExtendedCodes) {
            if (entry.scan == s) return {true, entry.code};
        }
        return {true, s};
    }
    if (mods.alt) {
        return {true, static_cast<std::uint8_t>(IsFunctionKey(s) ? s + 45 : s)};
    }
    return {true, s};
}

}  // namespace

std::optional<TranslatedKey> TranslateKeyEvent(const ConsoleKeyEvent& event) {
    if (event.bKeyDown) return std::nullopt;
    for (std::uint16_t key : kModifierOnlyKeys) {
        if (event.wVirtualKeyCode == key) return std::nullopt;
    }
    const auto scan = static_cast<std::uint8_t>(event.wVirtualScanCode & 0xFF);
    const Modifiers mods = ReadModifiers(event.dwControlKeyState);
    const std::uint8_t c = event.uChar.AsciiChar;
    if (c != 0) {
        const TranslatedKey key = TranslateCharacter(c, mods);
        return key;
    }
    return TranslateExtended(scan, mods);
}

}  // namespace nuv
