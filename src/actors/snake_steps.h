// The inner operations of one snake step. MoveSnake runs them in its fixed
// order; they are declared here so each can be driven on its own.
#pragma once

#include <cstdint>

#include "playfield/glyphs.h"

namespace nuv {

// The tail glyph of a step that has not read the tail cell yet. It has no arms,
// so a trim that relies on it (the tail standing on the head's own cell, which
// only a reversal brings about) leaves the tail where it is, on the body.
inline constexpr std::uint8_t kUnreadTailGlyph = kBlankGlyph;

// Working values of one MoveSnake call, dropped when the call returns.
struct SnakeStep {
    // The tail cell's glyph as last read: at the start of the move, or when a
    // trim erases the tail cell.
    std::uint8_t tailGlyph = kUnreadTailGlyph;
    bool tailGlyphRead = false;
    bool reversedThisStep = false;
};

// Target, direction, stall and reversal decisions, and the hit test.
void SteerSnake(SnakeStep& step);
// Trims the tail once the body is full or while stalled; otherwise redraws it.
void AdvanceSnakeTail(SnakeStep& step);
// The nearest enterable neighbour of the head to the target, into snake.dir;
// (0, 0) when none qualifies.
void BestSnakeDirection();
// Makes the tail end the head and the head's neighbour the tail.
void ReverseSnake(SnakeStep& step);

}  // namespace nuv
