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
    {{0, 1}, ArmLeft},
    {{0, -1}, ArmRight},
    {{1, 0}, ArmUp},
    {{-1, 0}, ArmDown},
};

}  // namespace nuv
