#include "soak/soak_player.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "base/difficulty.h"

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

// From the tick that completes a level to the game's wait for a key: the
// jingle's four tones of 500 ms and a pause of 1500 ms.
constexpr std::int64_t kLevelEndMs = 4 * 500 + 1500;

// A cut that claims fewer cells is not worth the risk.
constexpr int kLeastGain = 30;

// Unhurried, the search for a cut runs every few ticks: it floods the field
// for every cut it weighs, and the field changes little from tick to tick.
constexpr int kLookEvery = 3;

// A zombie this close on the lines may reach the player before it can get away.
constexpr int kZombieDanger = 5;

// A cut from the player's cell through free cells to a line: straight, or
// `firstLeg` cells one way and then straight on after a turn.
struct Cut {
    const Heading* first = nullptr;
    int firstLeg = 0;                // cells before the turn; the whole cut when straight
    const Heading* second = nullptr;  // none for a straight cut
    std::vector<Position> cells;     // the trail cells, in order
};

// Lays out the cut; false where it does not end on a line.
bool LayOut(const GameState& game, Cut& cut) {
    Position at = game.player;
    for (int i = 0; i < cut.firstLeg; ++i) {
        at = at + cut.first->step;
        if (game.playfield[at].state != Free) return false;
        cut.cells.push_back(at);
    }
    const Heading& onward = cut.second != nullptr ? *cut.second : *cut.first;
    for (at = at + onward.step; game.playfield[at].state == Free; at = at + onward.step) cut.cells.push_back(at);
    return !cut.cells.empty() && game.playfield[at].state == Line;
}

// The free cells that the cut would claim: those it shuts off from the snake.
// Nothing where the snake could reach the trail before it closes; a hurried
// cut, away from the zombies, takes that chance unless the snake is close.
std::optional<int> CutGain(const GameState& game, const Cut& cut, bool hurried, int freeCells) {
    const int length = static_cast<int>(cut.cells.size());
    // The snake makes a step a tick on the early levels, and a reversal makes
    // its tail the head: both ends must be too far to reach the trail in time.
    const int reach = (hurried ? length / 2 : length * std::max(1, game.level / 3)) + 3;
    for (const Position& at : cut.cells) {
        if (Distance(at, game.snakeHead) <= reach || Distance(at, game.snakeTail) <= reach) return std::nullopt;
    }

    // Flood the free cells from the snake's head with the cut in place.
    std::array<std::array<bool, kGridColumns>, kGridRows> reached{};
    for (const Position& at : cut.cells) reached[at.row][at.column] = true;
    // Each field cell is pushed at most once.
    std::array<Position, kGridRows * kGridColumns> stack;
    std::size_t size = 0;
    int snakeSide = 0;
    stack[size++] = game.snakeHead;
    reached[game.snakeHead.row][game.snakeHead.column] = true;
    while (size > 0) {
        const Position cell = stack[--size];
        ++snakeSide;
        for (const Heading& step : kHeadings) {
            const Position next = cell + step.step;
            const CellState state = game.playfield[next].state;
            if (reached[next.row][next.column] || (state != Free && state != SnakeBody)) continue;
            reached[next.row][next.column] = true;
            stack[size++] = next;
        }
    }
    return freeCells - length - snakeSide;
}

// The first legs tried for a cut with a turn: enough variety for corners and
// pockets, few enough that a tick's choice stays cheap.
constexpr std::array<int, 6> kFirstLegs = {1, 2, 3, 5, 8, 12};

bool Perpendicular(const Heading& a, const Heading& b) { return a.step.row * b.step.row + a.step.column * b.step.column == 0; }

