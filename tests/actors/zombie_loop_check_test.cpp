// The loop check: after a capture a zombie that comes back to the cell it had
// just left has gone round a closed circuit, and is put on the line above the
// snake instead of circling there for the rest of the level.
#include <gtest/gtest.h>

#include <string>

#include "actors/zombie_fixture.h"
#include "actors/zombies.h"
#include "playfield/area_capture.h"
#include "playfield/level_setup.h"
#include "support/trail_builder.h"

namespace nuv::testing {
namespace {

using ZombieLoopCheck = ZombieFixture;

// Both zombies start on the bottom side of a circuit, each heading its own way
// round, and the capture has just ended: the mark is the cell each came from.
struct ZombieOnCircuit {
    const WhichZombie& zombie;
    Position start;
    Position startPrev;
    // Where a relocation puts it with the snake's head at (12, 40) below the
    // blank column up to the top border.
    Position placed;
    Position placedPrev;
};

struct CircuitCase {
    const char* name;
    GridArea circuit;
    int callsToMark;  // calls until the zombie stands on its mark again
    bool relocated;   // at the call after that
};

TEST_F(ZombieLoopCheck, CircuitOfAtMost81LineCellsRelocatesTheZombieWhenItIsBackOnItsMark) {
    const CircuitCase circuits[] = {
        {"24 cells", {3, 60, 9, 66}, 23, true},
        {"80 cells", {2, 50, 22, 70}, 79, true},
        {"82 cells", {2, 50, 23, 70}, 81, false},
    };
    for (const CircuitCase& circuit : circuits) {
        const int bottom = circuit.circuit.bottom;
        const int column = circuit.circuit.left + 3;
        const ZombieOnCircuit zombies[] = {
            {kZombie1, {bottom, column}, {bottom, column + 1}, {1, 41}, {1, 40}},
            {kZombie2, {bottom, column}, {bottom, column - 1}, {1, 40}, {1, 41}},
        };
        for (const ZombieOnCircuit& z : zombies) {
            SCOPED_TRACE(std::string(circuit.name) + ", " + z.zombie.name);
            StartGame();
            LayCircuit(circuit.circuit);
            Place(z.zombie, z.start, z.startPrev);
            StartLoopCheck(z.zombie);

            for (int call = 0; call < circuit.callsToMark; ++call) MoveZombies();
            ASSERT_EQ(Pos(z.zombie), z.startPrev);
            EXPECT_TRUE(LoopCheck(z.zombie));
            EXPECT_EQ(LoopSteps(z.zombie), circuit.callsToMark);

            MoveZombies();
            EXPECT_FALSE(LoopCheck(z.zombie));
            if (circuit.relocated) {
                EXPECT_EQ(Pos(z.zombie), z.placed);
                EXPECT_EQ(Prev(z.zombie), z.placedPrev);
                EXPECT_EQ(ScreenGlyph(z.placed.row, z.placed.column), '*');
                EXPECT_EQ(ScreenGlyph(z.startPrev.row, z.startPrev.column), BoxH) << "the mark was not drawn back";
            } else {
                EXPECT_EQ(LoopSteps(z.zombie), 81);
                EXPECT_EQ(Pos(z.zombie), z.start) << "the check ended without the zombie going on round";
            }
        }
    }
}

struct StayingCase {
    const char* name;
    CellState state;
    bool relocated;
};

TEST_F(ZombieLoopCheck, ZombieThatStaysPutIsRelocatedAtItsFirstCallAfterTheNextCapture) {
    // On (24, 40) with nowhere to come from, the zombie stays under every rule.
    const StayingCase cases[] = {
        {"on a line cell", Line, true},
        {"on a retired line cell", Claimed, true},
        {"on a trail cell, where the return to the mark is not tested", Trail, false},
    };
    for (const WhichZombie* zombie : {&kZombie1, &kZombie2}) {
        for (const StayingCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + zombie->name);
            StartGame();
            const Position cell = MakePosition(24, 40);
            game.playfield[cell].state = c.state;
            Place(*zombie, cell, cell);
            for (int call = 0; call < 3; ++call) MoveZombies();
            ASSERT_EQ(Pos(*zombie), cell);

            StartLoopCheck(*zombie);
            MoveZombies();
            if (c.relocated) {
                EXPECT_EQ(Pos(*zombie).row, 1);
                EXPECT_FALSE(LoopCheck(*zombie));
            } else {
                EXPECT_EQ(Pos(*zombie), cell);
                EXPECT_TRUE(LoopCheck(*zombie));
            }
        }
    }
}

TEST_F(ZombieLoopCheck, OnRetiredLinesStepsAreNotCountedAndTheMarkIsFoundWhateverTheDistance) {
    // The whole border retired, a short line above the snake: a 204-cell round
    // with no counted step, far past the limit a line circuit has.
    StartGame();
    for (int row = 1; row <= 24; ++row) {
        for (int column = 1; column <= 80; ++column) {
            Cell& cell = game.playfield.At(row, column);
            if (cell.state == Line) cell.state = Claimed;
        }
    }
    for (int column = 35; column <= 45; ++column) game.playfield.At(5, column) = Cell{BoxH, Line};
    StartLoopCheck(kZombie1);

    for (int call = 0; call < 203; ++call) MoveZombies();
    ASSERT_EQ(game.zombie1, MakePosition(24, 41));
    EXPECT_EQ(game.zombie1LoopSteps, 0);
    EXPECT_TRUE(game.zombie1LoopCheck);

    MoveZombies();
    EXPECT_EQ(game.zombie1, MakePosition(5, 41));
    EXPECT_EQ(game.zombie1Prev, MakePosition(5, 40));
    EXPECT_FALSE(game.zombie1LoopCheck);
}

struct SecondCaptureCase {
    const char* name;
    CellState circuitState;
    int relocationCall;  // counted from the first capture
};

TEST_F(ZombieLoopCheck, ASecondCaptureRestartsTheCheckOnlyOnceTheZombieHasTakenACountedStep) {
    // Zombie 1 goes round a 24-cell circuit; the second capture comes after
    // its tenth call. Steps on retired cells are not counted, so the first
    // mark stands; steps on line cells are, so the mark moves on with it.
    const SecondCaptureCase cases[] = {
        {"uncounted steps on a retired circuit", Claimed, 24},
        {"counted steps on a line circuit", Line, 10 + 24},
    };
    for (const SecondCaptureCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartGame();
        const GridArea circuit{3, 60, 9, 66};
        LayCircuit(circuit);
        for (int row = circuit.top; row <= circuit.bottom; ++row) {
            for (int column = circuit.left; column <= circuit.right; ++column) {
                Cell& cell = game.playfield.At(row, column);
                if (cell.state == Line) cell.state = c.circuitState;
            }
        }
        Place(kZombie1, MakePosition(9, 63), MakePosition(9, 64));
        PlaceSnakeHead(MakePosition(12, 40));
        LayClosedTrail(TrailPath({{1, 10}, {5, 10}, {5, 15}, {1, 15}}));
        CaptureArea();

        for (int call = 1; call < c.relocationCall; ++call) {
            MoveZombies();
            ASSERT_NE(game.zombie1.row, 1) << "relocated at call " << call;
            if (call == 10) {
                LayClosedTrail(TrailPath({{1, 20}, {5, 20}, {5, 25}, {1, 25}}));
                CaptureArea();
            }
        }
        MoveZombies();
        EXPECT_EQ(game.zombie1, MakePosition(1, 41));
        EXPECT_EQ(game.zombie1Prev, MakePosition(1, 40));
    }
}

TEST_F(ZombieLoopCheck, ZombieWithItsCheckOffPassesItsOldMarkWithoutRelocation) {
    StartGame();
    LayCircuit({3, 60, 9, 66});
    Place(kZombie1, MakePosition(9, 63), MakePosition(9, 64));
    game.zombie1LoopMark = MakePosition(9, 64);
    for (int call = 0; call < 24; ++call) MoveZombies();
    EXPECT_EQ(game.zombie1, MakePosition(9, 63));
}

}  // namespace
}  // namespace nuv::testing
