// The options of a game in a web page, read from the query of its address
// ("?speed=3&seed=42&mute"): the command line's options under the same names,
// each taken by the same rules, so that a page and `nuv` with the same options
// play the same game; and the page's own "?replay=URL&rate=N", a recording to
// show and its starting pace. Pure: the page hands its query string in.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "flow/game_options.h"

namespace nuv {

// The paces a replay takes, as powers of two: 1/4 to 64 times the game's own.
inline constexpr int kSlowestRateStep = -2;
inline constexpr int kFastestRateStep = 6;

struct PageQuery {
    GameOptions game;
    // The address of a recording to show first, as written (the page resolves it).
    std::optional<std::string> replay;
    // The replay's starting pace as a power of two; 0 is the game's own pace.
    int rateStep = 0;
    // One line for each parameter that was not taken, saying why; the page
    // shows them, and plays on without those parameters.
    std::vector<std::string> notes;
};

// `query` with or without its leading "?". A parameter given twice counts as
// given last, as on the command line.
PageQuery ReadPageQuery(std::string_view query);

}  // namespace nuv
