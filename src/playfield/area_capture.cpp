// Closing a trail splits the unclaimed territory in two. The side that holds
// the snake's head is found by looking straight up from the head; everything
// else is found by walking the lines with the right-hand rule: around the
// snake's side to the near end of the trail, then across it and around the
// other side, the captured region, marking its rim. A row scan over the marked
// rim claims the region's free cells, and two more walks along the marks
// retire the old line and turn the trail into line.
//
// A trail laid beside the snake's body, and a line cell whose glyph was made
// there, can carry an arm joined toward the body, and the right-hand rule
// would follow it off the line or off the trail. Every walk keeps to what it
// walks: where the rule's branch leads into the body, or from a cell between
// the trail's ends anywhere but on along the trail, the walk takes the next
// branch the rule prefers, which is the line's or the trail's own way on.
// Such an arm can also point down from the cell above the head, where the
// glyph's other arms tell the way on.
//
// Two kinds of grid the game can reach would still leave a walk without an
// end. A snake shut in by a loop whose two ends are neighbours on the line:
// the walk along the trail never turns onto a line, and is caught where it
// steps from one end straight to the other. A cell above the head whose glyph
// names no way on. The walks that could then circle for ever are bounded, and
// a capture whose walks find no end, or do not close up around the captured
// region, closes the trail without claiming anything: there no side can be
// told from the other.
#include "playfield/area_capture.h"

#include <optional>

#include "playfield/game_state.h"
#include "playfield/glyphs.h"
#include "playfield/line_walking.h"
#include "playfield/mend_counts.h"
#include "playfield/region_scan.h"
#include "playfield/scan_box.h"
#include "playfield/start_heading.h"

