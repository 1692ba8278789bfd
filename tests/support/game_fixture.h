// A fresh game on a fresh in-memory console, with nothing left from another test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/core/console.h"
#include "console/memory/memory_console.h"
#include "playfield/game_state.h"

namespace nuv::testing {

class GameFixture : public ::testing::Test {
protected:
    GameFixture();

    // The screen's 1-based row as code page 437 bytes.
    std::string ScreenRow(int row) const { return console.Screen().RowGlyphs(row - 1); }
    std::uint8_t ScreenGlyph(int row, int column) const { return console.Screen().CellAt(column - 1, row - 1).glyph; }
    std::uint16_t ScreenAttribute(int row, int column) const {
        return console.Screen().CellAt(column - 1, row - 1).attribute;
    }

    MemoryConsole console;
};

}  // namespace nuv::testing
