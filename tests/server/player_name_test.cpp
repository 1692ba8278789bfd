// The server's rule on players' names: what it takes and keeps, what it
// refuses and in which words, and which names are one name.
#include "server/player_name.h"

#include <gtest/gtest.h>

#include <string>

namespace nuv::server {
namespace {

std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

const std::string kAcute = "\xcc\x81";        // U+0301, a combining mark
const std::string kDotBelow = "\xcc\xa3";     // U+0323
const std::string kMacronBelow = "\xcc\xb1";  // U+0331
const std::string kNoBreakSpace = "\xc2\xa0";
const std::string kIdeographicSpace = "\xe3\x80\x80";

TEST(PlayerName, KeepsTheProfilesMappingAndRefusesWhatCanPassForAnotherName) {
    struct Case {
        const char* what;
        std::string name;
        std::string kept;  // empty: refused
        std::string refusal;
    };
    const std::string control = "the name holds a control or format character";
    const std::string blanks = "the name is only blanks";
    const std::string scripts = "the name mixes scripts so that it can pass for another name";
    const Case cases[] = {
        {"a plain name", "me", "me", ""},
        {"letters with marks", "Zoë Ünal", "Zoë Ünal", ""},
        {"one script of its own", "Алиса", "Алиса", ""},
        {"Han with kana and Latin", "山田さん Jr", "山田さん Jr", ""},
        {"punctuation and a symbol", "Jo-Jo's #1 🎮", "Jo-Jo's #1 🎮", ""},
        {"24 code points", std::string(24, 'x'), std::string(24, 'x'), ""},
        // The mapping.
        {"blanks trimmed", " alice ", "alice", ""},
        {"blanks collapsed", "Ada   Q", "Ada Q", ""},
        {"no-break and ideographic spaces", kNoBreakSpace + "Ada" + kIdeographicSpace + "Q", "Ada Q", ""},
        {"wide letters made plain", "Ａｌｉｃｅ", "Alice", ""},
        {"compatibility forms", "ﬁsh ①", "fish 1", ""},
        {"decomposed letters composed", "Zoe\xcc\x88", "Zo\xc3\xab", ""},
        // No letter precomposed with these, so all four stay marks (in their canonical order).
        {"four marks on a letter", "x" + kAcute + kDotBelow + kMacronBelow + "\xcc\x82",
         "x" + kDotBelow + kMacronBelow + kAcute + "\xcc\x82", ""},
        // Refused.
        {"all blanks", "   ", "", blanks},
        {"no-break spaces", kNoBreakSpace + kNoBreakSpace, "", blanks},
        {"ideographic spaces", kIdeographicSpace, "", blanks},
        {"the Hangul filler", "\xe3\x85\xa4", "", "the name holds a filler character"},
        {"the Hangul choseong filler", "a\xe1\x85\x9f", "", "the name holds a filler character"},
        {"the halfwidth Hangul filler", "a\xef\xbe\xa0", "", "the name holds a filler character"},
        {"the blank Braille pattern", "\xe2\xa0\x80", "", "the name holds a filler character"},
        {"a with 23 stacked accents", "a" + Repeated(kAcute, 23), "",
         "the name stacks more than 4 marks on one character"},
        {"five marks on a letter", "x" + kAcute + kDotBelow + kMacronBelow + "\xcc\x82\xcc\x83", "",
         "the name stacks more than 4 marks on one character"},
        {"a Cyrillic a in alice", "\xd0\xb0lice" /* аlice */, "", scripts},
        {"Greek and Latin", "ΑΒΓ abc", "", scripts},
        {"digits of two systems", "١2", "", "the name mixes digits of different numbering systems"},
        {"a mark repeated", "a" + kAcute + kAcute, "", "the name repeats a mark on one character"},
        {"a dot on a dotted i", "i\xcc\x87", "", "the name hides a mark in the letter it is on"},
        {"private use", "a\xee\x80\x80", "", "the name holds a private-use character"},
        {"private use, plane 16", "last\xf4\x8f\xbf\xbd", "", "the name holds a private-use character"},
        {"unassigned", "a\xcd\xb8", "", "the name holds an unassigned code point"},
        {"a noncharacter", "a\xef\xb7\x90", "", "the name holds an unassigned code point"},
        {"a soft hyphen", "soft\xc2\xadhyphen", "", control},
        {"a tag character", "tag\xf3\xa0\x80\x81", "", control},
        {"a line separator", "top\xe2\x80\xa8tail", "", control},
        {"a variation selector", "a\xef\xb8\x8f", "", "the name holds an invisible character"},
        {"a lone jamo", "\xe3\x85\x8b\xe3\x85\x8b", "", "the name holds a Hangul jamo outside a syllable"},
        {"longer once mapped", Repeated("⑩", 13), "", "the name is longer than 24 characters"},
        // The shared rule's refusals, in its words.
        {"empty", "", "", "the name is empty (give 1 to 24 characters as ?name=...)"},
        {"25 code points", std::string(25, 'x'), "", "the name is longer than 24 characters"},
        {"a tab", "tab\there", "", control},
        {"a right-to-left override", "rtl\xe2\x80\xaeoverride", "", control},
        {"a surrogate", "surrogate\xed\xa0\x80", "", "the name is not valid UTF-8"},
        {"an overlong form", "overlong\xc0\xaf", "", "the name is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayerNameCheck checked = CheckPlayerName(c.name);
        if (c.refusal.empty()) {
            EXPECT_EQ(checked.refusal, "");
            EXPECT_EQ(checked.kept, c.kept);
        } else {
            EXPECT_EQ(checked.refusal, c.refusal);
            EXPECT_EQ(checked.kept, "");
        }
    }
}

TEST(PlayerName, NamesThatDifferOnlyInCaseOrWidthAreOneName) {
    const std::string alice = PlayerNameComparisonForm(CheckPlayerName("Alice").kept);
    EXPECT_EQ(alice, "alice");
    for (const char* same : {"alice", "ALICE", " aLiCe ", "ＡＬＩＣＥ"}) {
        SCOPED_TRACE(same);
        const PlayerNameCheck checked = CheckPlayerName(same);
        ASSERT_EQ(checked.refusal, "");
        EXPECT_EQ(PlayerNameComparisonForm(checked.kept), alice);
    }
    EXPECT_NE(PlayerNameComparisonForm("Alicia"), alice);
    EXPECT_NE(PlayerNameComparisonForm("Ali ce"), alice);
    // Beyond ASCII: Greek capitals, and a letter whose lower case is two code points.
    EXPECT_EQ(PlayerNameComparisonForm("ΟΔΥΣΣΕΑΣ"), PlayerNameComparisonForm("οδυσσεας"));
    EXPECT_EQ(PlayerNameComparisonForm("İstanbul"), PlayerNameComparisonForm("i\xcc\x87stanbul"));
}

}  // namespace
}  // namespace nuv::server
