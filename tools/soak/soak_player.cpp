#include "soak/soak_player.h"

#include <array>
#include <algorithm>
#include <cstdlib>
#include <optional>

namespace nuv::soak {

namespace {

struct Heading {
    Position step;
    std::string_view key;
};
constexpr std::array<Heading, 4> kHeadings = {{{{-1, 0}, "Up"}, {{1, 0}, "Down"}, {{0, -1}, "Left"}, {{0, 1}, "Right"}}};

int Distance(const Position& a, const Position& b) { return std::abs(a.row - b.row) + std::abs(a.column - b.column); }

std::string_view KeyToward(const Position& from, const Position& to) {
    for (const Heading& heading : kHeadings) {
        if (SamePosition(from + heading.step, to)) return heading.key;
    }
    return "Tab";  // not a neighbour: a key the game ignores
}

int ZombieDistance(const GameState& game, const Position& at) {
    return std::min(Distance(at, game.zombie1), Distance(at, game.zombie2));
}

// A cut that claims fewer cells is not worth the risk.
constexpr int kLeastGain = 30;

// A zombie this close on the lines may reach the player before it can get away.
constexpr int kZombieDanger = 5;

// The free cells that a cut from the player's cell in `heading` would claim:
// those it cuts off from the snake's head. Nothing where there is no cut in
// that heading (a straight run of free cells ending on a line), or where the
// snake could reach the trail before it closes; a hurried cut, away from the
// zombies, takes that chance unless the snake is close.
std::optional<int> CutGain(const GameState& game, const Heading& heading, bool hurried) {
    int length = 0;
    Position at = game.player + heading.step;
    while (game.playfield[at].state == Free) {
        ++length;
        at = at + heading.step;
    }
    if (length == 0 || game.playfield[at].state != Line) return std::nullopt;
    // The snake makes a step a tick on the early levels, and a reversal makes
    // its tail the head: both ends must be too far to reach the trail in time.
    const int reach = (hurried ? length / 2 : length * std::max(1, game.level / 3)) + 3;
    at = game.player;
    for (int i = 0; i <= length; ++i, at = at + heading.step) {
        if (Distance(at, game.snakeHead) <= reach || Distance(at, game.snakeTail) <= reach) return std::nullopt;
    }

    // Flood the free cells from the snake's head with the cut in place.
    std::array<std::array<bool, kGridColumns>, kGridRows> reached{};
    at = game.player;
    for (int i = 0; i <= length; ++i, at = at + heading.step) reached[at.row][at.column] = true;
    std::vector<Position> stack;
    int free = 0;
    for (int row = 1; row < kGridRows - 1; ++row) {
        for (int column = 1; column < kGridColumns - 1; ++column) free += game.playfield.At(row, column).state == Free;
    }
    int snakeSide = 0;
    stack.push_back(game.snakeHead);
    reached[game.snakeHead.row][game.snakeHead.column] = true;
    while (!stack.empty()) {
        const Position cell = stack.back();
        stack.pop_back();
        ++snakeSide;
        for (const Heading& step : kHeadings) {
            const Position next = cell + step.step;
            const CellState state = game.playfield[next].state;
            if (reached[next.row][next.column] || (state != Free && state != SnakeBody)) continue;
            reached[next.row][next.column] = true;
            stack.push_back(next);
        }
    }
    return free - length - snakeSide;
}

}  // namespace

SteadyPlayer::SteadyPlayer(std::uint32_t seed) : draws_(0x57ead000'00000000ULL ^ seed) {}

std::vector<TimedKey> SteadyPlayer::Opening() {
    // The start-up flush drops keys at time 0.
    constexpr std::array<std::string_view, 5> kSpeeds = {"1", "2", "3", "4", "5"};
    const std::int64_t answer = 1 + static_cast<std::int64_t>(draws_() % 300);
    return {{answer, kSpeeds[draws_() % kSpeeds.size()]}, {answer + 100, kHeadings[draws_() % 4].key}};
}

std::string_view SteadyPlayer::WalkOn(const GameState& game) {
    // Along the line to a neighbour other than the cell just left; back only at a dead end.
    std::array<std::string_view, 4> ways{};
    std::size_t count = 0;
    for (const Heading& heading : kHeadings) {
        const Position next = game.player + heading.step;
        if (game.playfield[next].state == Line && !SamePosition(next, game.playerPrev)) ways[count++] = heading.key;
    }
    if (count == 0) return KeyToward(game.player, game.playerPrev);
    return ways[draws_() % count];
}

std::vector<TimedKey> SteadyPlayer::AfterTick(const GameState& game, std::int64_t clockMs) {
    const std::int64_t period = lastClock_ >= 0 ? clockMs - lastClock_ : 0;
    lastClock_ = clockMs;
    const bool stuck = SamePosition(game.player, lastPlayer_);
    lastPlayer_ = game.player;
    if (game.level != level_) {
        level_ = game.level;
        plan_.clear();
    }
    const std::int64_t next = clockMs + 1;
    if (!plan_.empty()) {
        const std::string_view key = plan_.front();
        plan_.erase(plan_.begin());
        return {{next, key}};
    }
    if (game.drawing) {
        // The trail closes on the next step. Should that complete the level, the
        // game waits for a key after the jingle and the pause; this one comes
        // then, and otherwise it reaches the tick after next, which ignores it.
        if (game.playfield[game.player + game.playerDir].state == Line) return {{clockMs + period + 1, "Tab"}};
        return {};
    }
    const int zombieDistance = ZombieDistance(game, game.player);
    const bool zombieNear = zombieDistance <= kZombieDanger;
    // Turn back when that leads away from the nearest zombie.
    if (zombieNear && ZombieDistance(game, game.playerPrev) > zombieDistance) {
        return {{next, KeyToward(game.player, game.playerPrev)}};
    }
    // Otherwise cut across: for a large claim when the zombies are far, or to
    // get off a line that zombies close in on from both sides.
    const Heading* best = nullptr;
    int bestGain = zombieNear ? -1 : kLeastGain - 1;
    for (const Heading& heading : kHeadings) {
        const std::optional<int> gain = CutGain(game, heading, zombieNear);
        if (gain && *gain > bestGain) {
            best = &heading;
            bestGain = *gain;
        }
    }
    if (best != nullptr) {
        // Face the free cell first (the step is refused), then SPACE: the
        // cut then starts from this very cell.
        plan_.push_back("Space");
        return {{next, best->key}};
    }
    if (stuck || draws_() % 8 == 0) return {{next, WalkOn(game)}};
    return {};
}

}  // namespace nuv::soak
