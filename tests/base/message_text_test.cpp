#include "base/message_text.h"

#include <gtest/gtest.h>

#include <string>

namespace nuv {
namespace {

struct EscapeCase {
    const char* name;
    std::string text;
    std::string shown;
};

TEST(MessageText, EscapesEveryControlAndInvalidByteAndNothingElse) {
    const EscapeCase cases[] = {
        {"plain ASCII stays", "--speed=3 file.txt", "--speed=3 file.txt"},
        {"C0 controls", std::string("a\x1b[2J\a\n\t", 8), "a\\x1b[2J\\x07\\x0a\\x09"},
        {"a NUL byte", std::string("a\0b", 3), "a\\x00b"},
        {"DEL", "x\x7fy", "x\\x7fy"},
        {"a C1 control as UTF-8 (CSI, U+009B)", "\xc2\x9b" "2J", "\\xc2\\x9b2J"},
        {"U+00A0 is no control", "\xc2\xa0", "\xc2\xa0"},
        {"valid UTF-8 stays", "caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x99\x82", "caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x99\x82"},
        {"a stray continuation byte", "a\x80z", "a\\x80z"},
        {"an overlong form", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"a sequence cut short", "ok\xe2\x94", "ok\\xe2\\x94"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"the backslash", "C:\\nuv\\x41", "C:\\\\nuv\\\\x41"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EscapeText(row.text), row.shown);
        EXPECT_EQ(EscapeToken(row.text), row.shown);
    }
}

TEST(MessageText, ATokenIsCutAfterSixtyCharactersButTextNeverIs) {
    const std::string sixty(60, 'a');
    EXPECT_EQ(EscapeToken(sixty), sixty);
    EXPECT_EQ(EscapeToken(sixty + "b"), sixty + "...");
    // Characters, not bytes: sixty two-byte letters are still shown whole.
    std::string letters;
    for (int i = 0; i < 61; ++i) letters += "\xc3\xa9";
    EXPECT_EQ(EscapeToken(letters), letters.substr(0, 120) + "...");
    const std::string huge(1 << 20, 'x');
    EXPECT_EQ(EscapeToken(huge).size(), 63u);
    EXPECT_EQ(EscapeText(huge), huge);
}

}  // namespace
}  // namespace nuv