namespace nuv {

namespace {

constexpr int kFieldRows = kGridRows - 2;
constexpr int kFieldColumns = kGridColumns - 2;

// A walker is its cell and the cell it came from, and never leaves the field:
// at most five states per field cell. A walk whose grid does not change under
// it and that has taken more steps than that has repeated a state, so it is
// going round for ever.
constexpr int kWalkStepLimit = 5 * kFieldRows * kFieldColumns;

CellState StateAt(const Position& at) { return game.playfield[at].state; }

bool IsTrailEnd(const Position& at) {
    return SamePosition(at, game.trailStart) || SamePosition(at, game.player);
}

bool IsTrailCell(CellState state) { return state == Trail || state == RimTrail || state == RimTrailRight; }

// A walk along the line goes anywhere its arms lead but into the snake's body.
bool KeepsToLine(const Position&, const Position& to) { return StateAt(to) != SnakeBody; }

// A walk along the trail goes from a cell between its ends only on to the next
// trail cell, and from an end on to the trail or onto the line; never into the
// snake's body.
bool KeepsToTrail(const Position& from, const Position& to) {
    if (StateAt(to) == SnakeBody) return false;
    return IsTrailEnd(from) || IsTrailCell(StateAt(to));
}

// One step by the right-hand rule that keeps to the walk; a turn away from the
// plain step is counted in `kept`, by the state of the cell the plain step
// would have led onto. The trial walks on the unmarked grid count nothing.
template <typename Keeps>
void StepRight(Position& pos, Position& prev, Keeps keeps, CountsByState* kept) {
    const std::optional<Position> refused = FollowKeeping(pos, prev, Hand::Right, keeps);
    if (refused && kept != nullptr) kept->Add(StateAt(*refused));
}

// Steps by the right-hand rule while `goOn` holds for the walker's cell; false
// when the walk would never end.
template <typename Condition, typename Keeps>
bool FollowRightWhile(Position& pos, Position& prev, Condition goOn, Keeps keeps, CountsByState* kept) {
    for (int steps = 0; goOn(StateAt(pos)); ++steps) {
        if (steps == kWalkStepLimit) {
            mendCounts.captureWalkStepLimit.Add(StateAt(pos));
            return false;
        }
        StepRight(pos, prev, keeps, kept);
    }
    return true;
}

bool NotTrail(CellState state) { return state != Trail; }

// The first line or trail cell straight above the snake's head, with the
// walker pointed along it so that the snake's side lies on its right.
bool FindSnakeSide(Position& pos, Position& prev) {
    pos = game.snakeHead;
    while (StateAt(pos) != Line && StateAt(pos) != Trail) {
        if (pos.row == 0) {
            mendCounts.captureNoCellAboveHead.Add(StateAt(pos));
            return false;
        }
        pos.row = pos.row - 1;
    }
    prev = pos;
    const std::uint8_t glyph = game.playfield[pos].glyph;
    if (const std::optional<Position> step = StartHeadingOf(glyph)) {
        pos = pos + *step;
        return true;
    }
    // Any other glyph has an arm down, which can only come from a join with
    // the snake's body. The other arms decide, as they do for the glyphs of
    // the table: an arm right leads right, else an arm up leads up.
    const int arms = ArmsOf(glyph);
    if (arms & kArmRight) {
        pos = pos + kRight;
    } else if (arms & kArmUp) {
        pos = pos + kUp;
    } else {
        mendCounts.captureNoStartDirection.Add(StateAt(pos));
        return false;
    }
    mendCounts.captureStartByOtherArms.Add(StateAt(prev));
    return true;
}

// Walks around the snake's side to the first end of the trail it reaches.
bool WalkToNearEnd(Position& pos, Position& prev, bool startedOnTrail) {
    if (startedOnTrail) {
        // Along the trail to the end at which it turns onto the line. A trail
        // that shuts the snake in with its two ends side by side has no such
        // end: there the walk goes from one end straight to the other, and the
        // line between them is that one step.
        for (int steps = 0; StateAt(pos) == Trail; ++steps) {
            if (steps == kWalkStepLimit) {
                mendCounts.captureWalkStepLimit.Add(StateAt(pos));
                return false;
            }
            const Position from = pos;
            StepRight(pos, prev, KeepsToTrail, &mendCounts.captureSnakeSideTrailKept);
            if (!SamePosition(from, pos) && IsTrailEnd(from) && IsTrailEnd(pos)) {
                mendCounts.captureEndsSideBySide.Add(StateAt(pos));
                return true;
            }
        }
    }
    return FollowRightWhile(pos, prev, NotTrail, KeepsToLine, &mendCounts.captureSnakeSideLineKept);
}

// At the near end the trail is the rightmost branch; the leftmost, or straight
// across a crossing, is the line around the other side, or the trail's far end
// where the two ends are neighbours. An arm into the snake's body can make the
// near end a crossing, or be its leftmost branch; the step then takes the
// leftmost branch that leads onto the line or onto the far end.
bool LeadsAcross(const Position& nearEnd, const Position& to) {
    const CellState state = StateAt(to);
    if (state == Trail) return IsTrailEnd(to) && !SamePosition(to, nearEnd);
    return state != SnakeBody;
}

void StepAcrossNearEnd(Position& pos, Position& prev) {
    const Position nearEnd = pos;
    Position across = pos;
    Position acrossPrev = prev;
    FollowLeftThrough(across, acrossPrev);
    if (LeadsAcross(nearEnd, across)) {
        pos = across;
        prev = acrossPrev;
        return;
    }
    const WalkBranches branches = BranchesOf(pos, prev, Hand::Left);
    for (int i = 0; i < branches.count; ++i) {
        const Position& to = branches.cells[i];
        const bool ontoRim = StateAt(to) == Line || (StateAt(to) == Trail && LeadsAcross(nearEnd, to));
        if (!ontoRim) continue;
        mendCounts.captureRimLineKept.Add(StateAt(across));
        prev = pos;
        pos = to;
        return;
    }
    FollowLeftThrough(pos, prev);
}

bool RimWalkRefused(const Position& at) {
    mendCounts.captureRimWalkRefused.Add(StateAt(at));
    return false;
}

// Marking changes the grid as the walks go, so the two walks around the
// captured region are tried first, unmarked: a walk that would not end, or
// that does not close up around the region, then leaves nothing to undo.
// Along the line the walk must reach the trail's far end; along the trail it
// must keep to trail cells and leave the near end onto the rim's first cell,
// where the marked walk comes to rest.
bool RimWalksCloseUp(const Position& rimStart, const Position& rimStartPrev, const Position& nearEnd) {
    Position pos = rimStart;
    Position prev = rimStartPrev;
    if (!FollowRightWhile(pos, prev, NotTrail, KeepsToLine, nullptr)) return false;
    if (!IsTrailEnd(pos) || SamePosition(pos, nearEnd)) return RimWalkRefused(pos);
    for (int steps = 0; steps < kWalkStepLimit && StateAt(pos) == Trail; ++steps) {
        const Position from = pos;
        StepRight(pos, prev, KeepsToTrail, nullptr);
        if (SamePosition(from, nearEnd)) return SamePosition(pos, rimStart) || RimWalkRefused(pos);
    }
    return RimWalkRefused(pos);
}

// A rim piece that closes its row only on one side: BoxDL or BoxVL entered from
// below, BoxUL entered from its left. The region then lies right of the cell.
bool RegionRightOfCell(const Position& pos, const Position& prev) {
    const std::uint8_t glyph = game.playfield[pos].glyph;
    const bool fromBelow = prev.row == pos.row + 1;
    const bool fromLeft = prev.column == pos.column - 1;
    return ((glyph == BoxDL || glyph == BoxVL) && fromBelow) || (glyph == BoxUL && fromLeft);
}

void MarkRimLine(Position& pos, Position& prev, ScanBox& box) {
    while (StateAt(pos) != Trail) {
        game.playfield[pos].state = RegionRightOfCell(pos, prev) ? RimLineRight : RimLine;
        StepRight(pos, prev, KeepsToLine, &mendCounts.captureRimLineKept);
        box.ExtendBounds(pos.row, pos.column);
    }
}

void MarkRimTrail(Position& pos, Position& prev, ScanBox& box) {
    while (StateAt(pos) == Trail) {
        game.playfield[pos].state = RegionRightOfCell(pos, prev) ? RimTrailRight : RimTrail;
        box.ExtendBounds(pos.row, pos.column);
        StepRight(pos, prev, KeepsToTrail, &mendCounts.captureRimTrailKept);
    }
}

// The retired cells keep their glyphs, in the grid and on the screen.
void RetireOldLine(Position& pos, Position& prev) {
    while (StateAt(pos) == RimLine || StateAt(pos) == RimLineRight) {
        game.playfield[pos].state = Claimed;
        StepRight(pos, prev, KeepsToLine, &mendCounts.captureRetireKept);
    }
}

// The trail's two ends were line cells before the trail: only the cells
// between them are new to `covered`.
void TurnTrailIntoLine(Position& pos, Position& prev) {
    game.covered = game.covered - 2;
    while (StateAt(pos) == Trail || StateAt(pos) == RimTrailRight || StateAt(pos) == RimTrail) {
        game.covered = game.covered + 1;
        game.playfield[pos].state = Line;
        StepRight(pos, prev, KeepsToTrail, &mendCounts.captureTrailIntoLineKept);
    }
}

// When the walks find no end, or do not close up around the captured region,
// no side can be told from the other: the trail becomes line and nothing is
// claimed. No mark has been set by then.
void CloseTrailWithoutClaim() {
    mendCounts.captureClosedWithoutClaim.Add(StateAt(game.trailStart));
    game.covered = game.covered - 2;
    for (int row = 1; row <= kFieldRows; ++row) {
        for (int column = 1; column <= kFieldColumns; ++column) {
            Cell& cell = game.playfield.At(row, column);
            if (cell.state != Trail) continue;
            cell.state = Line;
            game.covered = game.covered + 1;
        }
    }
    game.playerHand = 0;
}

// A check that is on and has not yet counted a step keeps its mark and count.
void StartLoopCheck(bool& check, Position& mark, std::int32_t& steps, const Position& zombiePrev) {
    if (check && steps <= 0) return;
    check = true;
    mark = zombiePrev;
    steps = 0;
}

// Claims the side without the snake; false, with nothing changed, when the
// walks that find the sides would not end.
bool ClaimSideWithoutSnake() {
    Position pos;
    Position prev;
    if (!FindSnakeSide(pos, prev)) return false;
    if (!WalkToNearEnd(pos, prev, StateAt(prev) == Trail)) return false;
    const Position nearEnd = pos;

    // The player stands on the landing cell coming from the trail; this hand
    // leads it on along the rim of the snake's side.
    game.playerHand = SamePosition(nearEnd, game.trailStart) ? 0 : 1;

    StepAcrossNearEnd(pos, prev);
    if (!RimWalksCloseUp(pos, prev, nearEnd)) return false;

    ScanBox box;
    MarkRimLine(pos, prev, box);
    MarkRimTrail(pos, prev, box);
    ClaimInsideRim(box);
    RetireOldLine(pos, prev);
    TurnTrailIntoLine(pos, prev);
    return true;
}

}  // namespace

void CaptureArea() {
    if (!ClaimSideWithoutSnake()) CloseTrailWithoutClaim();
    StartLoopCheck(game.zombie1LoopCheck, game.zombie1LoopMark, game.zombie1LoopSteps,
                   game.zombie1Prev);
    StartLoopCheck(game.zombie2LoopCheck, game.zombie2LoopMark, game.zombie2LoopSteps,
                   game.zombie2Prev);
}

}  // namespace nuv
