// The cheapest cursor move and colour change: each case names where the
// cursor stands, where it must go and what the shortest bytes are.
#include "console/vt/vt_cursor_moves.h"

#include <gtest/gtest.h>

namespace nuv {
namespace {

struct MoveCase {
    const char* name;
    std::optional<VtCursorPlace> from;
    int row;
    int column;
    std::optional<std::string_view> rewrite;
    std::string_view bytes;
};

const MoveCase kMoves[] = {
    {"already there", VtCursorPlace{3, 7}, 3, 7, std::nullopt, ""},
    {"unknown cursor: absolute", std::nullopt, 11, 39, std::nullopt, "\x1b[12;40H"},
    {"home in its shortest form", std::nullopt, 0, 0, std::nullopt, "\x1b[H"},
    {"first column: the column left out", std::nullopt, 24, 0, std::nullopt, "\x1b[25H"},
    {"first row: the row left out", std::nullopt, 0, 9, std::nullopt, "\x1b[;10H"},
    {"one right", VtCursorPlace{5, 10}, 5, 11, std::nullopt, "\x1b[C"},
    {"many right", VtCursorPlace{5, 10}, 5, 30, std::nullopt, "\x1b[20C"},
    {"left", VtCursorPlace{5, 10}, 5, 7, std::nullopt, "\x1b[3D"},
    {"one down, same column", VtCursorPlace{5, 10}, 6, 10, std::nullopt, "\x1b[B"},
    {"up and right", VtCursorPlace{15, 10}, 14, 12, std::nullopt, "\x1b[A\x1b[2C"},
    {"column unknown: carriage return and down", VtCursorPlace{14, std::nullopt}, 15, 0, std::nullopt, "\x1b[B\r"},
    {"column unknown, far: absolute", VtCursorPlace{14, std::nullopt}, 2, 50, std::nullopt, "\x1b[3;51H"},
    {"back to the start of the row", VtCursorPlace{20, 60}, 20, 0, std::nullopt, "\r"},
    {"two blanks written again beat a move", VtCursorPlace{1, 3}, 1, 5, std::string_view("  "), "  "},
    {"a move beats box glyphs written again", VtCursorPlace{1, 3}, 1, 5, std::string_view("\xe2\x94\x80\xe2\x94\x80"),
     "\x1b[2C"},
};

TEST(VtCursorMoves, TheShortestOfTheMovesATerminalOffers) {
    for (const MoveCase& move : kMoves) {
        SCOPED_TRACE(move.name);
        EXPECT_EQ(CheapestCursorMove(move.from, move.row, move.column, move.rewrite), move.bytes);
    }
}

struct ColourChangeCase {
    const char* name;
    std::optional<std::uint16_t> from;
    std::uint16_t to;
    std::string_view bytes;
};

const ColourChangeCase kColourChanges[] = {
    {"unchanged", 0x07, 0x07, ""},
    {"unknown: both halves", std::nullopt, 0x02, "\x1b[32;40m"},
    {"foreground only", 0x07, 0x0C, "\x1b[91m"},
    {"background only", 0x0C, 0x7C, "\x1b[47m"},
    {"both", 0x02, 0x7C, "\x1b[91;47m"},
};

TEST(VtColourChange, OnlyTheHalfThatDiffers) {
    for (const ColourChangeCase& change : kColourChanges) {
        SCOPED_TRACE(change.name);
        EXPECT_EQ(ColourChange(change.from, change.to), change.bytes);
    }
}

}  // namespace
}  // namespace nuv
