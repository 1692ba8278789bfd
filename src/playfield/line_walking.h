// The four stepping rules of everything that moves along lines. A walker is its
// cell and the cell it came from; both are updated by every call.
#pragma once

#include <array>
#include <optional>

#include "base/position.h"

namespace nuv {

void FollowLeft(Position& pos, Position& prev);
void FollowRight(Position& pos, Position& prev);
// Straight across a crossing (BoxVH); on any other glyph the plain rule.
void FollowLeftThrough(Position& pos, Position& prev);
void FollowRightThrough(Position& pos, Position& prev);


// The cells a walker can step to from `pos`, having come from `prev`, in the
// order a hand's rule prefers them: for the right hand a right turn, straight
// on, a left turn; for the left hand the other way round. Only the glyph's arms
// count, and none at all where it has no arm back toward `prev`, so the first
// branch is always the cell the plain rule steps to.
struct WalkBranches {
    std::array<Position, 3> cells{};
    int count = 0;
};
enum class Hand { Right, Left };
WalkBranches BranchesOf(const Position& pos, const Position& prev, Hand hand);

// One step by a hand's rule that keeps to the walk: where the plain step
// leaves the cells the walk follows (an arm of a line or trail cell can be
// joined toward the snake's body), the walker takes the next branch the rule
// prefers that `keeps` (from, to) accepts instead, on a three-armed glyph the
// other hand's step. Where no branch is accepted, or there is nothing to
// choose, it is the plain step. Returns the cell the plain step would have
// led onto when the walker turned away from it.
template <typename Keeps>
std::optional<Position> FollowKeeping(Position& pos, Position& prev, Hand hand, Keeps keeps) {
    const WalkBranches branches = BranchesOf(pos, prev, hand);
    if (branches.count > 1 && !keeps(pos, branches.cells[0])) {
        for (int i = 1; i < branches.count; ++i) {
            if (!keeps(pos, branches.cells[i])) continue;
            prev = pos;
            pos = branches.cells[i];
            return branches.cells[0];
        }
    }
    if (hand == Hand::Right) {
        FollowRight(pos, prev);
    } else {
        FollowLeft(pos, prev);
    }
    return std::nullopt;
}

}  // namespace nuv
