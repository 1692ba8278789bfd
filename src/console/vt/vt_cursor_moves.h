// The cheapest way to bring a VT terminal's cursor, or its colour, from where
// it is to where the next cell needs it. Each choice compares the byte length
// of what a VT terminal offers for it: an absolute move in its shortest form,
// relative moves up, down, right and left, a carriage return, and (by the
// caller's offer) writing the cells in between again as they are; for colours,
// changing only the half of the attribute that differs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nuv {

// Rows and columns here are the terminal's own, 0-based: a carriage return
// goes to its first column, whatever part of the screen the buffer is shown in.
//
// Where the terminal's cursor stands as far as the renderer knows: after a
// write into the last column the row is still known (no autowrap), the
// column is the terminal's own affair.
struct VtCursorPlace {
    int row = 0;
    std::optional<int> column;
};

// The bytes that move the cursor from `from` (nothing: unknown) to the 0-based
// `row`, `column`; `rewrite`, when given, are the bytes that would write the
// cells between `from` and the target on the same row again unchanged.
std::string CheapestCursorMove(std::optional<VtCursorPlace> from, int row, int column,
                               std::optional<std::string_view> rewrite = std::nullopt);

// The SGR bytes that change the colour from `from` (nothing: unknown) to `to`,
// both console attributes; empty when they are the same.
std::string ColourChange(std::optional<std::uint16_t> from, std::uint16_t to);

}  // namespace nuv
