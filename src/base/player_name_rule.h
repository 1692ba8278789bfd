// The part of the shared score table's rule on a player's name that needs no
// Unicode tables, so that the game and the page can refuse such a name as
// soon as it is given, in the words the score server answers with; the server
// checks this first and its full rule on top. A name this passes may still be
// refused by the server, when the game is sent.
#pragma once

#include <string>
#include <string_view>

namespace nuv {

inline constexpr int kLongestPlayerName = 24;

// Empty when the name passes: 1 to 24 code points of valid UTF-8, with no
// control character (C0, DEL, C1), no bidirectional or zero-width format
// character, no filler character that shows as a blank (U+115F, U+1160,
// U+3164, U+FFA0, U+2800), no private-use character, and not only blanks
// (U+0020). Else why it is refused, one line.
std::string PlayerNameRefusal(std::string_view name);

}  // namespace nuv
