// The box glyph a cell must carry, from its neighbours' arms and the cell the
// line continues into.
#pragma once

#include <cstdint>

#include "base/position.h"

namespace nuv {

// 0 when no arm is found. `pos` must be a field cell (rows 1..24, columns 1..80).
std::uint8_t JoinGlyph(const Position& pos, const Position& toward);

}  // namespace nuv
