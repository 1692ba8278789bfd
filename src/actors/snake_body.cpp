// The snake's body lives only in the grid: SnakeBody cells whose glyphs point
// at each other. The tail finds the next body cell by reading those arms, and
// a reversal finds the new tail the same way.
#include <cstdint>

#include "actors/snake_neighbours.h"
#include "actors/snake_steps.h"
#include "console/core/console.h"
#include "playfield/actor_style.h"
#include "playfield/game_state.h"
#include "playfield/mend_counts.h"

namespace nuv {

namespace {

// Past this length every move trims one tail cell.
constexpr int kFullLength = 39;

struct ArmStep {
    int arm;
    Position step;
    int opposite;
};
constexpr ArmStep kArmSteps[] = {
    {kArmUp, {-1, 0}, kArmDown},
    {kArmLeft, {0, -1}, kArmRight},
    {kArmRight, {0, 1}, kArmLeft},
    {kArmDown, {1, 0}, kArmUp},
};

const ArmStep& StepOfArm(int arm) {
    for (const ArmStep& entry : kArmSteps) {
        if (entry.arm == arm) return entry;
    }
    return kArmSteps[0];  // not reached: callers pass a single arm
}

// The glyphs the tail follows, each with the arm it probes first. Junction
// glyphs are not here: a tail on a junction stays where it is.
struct TailRule {
    std::uint8_t glyph;
    int probedArm;
};
constexpr TailRule kTailAdvance[] = {
    {BoxV, kArmUp}, {BoxDL, kArmLeft}, {BoxUR, kArmRight}, {BoxH, kArmLeft}, {BoxUL, kArmLeft}, {BoxDR, kArmRight},
};

const TailRule* TailRuleFor(std::uint8_t glyph) {
    for (const TailRule& rule : kTailAdvance) {
        if (rule.glyph == glyph) return &rule;
    }
    return nullptr;
}

bool PointsBack(std::uint8_t glyph, int arm) { return TailRuleFor(glyph) != nullptr && HasArm(glyph, arm); }

// A body cell that joins back through `arm`: a followed glyph showing that arm,
// on a cell that is still part of the body.
bool BodyPointsBack(const Position& cell, int arm) {
    const Cell& there = game.playfield[cell];
    return there.state == SnakeBody && PointsBack(there.glyph, arm);
}

// Lines, the open trail, claimed area and the margin: cells the snake never
// owns. Free cells and body cells are the snake's to take and to blank.
bool FieldOwns(CellState state) { return state != Free && state != SnakeBody; }

// A tail led onto a cell the field owns would have that cell blanked by the
// next trim, so the tail is never moved there; any other cell it is led to it
// takes, as the arms say, even a free cell off the body.
bool TailMayTake(const Position& cell) {
    return !FieldOwns(game.playfield[cell].state) || SamePosition(cell, game.snakeHead);
}

Position TakenByTail(const Position& cell) {
    const CellState state = game.playfield[cell].state;
    if (state != SnakeBody && !SamePosition(cell, game.snakeHead)) mendCounts.tailOntoFreeAsWritten.Add(state);
    return cell;
}

// Where the tail goes from the cell it has just left, which carried `glyph`:
// onto the probed neighbour if that one's glyph points back, else one cell
// along the glyph's other arm. Only the neighbour's glyph is read. A probed
// neighbour that the field owns is passed over for the other arm, where the
// body goes on; a move along the other arm onto such a cell is refused and
// the tail stays where it is, as it does on a junction glyph.
Position NextTailCell(const Position& tail, std::uint8_t glyph) {
    const TailRule* rule = TailRuleFor(glyph);
    if (rule == nullptr) return tail;
    const ArmStep& probe = StepOfArm(rule->probedArm);
    const Position probed = tail + probe.step;
    if (PointsBack(game.playfield[probed].glyph, probe.opposite)) {
        if (TailMayTake(probed)) return TakenByTail(probed);
        mendCounts.tailProbeNotTaken.Add(game.playfield[probed].state);
    }
    const Position other = tail + StepOfArm(ArmsOf(glyph) & ~rule->probedArm).step;
    if (TailMayTake(other)) return TakenByTail(other);
    mendCounts.tailMoveRefused.Add(game.playfield[other].state);
    return tail;
}

void TrimTail(SnakeStep& step) {
    if (!SamePosition(game.snakeTail, game.snakeHead)) {
        Cell& cell = game.playfield[game.snakeTail];
        if (!FieldOwns(cell.state)) {
            WriteGlyphAt(game.snakeTail, kBlankGlyph, kCellColour);
            step.tailGlyph = cell.glyph;
            step.tailGlyphRead = true;
            cell = Cell{kBlankGlyph, Free};
        } else {
            // A tail left resting on a cell that the player has drawn over or
            // claimed since: the cell is the field's now and stays as it is.
            mendCounts.tailTrimSpared.Add(cell.state);
            step.tailGlyph = kBlankGlyph;
            step.tailGlyphRead = true;
        }
    }
    if (game.snakeLength <= 1) {
        game.snakeLength = 1;
        game.snakeTail = game.snakeHead;
    } else {
        if (!step.tailGlyphRead) mendCounts.tailGlyphUnread.Add(game.playfield[game.snakeTail].state);
        game.snakeTail = NextTailCell(game.snakeTail, step.tailGlyph);
    }
    --game.snakeLength;
}

}  // namespace

void AdvanceSnakeTail(SnakeStep& step) {
    if (game.snakeLength > kFullLength || game.snakeStalled) {
        TrimTail(step);
    } else {
        WriteGlyphAt(game.snakeTail, game.playfield[game.snakeTail].glyph, kCellColour);
    }
}

void ReverseSnake(SnakeStep& step) {
    step.reversedThisStep = true;
    game.snakeRunLength = 0;
    game.snakeStalled = false;
    const Position newHead = game.snakeTail;
    if (!SamePosition(newHead, game.snakeHead) && game.playfield[newHead].state != SnakeBody) {
        mendCounts.reversalFromOffBody.Add(game.playfield[newHead].state);
    }
    game.playfield[game.snakeHead] = Cell{kBlankGlyph, Free};
    WriteGlyphAt(game.snakeHead, kBlankGlyph, kCellColour);
    for (const SnakeNeighbour& neighbour : kSnakeNeighbours) {
        const Position cell = game.snakeHead + neighbour.step;
        if (BodyPointsBack(cell, neighbour.armBack)) {
            game.snakeTail = cell;
            break;
        }
    }
    game.snakeHead = newHead;
    game.playfield[game.snakeHead] = Cell{kBlankGlyph, SnakeBody};
    WriteGlyphAt(game.snakeHead, SnakeStyle.glyph, SnakeStyle.colour);
    --game.snakeLength;
}

}  // namespace nuv
