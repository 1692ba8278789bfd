// The headless runner's key scripts: the events each line gives, and the
// error, with its line number, of each kind of bad line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "console/recording/key_script.h"

namespace nuv::headless {
namespace {

std::variant<std::vector<ScriptedKey>, ScriptError> Read(const std::string& text) {
    std::istringstream in(text);
    return ReadKeyScript(in);
}

struct KeyCase {
    const char* written;
    int virtualKey, scan, character;
    std::uint32_t modifiers;
};

TEST(KeyScript, KeysCarryTheFieldsOfAUsKeyboard) {
    constexpr KeyCase kCases[] = {
        {"Esc", 27, 1, 27, 0},
        {"1", 49, 2, '1', 0},
        {"0", 48, 11, '0', 0},
        {"Backspace", 8, 14, 8, 0},
        {"Tab", 9, 15, 9, 0},
        {"Enter", 13, 28, 13, 0},
        {"Space", 32, 57, 32, 0},
        {"q", 'Q', 16, 'q', 0},
        {"N", 'N', 49, 'N', 0},
        {"m", 'M', 50, 'm', 0},
        {"F10", 121, 68, 0, 0},
        {"Home", 36, 71, 0, 0},
        {"PgDn", 34, 81, 0, 0},
        {"Del", 46, 83, 0, 0},
        {"CapsLock", 20, 58, 0, 0},
        {"Shift+8", '8', 9, '*', 0x10},
        {"Shift+a", 'A', 30, 'A', 0x10},
        {"Ctrl+a", 'A', 30, 1, 0x08},
        {"Ctrl+Shift+z", 'Z', 44, 26, 0x18},
        {"Ctrl+5", '5', 6, '5', 0x08},
        {"Alt+n", 'N', 49, 'n', 0x02},
        {"Ctrl+F1", 112, 59, 0, 0x08},
        {"Shift+Tab", 9, 15, 9, 0x10},
        {"#", '3', 4, '#', 0},
    };
    for (const KeyCase& c : kCases) {
        SCOPED_TRACE(c.written);
        const auto script = Read(std::string("5 ") + c.written + "\n");
        ASSERT_TRUE(std::holds_alternative<std::vector<ScriptedKey>>(script));
        const auto& keys = std::get<std::vector<ScriptedKey>>(script);
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0].key.wVirtualKeyCode, c.virtualKey);
        EXPECT_EQ(keys[0].key.wVirtualScanCode, c.scan);
        EXPECT_EQ(keys[0].key.uChar.AsciiChar, c.character);
        EXPECT_EQ(keys[0].key.dwControlKeyState, c.modifiers);
    }
}

TEST(KeyScript, CommentsBlankLinesTimesAndHolds) {
    const auto script = Read("# a game\n\n   \n  # indented comment\n100 Up 250\n20\tDown\n");
    ASSERT_TRUE(std::holds_alternative<std::vector<ScriptedKey>>(script));
    const auto& keys = std::get<std::vector<ScriptedKey>>(script);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].timeMs, 100);
    EXPECT_EQ(keys[0].holdMs, 250);
    EXPECT_EQ(keys[1].timeMs, 20);
    EXPECT_EQ(keys[1].holdMs, 0);
}

struct BadLineCase {
    const char* script;
    int line;
    const char* says;
};

TEST(KeyScript, ABadLineIsNamedByItsNumber) {
    constexpr BadLineCase kCases[] = {
        {"10 a\nx a\n", 2, "line 2: bad time"},
        {"-5 a\n", 1, "line 1: bad time"},
        {"1.5 a\n", 1, "line 1: bad time"},
        {"99999999999999999999999 a\n", 1, "line 1: bad time"},
        {"# c\n\n10\n", 3, "line 3: missing key"},
        {"10 Bogus\n", 1, "line 1: unknown key"},
        {"10 ab\n", 1, "line 1: unknown key"},
        {"10 Shift+\n", 1, "line 1: unknown key"},
        {"10 Meta+a\n", 1, "line 1: unknown key"},
        {"10 a -1\n", 1, "line 1: bad hold time"},
        {"10 a 5 6\n", 1, "line 1: unexpected text"},
        {"10 \xc3\xa9\n", 1, "line 1: unknown key \"\\xc3\\xa9\""},
        // Control bytes of a bad token never reach the terminal as they are.
        {"10 \x1b]2;x\x07\n", 1, "line 1: unknown key \"\\x1b]2;x\\x07\""},
        {"\x1b[2J a\n", 1, "line 1: bad time \"\\x1b[2J\""},
    };
    for (const BadLineCase& c : kCases) {
        SCOPED_TRACE(c.script);
        const auto script = Read(c.script);
        ASSERT_TRUE(std::holds_alternative<ScriptError>(script));
        const ScriptError& error = std::get<ScriptError>(script);
        EXPECT_EQ(error.lineNumber, c.line);
        EXPECT_EQ(error.message.rfind(c.says, 0), 0u) << error.message;
    }
}

}  // namespace
}  // namespace nuv::headless
