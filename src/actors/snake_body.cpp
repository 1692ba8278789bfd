// The snake's body lives only in the grid: SnakeBody cells whose glyphs point
// at each other. The tail finds the next body cell by reading those arms, and
// a reversal finds the new tail the same way.
#include <cstdint>

#include "actors/snake_neighbours.h"
#include "actors/snake_steps.h"
#include "console/console.h"
#include "playfield/actor_style.h"
#include "playfield/game_state.h"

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
    {ArmUp, {-1, 0}, ArmDown},
    {ArmLeft, {0, -1}, ArmRight},
    {ArmRight, {0, 1}, ArmLeft},
    {ArmDown, {1, 0}, ArmUp},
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
    {BoxV, ArmUp}, {BoxDL, ArmLeft}, {BoxUR, ArmRight}, {BoxH, ArmLeft}, {BoxUL, ArmLeft}, {BoxDR, ArmRight},
};

const TailRule* TailRuleFor(std::uint8_t glyph) {
    for (const TailRule& rule : kTailAdvance) {
        if (rule.glyph == glyph) return &rule;
    }
    return nullptr;
}

// A body cell that joins back through `arm`: a followed glyph showing that arm,
// on a cell that is still part of the body.
bool BodyPointsBack(const Position& cell, int arm) {
    const Cell& there = game.playfield[cell];
    return there.state == SnakeBody && TailRuleFor(there.glyph) != nullptr && HasArm(there.glyph, arm);
}

// Where the tail goes from the cell it has just left, which carried `glyph`.
// It never leaves the body: a neighbour that is not a body cell (nor the head's
// own cell) is not taken, whatever its glyph says.
Position NextTailCell(const Position& tail, std::uint8_t glyph) {
    const TailRule* rule = TailRuleFor(glyph);
    if (rule == nullptr) return tail;
    const ArmStep& probe = StepOfArm(rule->probedArm);
    if (BodyPointsBack(tail + probe.step, probe.opposite)) return tail + probe.step;
    const Position other = tail + StepOfArm(ArmsOf(glyph) & ~rule->probedArm).step;
    if (game.playfield[other].state == SnakeBody || SamePosition(other, game.snakeHead)) return other;
    return tail;
}

void TrimTail(SnakeStep& step) {
    if (!SamePosition(game.snakeTail, game.snakeHead)) {
        Cell& cell = game.playfield[game.snakeTail];
        if (cell.state == SnakeBody) {
            WriteGlyphAt(game.snakeTail, BlankGlyph, CellColour);
            step.tailGlyph = cell.glyph;
            cell = Cell{BlankGlyph, Free};
        } else {
            // A tail left resting on a cell that is no longer body: the cell
            // is someone else's now and stays as it is.
            step.tailGlyph = BlankGlyph;
        }
    }
    if (game.snakeLength <= 1) {
        game.snakeLength = 1;
        game.snakeTail = game.snakeHead;
    } else {
        game.snakeTail = NextTailCell(game.snakeTail, step.tailGlyph);
    }
    --game.snakeLength;
}

}  // namespace

void AdvanceSnakeTail(SnakeStep& step) {
    if (game.snakeLength > kFullLength || game.snakeStalled) {
        TrimTail(step);
    } else {
        WriteGlyphAt(game.snakeTail, game.playfield[game.snakeTail].glyph, CellColour);
    }
}

void ReverseSnake(SnakeStep& step) {
    step.reversedThisStep = true;
    game.snakeRunLength = 0;
    game.snakeStalled = false;
    const Position newHead = game.snakeTail;
    game.playfield[game.snakeHead] = Cell{BlankGlyph, Free};
    WriteGlyphAt(game.snakeHead, BlankGlyph, CellColour);
    for (const SnakeNeighbour& neighbour : kSnakeNeighbours) {
        const Position cell = game.snakeHead + neighbour.step;
        if (BodyPointsBack(cell, neighbour.armBack)) {
            game.snakeTail = cell;
            break;
        }
    }
    game.snakeHead = newHead;
    game.playfield[game.snakeHead] = Cell{BlankGlyph, SnakeBody};
    WriteGlyphAt(game.snakeHead, SnakeStyle.glyph, SnakeStyle.colour);
    --game.snakeLength;
}

}  // namespace nuv
