#include "support/grid_text.h"

#include "console/core/cp437.h"
#include "playfield/game_state.h"

namespace nuv::testing {

namespace {

char StateLetter(CellState state) {
    switch (state) {
        case Line:
            return 'L';
        case Claimed:
            return 'C';
        case Trail:
            return 'T';
        case Free:
            return '.';
        case SnakeBody:
            return 'S';
        default:
            return static_cast<char>('0' + static_cast<int>(state) % 10);
    }
}

// One line per row of the area; `cellText` (row, column) gives each cell's text.
template <typename CellText>
std::string AreaText(const GridArea& area, CellText cellText) {
    std::string text;
    for (int row = area.top; row <= area.bottom; ++row) {
        if (row > area.top) text += '\n';
        for (int column = area.left; column <= area.right; ++column) text += cellText(row, column);
    }
    return text;
}

}  // namespace

std::string GridGlyphText(const GridArea& area) {
    return AreaText(area, [](int row, int column) { return Cp437ToUtf8(game.playfield.At(row, column).glyph); });
}

std::string ScreenGlyphText(const ScreenBuffer& screen, const GridArea& area) {
    return AreaText(area,
                    [&screen](int row, int column) { return Cp437ToUtf8(screen.CellAt(column - 1, row - 1).glyph); });
}

std::string GridStateText(const GridArea& area) {
    return AreaText(
        area, [](int row, int column) { return std::string(1, StateLetter(game.playfield.At(row, column).state)); });
}

int CountCells(const GridArea& area, CellState state) {
    int count = 0;
    for (int row = area.top; row <= area.bottom; ++row) {
        for (int column = area.left; column <= area.right; ++column)
            count += game.playfield.At(row, column).state == state;
    }
    return count;
}

bool AnyCaptureMark() {
    for (const auto& row : game.playfield.cells) {
        for (const Cell& cell : row) {
            if (cell.state < Line || cell.state > SnakeBody) return true;
        }
    }
    return false;
}

}  // namespace nuv::testing
