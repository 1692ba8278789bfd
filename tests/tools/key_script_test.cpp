// The headless runner's key scripts: the events each line gives, and the
// error, with its line number, of each kind of bad line.
#include "console/script/key_script.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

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

struct MomentCase {
    const char* line;
    ScriptedPart part;
    ScriptTime press;
    ScriptTime release;  // where the line has one
};

// Times with the query at their clock value, holds with theirs, a press or a
// release alone, and an event that is not a key.
TEST(KeyScript, MomentsNameTheQueryAtTheirClockValue) {
    constexpr MomentCase kCases[] = {
        {"5 Up", ScriptedPart::PressAndRelease, {5, 1}, {5, 1}},
        {"5:7 Up", ScriptedPart::PressAndRelease, {5, 7}, {5, 7}},
        {"5:7 Up 0:9", ScriptedPart::PressAndRelease, {5, 7}, {5, 9}},
        {"5:7 Up 0:2", ScriptedPart::PressAndRelease, {5, 7}, {5, 7}},  // never before its press
        {"5:7 Up 30", ScriptedPart::PressAndRelease, {5, 7}, {35, 1}},
        {"5:7 Up 30:4", ScriptedPart::PressAndRelease, {5, 7}, {35, 4}},
        {"0:3 Up down", ScriptedPart::Press, {0, 3}, {}},
        {"90:12 Shift+Tab up", ScriptedPart::Release, {90, 12}, {}},
        {"8:2 Other", ScriptedPart::Other, {8, 2}, {}},
    };
    for (const MomentCase& c : kCases) {
        SCOPED_TRACE(c.line);
        const auto script = Read(std::string(c.line) + "\n");
        ASSERT_TRUE(std::holds_alternative<std::vector<ScriptedKey>>(script));
        const ScriptedKey& key = std::get<std::vector<ScriptedKey>>(script).at(0);
        EXPECT_EQ(key.part, c.part);
        EXPECT_EQ(key.PressTime(), c.press);
        if (c.part == ScriptedPart::PressAndRelease) {
            EXPECT_EQ(key.ReleaseTime(), c.release);
        }
    }
}

// Every key event, named or not, is written so that reading gives it back.
TEST(KeyScript, AKeyIsWrittenAsTheTextThatGivesItBack) {
    struct WrittenCase {
        ConsoleKeyEvent key;
        const char* text;
    };
    auto named = [](const char* name) {
        ConsoleKeyEvent key;
        EXPECT_TRUE(ParseScriptKey(name, key));
        return key;
    };
    ConsoleKeyEvent enhanced = named("Up");
    enhanced.dwControlKeyState |= ENHANCED_KEY;
    ConsoleKeyEvent foreign;
    foreign.wVirtualKeyCode = 222;
    foreign.wVirtualScanCode = 40;
    foreign.uChar.AsciiChar = 0xe9;
    const WrittenCase kCases[] = {
        {named("Up"), "Up"},
        {named("N"), "N"},
        {named("Shift+n"), "Shift+n"},
        {named("Ctrl+Shift+z"), "Ctrl+Shift+z"},
        {named("Alt+F4"), "Alt+F4"},
        {named("#"), "#"},
        {enhanced, "Raw(38,72,0,256)"},
        {foreign, "Raw(222,40,233,0)"},
    };
    for (const WrittenCase& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ScriptKeyText(c.key), c.text);
        ConsoleKeyEvent back;
        ASSERT_TRUE(ParseScriptKey(ScriptKeyText(c.key), back));
        EXPECT_EQ(back.wVirtualKeyCode, c.key.wVirtualKeyCode);
        EXPECT_EQ(back.wVirtualScanCode, c.key.wVirtualScanCode);
        EXPECT_EQ(back.uChar.AsciiChar, c.key.uChar.AsciiChar);
        EXPECT_EQ(back.dwControlKeyState, c.key.dwControlKeyState);
    }
}

// A recording's head starts the run; its last line, without its newline, was
// cut short where the program writing it stopped and is left out. Other
// scripts keep a last line without newline.
TEST(KeyScript, ARecordingsHeadAndItsCutLastLine) {
    std::istringstream recording("# nuv recording 1\n# seed 4294967295\n# speed 2\n10 Up\n20 Do");
    const auto read = ReadScript(recording);
    ASSERT_TRUE(std::holds_alternative<KeyScript>(read));
    const KeyScript& script = std::get<KeyScript>(read);
    EXPECT_TRUE(script.recording);
    EXPECT_EQ(script.seed, 4294967295u);
    EXPECT_EQ(script.speed, 2);
    EXPECT_EQ(script.keys.size(), 1u);

    std::istringstream plain("# seed 3\n10 Up\n20 Down");
    const auto plainRead = ReadScript(plain);
    ASSERT_TRUE(std::holds_alternative<KeyScript>(plainRead));
    EXPECT_EQ(std::get<KeyScript>(plainRead).keys.size(), 2u);
    EXPECT_EQ(std::get<KeyScript>(plainRead).seed, 3u);
    EXPECT_FALSE(std::get<KeyScript>(plainRead).speed.has_value());

    // After the first event the head is over: such comments are only comments.
    std::istringstream late("10 Up\n# seed x\n# speed 9\n");
    const auto lateRead = ReadScript(late);
    ASSERT_TRUE(std::holds_alternative<KeyScript>(lateRead));
    EXPECT_FALSE(std::get<KeyScript>(lateRead).seed.has_value());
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
        {"10:0 a\n", 1, "line 1: bad time \"10:0\""},
        {"10: a\n", 1, "line 1: bad time"},
        {"10:2:3 a\n", 1, "line 1: bad time"},
        {"10 a 5:0\n", 1, "line 1: bad hold time"},
        {"10 a held\n", 1, "line 1: bad hold time \"held\""},
        {"10 Other up\n", 1, "line 1: unexpected text \"up\""},
        {"10 Raw(1,2,3)\n", 1, "line 1: unknown key"},
        {"10 Raw(1,2,256,0)\n", 1, "line 1: unknown key"},
        {"10 Shift+Raw(1,2,3,4)\n", 1, "line 1: unknown key"},
        {"# seed 4294967296\n", 1, "line 1: bad seed \"4294967296\""},
        {"# seed -1\n", 1, "line 1: bad seed"},
        {"# seed 1 2\n", 1, "line 1: bad seed"},
        {"# speed 0\n", 1, "line 1: bad speed \"0\""},
        {"# nuv recording 2\n10 a\n", 1, "line 1: a recording of format \"2\""},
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
