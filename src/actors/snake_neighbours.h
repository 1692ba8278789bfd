// The head's four neighbours in the one order the snake ever looks at them:
// right, left, below, above. The steering tries its candidates in this order
// (the earlier wins a tie) and a reversal looks for the new tail in it.
#pragma once

#include "playfield/glyphs.h"
#include "base/position.h"

namespace nuv {

struct SnakeNeighbour {
    Position step;
    int armBack;  // the arm a glyph there must show to point back at the head
};

inline constexpr SnakeNeighbour kSnakeNeighbours[] = {
    {{0, 1}, kArmLeft},
    {{0, -1}, kArmRight},
    {{1, 0}, kArmUp},
    {{-1, 0}, kArmDown},
};

}  // namespace nuv
