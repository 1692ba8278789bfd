// The headless runner's key scripts: the events each line gives, and the
// error, with its line number, of each kind of bad line.
#include "console/script/key_script.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace nuv::headless {
namespace {

std::variant<std::vector<ScriptedKey>, ScriptError> Read(const std::string& text) { return ReadKeyScript(text); }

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
    EXPECT_EQ(keys[0].pressLengthMs, 250);
    EXPECT_EQ(keys[1].timeMs, 20);
    EXPECT_EQ(keys[1].pressLengthMs, 0);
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
    const auto read = ReadScript("# nuv recording 1\n# seed 4294967295\n# speed 2\n10 Up\n20 Do");
    ASSERT_TRUE(std::holds_alternative<KeyScript>(read));
    const KeyScript& script = std::get<KeyScript>(read);
    EXPECT_TRUE(script.recording);
    EXPECT_EQ(script.seed, 4294967295u);
    EXPECT_EQ(script.speed, 2);
    EXPECT_EQ(script.keys.size(), 1u);

    const auto plainRead = ReadScript("# seed 3\n10 Up\n20 Down");
    ASSERT_TRUE(std::holds_alternative<KeyScript>(plainRead));
    EXPECT_EQ(std::get<KeyScript>(plainRead).keys.size(), 2u);
    EXPECT_EQ(std::get<KeyScript>(plainRead).seed, 3u);
    EXPECT_FALSE(std::get<KeyScript>(plainRead).speed.has_value());

    // After the first event the head is over: such comments are only comments.
    const auto lateRead = ReadScript("10 Up\n# seed x\n# speed 9\n");
    ASSERT_TRUE(std::holds_alternative<KeyScript>(lateRead));
    EXPECT_FALSE(std::get<KeyScript>(lateRead).seed.has_value());
}

struct BadLineCase {
    std::string script;
    std::uint64_t line;
    std::string says;
};

const std::string kTimeRange = "a whole number from 0 to 1000000000000000";

TEST(KeyScript, ABadLineIsNamedByItsNumber) {
    const std::string longToken(1000, 'x');
    const BadLineCase kCases[] = {
        {"10 a\nx a\n", 2,
         "line 2: bad time 'x' (" + kTimeRange + ", or <ms>:<query> with the query from 1 to 1000000000000000)"},
        {"-5 a\n", 1, "line 1: bad time"},
        {"1.5 a\n", 1, "line 1: bad time"},
        {"99999999999999999999999 a\n", 1, "line 1: bad time"},
        {"1000000000000001 a\n", 1, "line 1: bad time '1000000000000001'"},
        {"# c\n\n10\n", 3, "line 3: missing key"},
        {"10 Bogus\n", 1, "line 1: unknown key"},
        {"10 ab\n", 1, "line 1: unknown key"},
        {"10 Shift+\n", 1, "line 1: unknown key"},
        {"10 Meta+a\n", 1, "line 1: unknown key"},
        {"10 a -1\n", 1, "line 1: bad hold time '-1' (" + kTimeRange + ", \"down\" or \"up\")"},
        {"10 a 5 6\n", 1, "line 1: unexpected text '6' after the event"},
        // Valid UTF-8 is shown as it is; control bytes of a bad token never
        // reach the terminal as they are, and a huge token costs a short line.
        {"10 \xc3\xa9\n", 1, "line 1: unknown key '\xc3\xa9'"},
        {"10 \x1b]2;x\x07\n", 1, "line 1: unknown key '\\x1b]2;x\\x07'"},
        {"\x1b[2J a\n", 1, "line 1: bad time '\\x1b[2J'"},
        {"10 " + longToken + "\n", 1, "line 1: unknown key '" + longToken.substr(0, 60) + "...'"},
        {"10:0 a\n", 1, "line 1: bad time '10:0'"},
        {"10: a\n", 1, "line 1: bad time"},
        {"10:2:3 a\n", 1, "line 1: bad time"},
        {"10 a 5:0\n", 1, "line 1: bad hold time"},
        {"10 a held\n", 1, "line 1: bad hold time 'held'"},
        {"10 Other up\n", 1, "line 1: unexpected text 'up'"},
        {"10 Raw(1,2,3)\n", 1, "line 1: unknown key"},
        {"10 Raw(1,2,256,0)\n", 1, "line 1: unknown key"},
        {"10 Shift+Raw(1,2,3,4)\n", 1, "line 1: unknown key"},
        {"# seed 4294967296\n", 1, "line 1: bad seed '4294967296' (a whole number from 0 to 4294967295)"},
        {"# seed -1\n", 1, "line 1: bad seed"},
        {"# seed\n", 1, "line 1: bad seed ''"},
        // A good value with more behind it: the extra field is the fault.
        {"# seed 5 6\n", 1, "line 1: unexpected text '6' after the seed"},
        {"# seed x 6\n", 1, "line 1: bad seed 'x'"},
        {"# speed 0\n", 1, "line 1: bad speed '0' (a whole number from 1 to 5)"},
        {"# speed 6\n", 1, "line 1: bad speed '6'"},
        {"# speed 3 fast\n", 1, "line 1: unexpected text 'fast' after the speed"},
        {"# nuv recording 2\n10 a\n", 1, "line 1: a recording of format '2'"},
        // Only the first line may start with a byte-order mark.
        {"10 a\n\xef\xbb\xbf" "20 b\n", 2, "line 2: bad time '\xef\xbb\xbf" "20'"},
        // A line past the limit is refused, whatever follows, by its number.
        {"10 a\n\n" + std::string(kScriptLineLimit + 1, ' ') + "\n20 b\n", 3, "line 3: longer than 65536 bytes"},
        {"10 a\n" + std::string(kScriptLineLimit * 4, '0'), 2, "line 2: longer than 65536 bytes"},
    };
    for (const BadLineCase& c : kCases) {
        SCOPED_TRACE(c.script.substr(0, 40));
        const auto script = Read(c.script);
        ASSERT_TRUE(std::holds_alternative<ScriptError>(script));
        const ScriptError& error = std::get<ScriptError>(script);
        EXPECT_EQ(error.lineNumber, c.line);
        EXPECT_EQ(error.message.rfind(c.says, 0), 0u) << error.message;
        EXPECT_EQ(error.message.find('\n'), std::string::npos);
        EXPECT_LT(error.message.size(), 200u);
    }
}

