#include "playfield/line_walking.h"

#include "playfield/game_state.h"
#include "playfield/glyphs.h"

namespace nuv {

namespace {

// A direction of travel, and the column it has in the rule tables.
enum Travel { MovingRight, MovingDown, MovingUp, MovingLeft, NoTravel };

constexpr Position kStay{0, 0};

struct WalkRow {
    std::uint8_t glyph;
    Position step[4];  // by Travel: moving right, down, up, left
};

// Left-hand rule: turn left if possible, else straight on, else right.
constexpr WalkRow kFollowLeftTable[] = {
    {BoxV, {kStay, kDown, kUp, kStay}},
    {BoxVL, {kUp, kDown, kLeft, kStay}},
    {BoxDL, {kDown, kStay, kLeft, kStay}},
    {BoxUR, {kStay, kRight, kStay, kUp}},
    {BoxUH, {kUp, kRight, kStay, kLeft}},
    {BoxDH, {kRight, kStay, kLeft, kDown}},
    {BoxVR, {kStay, kRight, kUp, kDown}},
    {BoxH, {kRight, kStay, kStay, kLeft}},
    {BoxVH, {kUp, kRight, kLeft, kDown}},
    {BoxUL, {kUp, kLeft, kStay, kStay}},
    {BoxDR, {kStay, kStay, kRight, kDown}},
};

// Right-hand rule: turn right if possible, else straight on, else left.
constexpr WalkRow kFollowRightTable[] = {
    {BoxV, {kStay, kDown, kUp, kStay}},
    {BoxVL, {kDown, kLeft, kUp, kStay}},
    {BoxDL, {kDown, kStay, kLeft, kStay}},
    {BoxUR, {kStay, kRight, kStay, kUp}},
    {BoxUH, {kRight, kLeft, kStay, kUp}},
    {BoxDH, {kDown, kStay, kRight, kLeft}},
    {BoxVR, {kStay, kDown, kRight, kUp}},
    {BoxH, {kRight, kStay, kStay, kLeft}},
    {BoxVH, {kDown, kLeft, kRight, kUp}},
    {BoxUL, {kUp, kLeft, kStay, kStay}},
    {BoxDR, {kStay, kStay, kRight, kDown}},
};

// The tables above are written out as they are binding; these checks tie them
// to the one table of glyph arms, so the walking rules cannot disagree with
// the junction rule about a glyph: a walker steps only off a glyph with an arm
// back toward the cell it came from, and then along another of its arms.
constexpr int ArmOfStep(const Position& step) {
    if (step.row < 0) return kArmUp;
    if (step.row > 0) return kArmDown;
    if (step.column < 0) return kArmLeft;
    if (step.column > 0) return kArmRight;
    return 0;
}

// By Travel: the arm that points back at the cell the walker came from, and
// the step straight on.
constexpr int kArmBack[4] = {kArmLeft, kArmUp, kArmDown, kArmRight};
constexpr Position kStraight[4] = {kRight, kDown, kUp, kLeft};

template <std::size_t N>
constexpr bool StepsFollowArms(const WalkRow (&table)[N]) {
    for (const WalkRow& row : table) {
        for (int travel = MovingRight; travel <= MovingLeft; ++travel) {
            const int arm = ArmOfStep(row.step[travel]);
            const bool armBack = HasArm(row.glyph, kArmBack[travel]);
            if (armBack != (arm != 0)) return false;
            if (arm != 0 && (!HasArm(row.glyph, arm) || arm == kArmBack[travel])) return false;
        }
    }
    return true;
}
static_assert(StepsFollowArms(kFollowLeftTable));
static_assert(StepsFollowArms(kFollowRightTable));

// Columns are compared first; rows only when the columns are equal.
Travel TravelOf(const Position& pos, const Position& prev) {
    if (prev.column == pos.column - 1) return MovingRight;
    if (prev.column == pos.column + 1) return MovingLeft;
    if (prev.column == pos.column) {
        if (prev.row == pos.row - 1) return MovingDown;
        if (prev.row == pos.row + 1) return MovingUp;
    }
    return NoTravel;
}

template <std::size_t N>
void Follow(const WalkRow (&table)[N], Position& pos, Position& prev) {
    const Position from = pos;
    const Travel travel = TravelOf(pos, prev);
    if (travel != NoTravel) {
        const std::uint8_t glyph = game.playfield[pos].glyph;
        for (const WalkRow& row : table) {
            if (row.glyph == glyph) {
                pos = pos + row.step[travel];
                break;
            }
        }
    }
    prev = from;
}

// Straight across a crossing, seen from the cell the walker came from.
bool CrossStraight(Position& pos, Position& prev) {
    if (game.playfield[pos].glyph != BoxVH) return false;
    const Position from = pos;
    pos = MakePosition(2 * pos.row - prev.row, 2 * pos.column - prev.column);
    prev = from;
    return true;
}

}  // namespace

WalkBranches BranchesOf(const Position& pos, const Position& prev, Hand hand) {
    WalkBranches branches;
    const Travel travel = TravelOf(pos, prev);
    if (travel == NoTravel) return branches;
    const std::uint8_t glyph = game.playfield[pos].glyph;
    if (!HasArm(glyph, kArmBack[travel])) return branches;
    const Position ahead = kStraight[travel];
    // In the grid's coordinates (rows grow downward) a right turn of (r, c)
    // is (c, -r).
    const Position rightTurn{ahead.column, -ahead.row};
    const Position leftTurn{-ahead.column, ahead.row};
    const Position order[3] = {hand == Hand::Right ? rightTurn : leftTurn, ahead,
                               hand == Hand::Right ? leftTurn : rightTurn};
    for (const Position& step : order) {
        if (HasArm(glyph, ArmOfStep(step))) branches.cells[branches.count++] = pos + step;
    }
    return branches;
}

void FollowLeft(Position& pos, Position& prev) { Follow(kFollowLeftTable, pos, prev); }

void FollowRight(Position& pos, Position& prev) { Follow(kFollowRightTable, pos, prev); }

void FollowLeftThrough(Position& pos, Position& prev) {
    if (!CrossStraight(pos, prev)) FollowLeft(pos, prev);
}

void FollowRightThrough(Position& pos, Position& prev) {
    if (!CrossStraight(pos, prev)) FollowRight(pos, prev);
}

}  // namespace nuv
