// The grid: 26 rows by 82 columns of cells, the field of rows 1..24 and columns
// 1..80 inside a margin ring, so every neighbour of a field cell is in the grid.
#pragma once

#include <array>
#include <cstdint>

#include "base/position.h"

namespace nuv {

enum CellState : std::int32_t {
    Line = 0,
    Claimed = 1,
    Trail = 2,
    Free = 3,
    SnakeBody = 4,
    // Marks that exist only while a capture runs.
    RimLine = 5,
    RimLineRight = 6,
    RimTrailRight = 7,
    RimTrail = 8,
};

struct Cell {
    std::uint8_t glyph = 0;
    CellState state = Line;
};

inline constexpr int kGridRows = 26;
inline constexpr int kGridColumns = 82;
inline constexpr int kInteriorCells = 1716;
inline constexpr int kLevelQuota = 1287;

struct Playfield {
    std::array<std::array<Cell, kGridColumns>, kGridRows> cells{};

    Cell& operator[](const Position& at) { return cells[static_cast<std::size_t>(at.row)][static_cast<std::size_t>(at.column)]; }
    const Cell& operator[](const Position& at) const {
        return cells[static_cast<std::size_t>(at.row)][static_cast<std::size_t>(at.column)];
    }
    Cell& At(int row, int column) { return (*this)[MakePosition(row, column)]; }
    const Cell& At(int row, int column) const { return (*this)[MakePosition(row, column)]; }
};

}  // namespace nuv
