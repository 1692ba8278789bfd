// The player's name under which a recording's games are kept: checked before
// anything is stored, so that every name the table shows is one line of
// readable text in any page or terminal. The rule the game and the page check
// too (base/player_name_rule.h) comes first, in the same words; then every
// other control or format character.
#pragma once

#include <string>
#include <string_view>

#include "base/player_name_rule.h"

namespace nuv::server {

inline constexpr int kLongestName = kLongestPlayerName;

// Empty when the name is 1 to 24 code points of valid UTF-8, not only blanks,
// with no control or format character (so no bidirectional override); else
// why it is refused.
std::string CheckPlayerName(std::string_view name);

}  // namespace nuv::server
