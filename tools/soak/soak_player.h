// A steady player for the soak: it watches the game after every tick and
// answers with keys, so that games last, claim large areas and complete
// levels, which blind random keys seldom do. Every key it gives is written
// down with its time, and the written script replays the same game in
// nuv-headless: each key is given for a time after the tick that chose it,
// and the game only waits for keys (where the clock would jump to the next
// one) at moments the player has already answered.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "playfield/game_state.h"

namespace nuv::soak {

struct TimedKey {
    std::int64_t timeMs;
    std::string_view name;  // a key name of the script language
};

class SteadyPlayer {
public:
    explicit SteadyPlayer(std::uint32_t seed);

    // The keys before the first tick: the difficulty answer and a first direction.
    std::vector<TimedKey> Opening();
    // The keys that answer the state after a tick, at `clockMs`.
    std::vector<TimedKey> AfterTick(const GameState& game, std::int64_t clockMs);

private:
    std::string_view WalkOn(const GameState& game);

    std::mt19937_64 draws_;
    std::int64_t lastClock_ = -1;
    Position lastPlayer_{};
    int level_ = 0;
    int ticksSinceLook_ = 0;
    std::vector<std::string_view> plan_;  // keys for the coming ticks, one a tick
    Position turnAt_{};                   // where the open cut turns, with its key
    std::string_view turnKey_;
};

}  // namespace nuv::soak
