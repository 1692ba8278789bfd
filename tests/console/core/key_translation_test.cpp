#include "console/core/key_translation.h"

#include <gtest/gtest.h>

#include "console/core/us_keyboard.h"

namespace nuv {
namespace {

struct TranslationCase {
    const char* name;
    bool shift, ctrl, alt;
    bool extended;
    int code;
};

// Key codes that a release gives, by the two tables and their priorities.
constexpr TranslationCase kCases[] = {
    {"a", false, false, false, false, 'a'},
    {"a", false, true, false, false, 1},    // Ctrl+A: control code
    {"z", true, true, false, false, 26},    // Ctrl wins over Shift
    {"5", false, true, false, false, '5'},  // Ctrl with a non-letter: unchanged
    {"a", false, false, true, true, 30},    // Alt+A: extended 30
    {"n", false, false, true, true, 49},    // Alt+N gives 49 like "1"
    {"2", false, false, true, true, 121},   // Alt+2 gives 121 like "y"
    {"0", false, false, true, true, 129},
    {"-", false, false, true, true, 130},
    {"=", false, false, true, true, 131},
    {"a", false, true, true, false, 1},     // Ctrl before Alt
    {"N", false, false, true, false, 'N'},  // upper case is not in the Alt table
    {"Tab", true, false, false, true, 15},  // Shift+Tab
    {"b", true, false, false, false, 'B'},
    {"Up", false, false, false, true, 72},
    {"Left", false, false, false, true, 75},
    {"Right", false, false, false, true, 77},
    {"Down", false, false, false, true, 80},
    {"F1", false, true, false, true, 94},   // Ctrl+F1
    {"F10", true, false, false, true, 93},  // Shift+F10
    {"F1", true, true, false, true, 84},    // Shift before Ctrl for extended keys
    {"F5", false, false, true, true, 108},  // Alt+F5
    {"PgUp", false, true, false, true, 132},
    {"Left", false, true, false, true, 115},
    {"Right", false, true, false, true, 116},
    {"End", false, true, false, true, 117},
    {"PgDn", false, true, false, true, 118},
    {"Home", false, true, false, true, 71},  // Ctrl with another extended key: unchanged
    {"Up", false, false, true, true, 72},
    {"Esc", false, false, false, false, 27},
    {"Enter", false, false, false, false, 13},
};

TEST(KeyTranslation, ReleasesGiveTheCodesOfBothTables) {
    for (const TranslationCase& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + (c.shift ? " shift" : "") + (c.ctrl ? " ctrl" : "") + (c.alt ? " alt" : ""));
        std::optional<ConsoleKeyEvent> event = UsKeyEvent(c.name, c.shift, c.ctrl, c.alt);
        ASSERT_TRUE(event);
        // The scripted event carries the control code already; the translation
        // must give the same whether or not the character was pre-applied.
        const std::optional<TranslatedKey> key = TranslateKeyEvent(*event);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->extended, c.extended);
        EXPECT_EQ(key->code, c.code);
    }
}

TEST(KeyTranslation, PressesAndLoneModifiersGiveNothing) {
    for (const char* name : {"Shift", "Ctrl", "Alt", "CapsLock"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(TranslateKeyEvent(*UsKeyEvent(name)));
    }
    ConsoleKeyEvent press = *UsKeyEvent("a");
    press.bKeyDown = true;
    EXPECT_FALSE(TranslateKeyEvent(press));
}

TEST(KeyTranslation, AltTableHoldsThirtyEightEntries) {
    std::string characters;
    for (const AltKeyCode& entry : AltKeyCodes) characters += entry.character;
    EXPECT_EQ(characters, "-0123456789=abcdefghijklmnopqrstuvwxyz");
}

}  // namespace
}  // namespace nuv
