// How a run of the game starts: what the player may choose before the first
// screen, on the command line or in a web page's address.
#pragma once

#include <cstdint>
#include <optional>

namespace nuv {

struct GameOptions {
    // The difficulty's choice (Difficulty::Choice), 1 (slow) to 5 (fast): the first
    // game starts at it without asking. Empty: the prompt asks.
    std::optional<int> speed;
    // Seeds `Random` instead of the tick count, so that the same seed and the
    // same keys play the same game.
    std::optional<std::uint32_t> seed;
    // Every tone becomes a silence of the same length.
    bool mute = false;
};

}  // namespace nuv
