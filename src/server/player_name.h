// The player's name under which a recording's games are kept: checked before
// anything is stored, so that every name the table shows is one line of
// readable text in any page or terminal, and no name passes for another.
//
// The rule is the Nickname profile of RFC 8266 on top of the rule the game
// and the page check too (base/player_name_rule.h), whose refusals come
// first and in the same words. The profile maps the name: every space
// character to U+0020, blanks trimmed at both ends and runs of them made one,
// then NFKC (which maps wide and narrow forms to the plain ones as well),
// again until nothing changes. What the mapping gives is the name as the
// table keeps and shows it, and it must be 1 to 24 code points with none that
// the profile's class of free-form text refuses: a control, format,
// separator, default-ignorable, unassigned or private-use code point, or a
// Hangul jamo outside a syllable. On top of the profile: no filler character
// (U+115F, U+1160, U+3164, U+FFA0, U+2800), at most 4 nonspacing or
// enclosing marks in a row (the limit Unicode's security mechanisms give),
// and ICU's spoof checker at its highly restrictive level: one script, or
// Latin with Han and Japanese kana, with Han and Bopomofo, or with Han and
// Hangul; no digits of two numbering systems; no mark repeated or hidden on
// its letter. All of it is ICU's reading of Unicode's tables.
//
// Names compare as the profile compares them: by their comparison form, the
// kept name in lower case (ICU's root locale) and NFKC, so that "Alice",
// "alice" and "ＡＬＩＣＥ" are one name. The table stores only the kept
// name; the comparison form is a function of it, computed wherever names are
// compared.
#pragma once

#include <string>
#include <string_view>

#include "base/player_name_rule.h"

namespace nuv::server {

inline constexpr int kLongestName = kLongestPlayerName;
// Nonspacing or enclosing marks in a row that a name may stack on a letter.
inline constexpr int kLongestMarkRun = 4;

struct PlayerNameCheck {
    std::string kept;     // the name as the table keeps and shows it, when taken
    std::string refusal;  // empty when taken; else why not, one line
};

// The name, mapped as the profile maps it, or why it is refused.
PlayerNameCheck CheckPlayerName(std::string_view name);

// The form in which two kept names compare: equal forms are one name.
std::string PlayerNameComparisonForm(std::string_view kept);

}  // namespace nuv::server
