// The options of a game in a web page, read from the query of its address
// ("?speed=3&seed=42&mute"): the command line's options under the same names,
// each taken by the same rules, so that a page and `nuv` with the same options
// play the same game. Pure: the page hands its query string in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "flow/game_options.h"

namespace nuv {

struct PageQuery {
    GameOptions game;
    // One line for each parameter that was not taken, saying why; the page
    // shows them, and plays on without those parameters.
    std::vector<std::string> notes;
};

// `query` with or without its leading "?". A parameter given twice counts as
// given last, as on the command line.
PageQuery ReadPageQuery(std::string_view query);

}  // namespace nuv
