// What the zombie tests share: a name for each zombie, so one table can run a
// case for both, and grids laid the way captures leave them.
#pragma once

#include <gtest/gtest.h>

#include "playfield/game_state.h"
#include "playfield/glyphs.h"
#include "support/game_fixture.h"
#include "support/grid_text.h"
#include "support/position_printing.h"

namespace nuv::testing {

struct WhichZombie {
    const char* name;
    int index;  // as ZombieFieldsOf counts
};

inline constexpr WhichZombie kZombie1{"zombie 1", 0};
inline constexpr WhichZombie kZombie2{"zombie 2", 1};

// A closed rectangle of Line cells, corners included, 2 x (height + width) - 4
// cells long. Its glyphs join only one another, so a walker on it goes round.
inline void LayCircuit(const GridArea& area) {
    for (int column = area.left; column <= area.right; ++column) {
        game.playfield.At(area.top, column) = Cell{BoxH, Line};
        game.playfield.At(area.bottom, column) = Cell{BoxH, Line};
    }
    for (int row = area.top; row <= area.bottom; ++row) {
        game.playfield.At(row, area.left) = Cell{BoxV, Line};
        game.playfield.At(row, area.right) = Cell{BoxV, Line};
    }
    game.playfield.At(area.top, area.left).glyph = BoxDR;
    game.playfield.At(area.top, area.right).glyph = BoxDL;
    game.playfield.At(area.bottom, area.left).glyph = BoxUR;
    game.playfield.At(area.bottom, area.right).glyph = BoxUL;
}

class ZombieFixture : public GameFixture {
protected:
    static Position& Pos(const WhichZombie& zombie) { return ZombieFieldsOf(zombie.index).at; }
    static Position& Prev(const WhichZombie& zombie) { return ZombieFieldsOf(zombie.index).prev; }
    static bool& LoopCheck(const WhichZombie& zombie) { return ZombieFieldsOf(zombie.index).loopCheck; }
    static Position& LoopMark(const WhichZombie& zombie) { return ZombieFieldsOf(zombie.index).loopMark; }
    static std::int32_t& LoopSteps(const WhichZombie& zombie) { return ZombieFieldsOf(zombie.index).loopSteps; }

    static void Place(const WhichZombie& zombie, const Position& pos, const Position& prev) {
        Pos(zombie) = pos;
        Prev(zombie) = prev;
    }

    // The loop check as a capture starts it for a zombie whose check is off or
    // has counted a step: the mark is the cell the zombie has just left.
    static void StartLoopCheck(const WhichZombie& zombie) {
        LoopCheck(zombie) = true;
        LoopMark(zombie) = Prev(zombie);
        LoopSteps(zombie) = 0;
    }
};

}  // namespace nuv::testing
