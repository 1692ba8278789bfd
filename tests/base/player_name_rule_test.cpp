// The name rule the game, the page and the score server share: what it
// refuses, in the words each of them says, and what it leaves to the server.
#include "base/player_name_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace nuv {
namespace {

TEST(PlayerNameRule, RefusesWhatNeedsNoUnicodeTablesInOneLineOfWords) {
    const std::string control = "the name holds a control or format character";
    struct Case {
        const char* name;
        std::string text;
        std::string refusal;
    };
    const Case cases[] = {
        {"a plain name", "Ada", ""},
        {"blanks inside and around", " Ada  Q ", ""},
        {"24 code points of two bytes each", std::string(24, 'x').replace(0, 2, "\xc3\xa4"), ""},
        {"wide letters", "\xe6\xbc\xa2\xe5\xad\x97", ""},
        {"empty", "", "the name is empty"},
        {"only blanks", "   ", "the name is only blanks"},
        {"25 code points", std::string(25, 'x'), "the name is longer than 24 characters"},
        {"25 code points of two bytes each", std::string(23, 'x') + "\xc3\xa4\xc3\xa4",
         "the name is longer than 24 characters"},
        {"a tab", "a\tb", control},
        {"an escape", "a\x1b[2J", control},
        {"DEL", "a\x7f", control},
        {"a C1 control", "a\xc2\x85", control},
        {"the Arabic letter mark", "a\xd8\x9c", control},
        {"a right-to-left override",
         "a\xe2\x80\xae"
         "b",
         control},
        {"a right-to-left mark", "a\xe2\x80\x8f", control},
        {"a zero-width space",
         "a\xe2\x80\x8b"
         "b",
         control},
        {"a zero-width joiner",
         "a\xe2\x80\x8d"
         "b",
         control},
        {"a word joiner",
         "a\xe2\x81\xa0"
         "b",
         control},
        {"an isolate",
         "a\xe2\x81\xa6"
         "b",
         control},
        {"a byte order mark",
         "\xef\xbb\xbf"
         "a",
         control},
        {"the Hangul filler", "\xe3\x85\xa4", "the name holds a filler character"},
        {"the Hangul jungseong filler", "a\xe1\x85\xa0", "the name holds a filler character"},
        {"the halfwidth Hangul filler", "a\xef\xbe\xa0", "the name holds a filler character"},
        {"the blank Braille pattern", "\xe2\xa0\x80", "the name holds a filler character"},
        {"the first private-use character", "a\xee\x80\x80", "the name holds a private-use character"},
        {"the last of the first private-use area", "a\xef\xa3\xbf", "the name holds a private-use character"},
        {"the last private-use character", "a\xf4\x8f\xbf\xbd", "the name holds a private-use character"},
        {"past the first private-use area", "a\xef\xa4\x80", ""},  // U+F900, a Han letter
        {"invalid UTF-8", "a\xff", "the name is not valid UTF-8"},
        {"a sequence cut short", "a\xe2\x82", "the name is not valid UTF-8"},
        // Left to the server's full rule: it needs Unicode's tables.
        {"a soft hyphen",
         "a\xc2\xad"
         "b",
         ""},
        {"a tag character", "a\xf3\xa0\x80\x81", ""},
        {"no-break spaces only", "\xc2\xa0\xc2\xa0", ""},
        {"a Cyrillic a among Latin letters", "\xd0\xb0lice", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlayerNameRefusal(c.text), c.refusal);
    }
}

}  // namespace
}  // namespace nuv