// The cut that claims the most, at least `leastGain` cells; none when no cut qualifies.
std::optional<Cut> BestCut(const GameState& game, bool hurried, int leastGain) {
    int freeCells = 0;
    for (int row = 1; row < kGridRows - 1; ++row) {
        for (int column = 1; column < kGridColumns - 1; ++column) freeCells += game.playfield.At(row, column).state == Free;
    }
    std::optional<Cut> best;
    int bestGain = leastGain - 1;
    auto consider = [&](Cut cut) {
        if (!LayOut(game, cut)) return;
        const std::optional<int> gain = CutGain(game, cut, hurried, freeCells);
        if (gain && *gain > bestGain) {
            bestGain = *gain;
            best = std::move(cut);
        }
    };
    for (const Heading& first : kHeadings) {
        consider(Cut{&first, 0, nullptr, {}});
        for (const int leg : kFirstLegs) {
            const Position corner = game.player + MakePosition(first.step.row * leg, first.step.column * leg);
            if (corner.row < 1 || corner.row >= kGridRows - 1 || corner.column < 1 || corner.column >= kGridColumns - 1) break;
            if (game.playfield[corner].state != Free) break;
            for (const Heading& second : kHeadings) {
                if (Perpendicular(first, second)) consider(Cut{&first, leg, &second, {}});
            }
        }
    }
    return best;
}

}  // namespace

SteadyPlayer::SteadyPlayer(std::uint32_t seed) : draws_(0x57ead000'00000000ULL ^ seed) {}

std::vector<TimedKey> SteadyPlayer::Opening() {
    // The start-up flush drops keys at time 0.
    const std::int64_t answer = 1 + static_cast<std::int64_t>(draws_() % 300);
    const std::string_view speed =
        Difficulty::OfChoice(Difficulty::kSlowest + draws_() % Difficulty::kCount)->DigitText();
    return {{answer, speed}, {answer + 100, kHeadings[draws_() % 4].key}};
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
    if (game.lives <= 0) {
        // Game over: play again at the same speed, and start the new game
        // with a key that comes after the start drops the waiting ones.
        plan_.clear();
        turnKey_ = {};
        return {{next, "Enter"}, {next + 1, kHeadings[draws_() % 4].key}};
    }
    if (!plan_.empty()) {
        const std::string_view key = plan_.front();
        plan_.erase(plan_.begin());
        return {{next, key}};
    }
    if (game.drawing) {
        if (!turnKey_.empty() && SamePosition(game.player, turnAt_)) {
            const std::string_view key = turnKey_;
            turnKey_ = {};
            return {{next, key}};
        }
        // The trail closes on the next step. Should that complete the level, the
        // game plays its jingle, pauses, drops the keys that have come and waits
        // for one: this one comes just after that, and otherwise reaches a tick
        // a few seconds on, which ignores it.
        if (game.playfield[game.player + game.playerDir].state == Line) {
            return {{clockMs + period + kLevelEndMs + 100, "Tab"}};
        }
        return {};
    }
    turnKey_ = {};
    const int zombieDistance = ZombieDistance(game, game.player);
    const bool zombieNear = zombieDistance <= kZombieDanger;
    // Turn back when that leads away from the nearest zombie.
    if (zombieNear && ZombieDistance(game, game.playerPrev) > zombieDistance) {
        return {{next, KeyToward(game.player, game.playerPrev)}};
    }
    // Otherwise cut across: for a large claim when the zombies are far, or to
    // get off a line that zombies close in on from both sides.
    const bool look = zombieNear || ++ticksSinceLook_ >= kLookEvery;
    if (look) ticksSinceLook_ = 0;
    if (const std::optional<Cut> cut = look ? BestCut(game, zombieNear, zombieNear ? 0 : kLeastGain) : std::nullopt) {
        // Face the free cell first (the step is refused), then SPACE: the cut
        // then starts from this very cell. A turn comes at its corner.
        plan_.push_back("Space");
        if (cut->second != nullptr) {
            turnAt_ = cut->cells[static_cast<std::size_t>(cut->firstLeg - 1)];
            turnKey_ = cut->second->key;
        }
        return {{next, cut->first->key}};
    }
    if (stuck || draws_() % 8 == 0) return {{next, WalkOn(game)}};
    return {};
}

}  // namespace nuv::soak
