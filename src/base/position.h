// A cell of the field, or a direction as (row step, column step). 1-based rows
// and columns, the same numbers the console layer's WriteAt takes.
#pragma once

#include <cstdint>

namespace nuv {

struct Position {
    std::int32_t row = 0;
    std::int32_t column = 0;

    friend constexpr bool operator==(const Position&, const Position&) = default;
};

constexpr Position MakePosition(std::int32_t row, std::int32_t column) { return Position{row, column}; }

constexpr bool SamePosition(const Position& a, const Position& b) { return a.row == b.row && a.column == b.column; }

constexpr Position operator+(const Position& at, const Position& step) {
    return Position{at.row + step.row, at.column + step.column};
}

// The four steps a mover can take.
inline constexpr Position kUp{-1, 0};
inline constexpr Position kDown{1, 0};
inline constexpr Position kLeft{0, -1};
inline constexpr Position kRight{0, 1};

}  // namespace nuv