struct GoodTextCase {
    const char* name;
    std::string text;
    std::size_t keys;
    std::optional<std::uint32_t> seed;
    bool recording;
};

// Texts as editors and other systems save them: a byte-order mark before the
// first line, CR LF line ends, a line at the very limit, a last line without
// its newline.
TEST(KeyScript, TextsAsEditorsSaveThemRead) {
    const std::string atLimit = "10 a" + std::string(kScriptLineLimit - 4, ' ');
    const GoodTextCase kCases[] = {
        {"mark before a head", "\xef\xbb\xbf# seed 3\n10 a\n", 1, 3u, false},
        {"mark before a recording", "\xef\xbb\xbf# nuv recording 1\n# seed 9\n10 a\n20 b", 1, 9u, true},
        {"mark before an event", "\xef\xbb\xbf" "10 a\n", 1, std::nullopt, false},
        {"a mark alone", "\xef\xbb\xbf", 0, std::nullopt, false},
        {"CR LF", "# seed 4\r\n10 a\r\n20 b 5\r\n", 2, 4u, false},
        {"a line at the limit", atLimit + "\n" + atLimit, 2, std::nullopt, false},
    };
    for (const GoodTextCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto read = ReadScript(c.text);
        ASSERT_TRUE(std::holds_alternative<KeyScript>(read)) << std::get<ScriptError>(read).message;
        const KeyScript& script = std::get<KeyScript>(read);
        EXPECT_EQ(script.keys.size(), c.keys);
        EXPECT_EQ(script.seed, c.seed);
        EXPECT_EQ(script.recording, c.recording);
    }
}

// What a script says must not depend on where the blocks of its file end.
TEST(KeyScript, PiecesReadAsTheWholeText) {
    const std::string kTexts[] = {
        "\xef\xbb\xbf# nuv recording 1\r\n# seed 12\n# speed 3\n10 a\n\n20:2 Up 5:3\n30 b down\n40 b up\n50 Do",
        "10 a\n20 b\n30 c",
        "10 a\n20 Bogus\n30 c\n",
        "10 a\n" + std::string(kScriptLineLimit + 1, '0') + "\n",
    };
    auto describe = [](std::variant<KeyScript, ScriptError> read) {
        if (const auto* error = std::get_if<ScriptError>(&read)) return error->message;
        const KeyScript& script = std::get<KeyScript>(read);
        std::string text = std::to_string(script.seed.value_or(0)) + " " + std::to_string(script.speed.value_or(0)) +
                           (script.recording ? " recording" : "");
        for (const ScriptedKey& key : script.keys) {
            text += " " + ScriptTimeText(key.PressTime()) + ":" + ScriptKeyText(key.key) + ":" +
                    ScriptTimeText(key.ReleaseTime()) + ":" + std::to_string(static_cast<int>(key.part));
        }
        return text;
    };
    for (const std::string& text : kTexts) {
        const std::string whole = describe(ReadScript(text));
        for (const std::size_t size : {1, 2, 3, 5, 64}) {
            SCOPED_TRACE(text.substr(0, 20) + " in pieces of " + std::to_string(size));
            KeyScriptReader reader;
            for (std::size_t at = 0; at < text.size() && reader.Add(std::string_view(text).substr(at, size));) {
                at += size;
            }
            EXPECT_EQ(describe(std::move(reader).Finish()), whole);
        }
    }
}

// A source that never ends its first line is refused once the limit has
// passed, so that the reader holds no more of it than that.
TEST(KeyScript, AnEndlessLineIsRefusedOnceItPassesTheLimit) {
    const std::string piece(1000, '0');
    KeyScriptReader reader;
    std::size_t given = 0;
    while (reader.Add(piece)) {
        given += piece.size();
        ASSERT_LE(given, kScriptLineLimit) << "still reading";
    }
    const auto read = std::move(reader).Finish();
    ASSERT_TRUE(std::holds_alternative<ScriptError>(read));
    EXPECT_EQ(std::get<ScriptError>(read).message, "line 1: longer than 65536 bytes");
}

}  // namespace
}  // namespace nuv::headless
