// A pilot that plays to capture. It walks the rim of the unclaimed territory
// by its hand's walking rule and, wherever a short trail would cut off a
// pocket far enough from the snake, draws it: a few cells straight in, then
// sideways to the nearest line. A zombie close by on the line sends it off
// the line at once, or back the way it came. It is no champion: it claims a
// few hundred cells in a game of three lives.
#pragma once

#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

#include "playfield/game_state.h"
#include "playfield/line_walking.h"
#include "whole_game_harness.h"

namespace nuv::testing {

class CutPilot {
public:
    // `depth`: the most cells a trail goes straight in before it turns;
    // `safety`: how much farther than the trail is long both ends of the snake
    // must be from every cell of the trail.
    CutPilot(int depth, int safety) : depth_(depth), safety_(safety) {}

    std::vector<PilotKey> operator()() {
        if (game.lives <= 0) return {};
        if (game.drawing) return Draw();
        plan_.reset();
        // A zombie close by on the line: off the line, or away from it.
        const Position* zombie =
            Distance(game.zombie1, game.player) <= Distance(game.zombie2, game.player)
                ? &game.zombie1
                : &game.zombie2;
        const bool zombieNear = Distance(*zombie, game.player) <= kZombieNear;
        std::optional<Plan> plan = BestPlan(safety_);
        if (!plan && zombieNear) plan = BestPlan(0, true);
        if (!plan && zombieNear && Distance(*zombie, game.playerPrev) > Distance(*zombie, game.player)) {
            return TurnBack();
        }
        const Position rimStep = RimStep();
        if (plan) {
            if (game.leaveRequested) {
                plan_ = plan;
                return Steer(plan->in);
            }
            // SPACE is read by a tick that also steps on as before: first make
            // sure that step follows the line, and does not run off it.
            if (SamePosition(game.playerDir, rimStep)) return {{"Space"}};
        }
        return Steer(rimStep);
    }

private:
    struct Plan {
        Position in;       // the step off the line
        Position turn;     // the cell where the trail turns
        Position side;     // the step after the turn
        Position landing;  // the line cell that closes the trail
    };

    static constexpr std::array<Position, 4> kSteps = {{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};

    static const char* KeyFor(const Position& step) {
        if (step.row == -1) return "Up";
        if (step.row == 1) return "Down";
        return step.column == -1 ? "Left" : "Right";
    }
    static std::vector<PilotKey> Steer(const Position& step) {
        if (step.row == 0 && step.column == 0) return {};
        if (SamePosition(game.playerDir, step)) return {};
        return {{KeyFor(step)}};
    }
    static std::vector<PilotKey> TurnBack() {
        return Steer(
            MakePosition(game.playerPrev.row - game.player.row, game.playerPrev.column - game.player.column));
    }
    // The step the hand's walking rule takes from the player's cell.
    static Position RimStep() {
        Position next = game.player;
        Position came = game.playerPrev;
        if (game.playerHand == 0) {
            FollowRight(next, came);
        } else {
            FollowLeft(next, came);
        }
        return MakePosition(next.row - game.player.row, next.column - game.player.column);
    }
    static int Distance(const Position& a, const Position& b) {
        return std::abs(a.row - b.row) + std::abs(a.column - b.column);
    }
    static CellState StateAt(const Position& at) { return game.playfield[at].state; }

    std::vector<PilotKey> Draw() const {
        if (!plan_) return {};
        const Position next = game.player + game.playerDir;
        std::vector<PilotKey> keys;
        if (SamePosition(game.player, plan_->turn)) {
            keys = Steer(plan_->side);
            if (SamePosition(game.player + plan_->side, plan_->landing)) keys.push_back(kLevelKey);
        } else if (SamePosition(next, plan_->landing)) {
            // The closing step may complete the level, which then waits for a key.
            keys.push_back(kLevelKey);
        }
        return keys;
    }

    // Every cell of the trail, from the line cell it leaves to the one it
    // lands on, must lie farther from the snake than the snake can go while
    // the trail is drawn, and the landing cell as far from the zombies (but
    // for a trail drawn to get out of a zombie's way, with `safety` 0).
    static bool Safe(const Position& start, const Position& in, int straight, const Position& side, int length,
                     int safety) {
        const int reach = length + safety;
        Position at = start;
        for (int step = 0; step <= length + 1; ++step) {
            // A reversal puts the head where the tail was.
            if (Distance(game.snakeHead, at) <= reach || Distance(game.snakeTail, at) <= reach) return false;
            at = at + (step < straight ? in : side);
        }
        const Position landing = at + MakePosition(-side.row, -side.column);
        return safety == 0 || (Distance(game.zombie1, landing) > length + 2 &&
                               Distance(game.zombie2, landing) > length + 2);
    }

    // The safe pocket trail from the player's cell that claims the most, if any.
    std::optional<Plan> BestPlan(int safety, bool shortest = false) const {
        std::optional<Plan> best;
        int bestGain = 0;
        for (const Position& in : kSteps) {
            Position at = game.player + in;
            if (StateAt(at) != Free) continue;
            for (int straight = 1; straight <= depth_ && StateAt(at) == Free; ++straight, at = at + in) {
                for (const Position& side : kSteps) {
                    if (side.row * in.row + side.column * in.column != 0) continue;
                    Position landing = at + side;
                    int length = straight;
                    while (StateAt(landing) == Free) {
                        landing = landing + side;
                        ++length;
                    }
                    if (StateAt(landing) != Line) continue;
                    if (!Safe(game.player, in, straight, side, length, safety)) continue;
                    // The pocket's cells and the trail's own, all counted once claimed.
                    const int gain = shortest ? -length : (straight - 1) * (length - straight) + length;
                    if (!best || gain > bestGain) {
                        best = Plan{in, at, side, landing};
                        bestGain = gain;
                    }
                }
            }
        }
        return best;
    }

    static constexpr int kZombieNear = 8;
    inline static const PilotKey kLevelKey{"a", 4000};
    int depth_;
    int safety_;
    std::optional<Plan> plan_;
};

}  // namespace nuv::testing
