#include "console/web/browser_keys.h"

#include <gtest/gtest.h>

#include "console/core/key_translation.h"
#include "console/core/us_keyboard.h"

namespace nuv {
namespace {

struct BrowserCase {
    const char* code;
    const char* key;
    unsigned modifiers;
    const char* usKey;  // the same key as the headless runner's US keyboard writes it
    bool shift, ctrl, alt;
};

// A browser's report of a key gives the very event the US keyboard tables give
// for that key, so the web page and the headless runner play the same game.
constexpr BrowserCase kSameAsUsKeyboard[] = {
    {"KeyN", "n", 0, "n", false, false, false},
    {"KeyN", "N", kBrowserShift, "n", true, false, false},
    {"KeyA", "a", kBrowserCtrl, "a", false, true, false},
    {"KeyZ", "Z", kBrowserCtrl | kBrowserShift, "z", true, true, false},
    {"Digit3", "3", 0, "3", false, false, false},
    {"Digit8", "*", kBrowserShift, "8", true, false, false},
    {"KeyN", "n", kBrowserAlt, "n", false, false, true},
    {"Escape", "Escape", 0, "Esc", false, false, false},
    {"Enter", "Enter", 0, "Enter", false, false, false},
    {"Space", " ", 0, "Space", false, false, false},
    {"Tab", "Tab", kBrowserShift, "Tab", true, false, false},
    {"Backspace", "Backspace", 0, "Backspace", false, false, false},
    {"F1", "F1", kBrowserCtrl, "F1", false, true, false},
    {"ShiftLeft", "Shift", kBrowserShift, "Shift", true, false, false},
    {"CapsLock", "CapsLock", 0, "CapsLock", false, false, false},
    {"Pause", "Pause", 0, "Pause", false, false, false},
};

TEST(BrowserKeys, GiveTheEventsOfTheUsKeyboard) {
    for (const BrowserCase& c : kSameAsUsKeyboard) {
        SCOPED_TRACE(std::string(c.code) + " " + c.key);
        const ConsoleKeyEvent web = BrowserKeyEvent(c.code, c.key, c.modifiers, false);
        const ConsoleKeyEvent us = *UsKeyEvent(c.usKey, c.shift, c.ctrl, c.alt);
        EXPECT_EQ(web.wVirtualKeyCode, us.wVirtualKeyCode);
        EXPECT_EQ(web.wVirtualScanCode, us.wVirtualScanCode);
        EXPECT_EQ(web.uChar.AsciiChar, us.uChar.AsciiChar);
        EXPECT_EQ(web.dwControlKeyState, us.dwControlKeyState);
        EXPECT_FALSE(web.bKeyDown);
    }
}

struct CodeCase {
    const char* code;
    const char* key;
    unsigned modifiers;
    bool extended;
    int gameCode;  // what the layer makes of the release
};

// The keys a player steers with, on every part of the keyboard, and keys that
// the US tables do not name.
constexpr CodeCase kGameCodes[] = {
    {"ArrowUp", "ArrowUp", 0, true, 72},
    {"ArrowLeft", "ArrowLeft", 0, true, 75},
    {"ArrowRight", "ArrowRight", 0, true, 77},
    {"ArrowDown", "ArrowDown", 0, true, 80},
    {"Numpad8", "ArrowUp", 0, true, 72},  // keypad without Num Lock: the cursor key's code
    {"Numpad2", "2", 0, false, '2'},      // with Num Lock: the digit
    {"NumpadEnter", "Enter", 0, false, 13},
    {"Equal", "+", kBrowserShift, false, '+'},  // the replay's faster
    {"NumpadAdd", "+", 0, false, '+'},
    {"Minus", "-", 0, false, '-'},
    {"KeyY", "z", 0, false, 'z'},                 // a German layout types z on the Y key
    {"Digit2", "\"", kBrowserShift, false, '"'},  // the layout's shifted symbol
    {"KeyQ", "@", kBrowserAltGraph, false, '@'},  // AltGr types a character, not a chord
    {"Semicolon", "\xC3\xB6", 0, false, 148},     // o with diaeresis is 148 in code page 437
    {"", "5", 0, false, '5'},                     // a screen keyboard names no key
    {"Lang1", "HangulMode", 0, true, 0},          // an unknown key without a character
};

TEST(BrowserKeys, GiveTheCodesTheGameReads) {
    for (const CodeCase& c : kGameCodes) {
        SCOPED_TRACE(std::string(c.code) + " " + c.key);
        const std::optional<TranslatedKey> key = TranslateKeyEvent(BrowserKeyEvent(c.code, c.key, c.modifiers, false));
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->extended, c.extended);
        EXPECT_EQ(key->code, c.gameCode);
    }
}

TEST(BrowserKeys, MarkTheCursorBlockAsEnhancedAndPressesAsDown) {
    const ConsoleKeyEvent up = BrowserKeyEvent("ArrowUp", "ArrowUp", 0, true);
    EXPECT_TRUE(up.bKeyDown);
    EXPECT_EQ(up.wVirtualKeyCode, 38);
    EXPECT_EQ(up.wVirtualScanCode, 72);
    EXPECT_EQ(up.dwControlKeyState, ENHANCED_KEY);
    EXPECT_EQ(BrowserKeyEvent("Numpad8", "8", 0, true).dwControlKeyState, 0u);
    // A press never gives a code: the key counts at its release.
    EXPECT_FALSE(TranslateKeyEvent(up).has_value());
}

}  // namespace
}  // namespace nuv
