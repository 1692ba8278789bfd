// Relocation: a zombie that has gone round a closed circuit is put on the line
// or trail straight above the snake's head, and where that is an open trail it
// runs along the trail until it leaves it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/zombie_fixture.h"
#include "actors/zombies.h"
#include "playfield/level_setup.h"
#include "playfield/mend_counts.h"
#include "support/trail_builder.h"

namespace nuv::testing {
namespace {

class ZombieRelocation : public ZombieFixture {
protected:
    // The zombie stands on its mark with the check on, as after a capture that
    // ended with the zombie staying put: its next step is a relocation.
    static void DueForRelocation(const WhichZombie& zombie, const Position& pos, const Position& prev) {
        Place(zombie, pos, prev);
        LoopCheck(zombie) = true;
        LoopMark(zombie) = pos;
        LoopSteps(zombie) = 0;
    }
};

struct HeadingCase {
    std::uint8_t glyph;
    Position pos;
    Position prev;
};

TEST_F(ZombieRelocation, ZombieSetsOffFromTheCellAboveTheSnakeByThatCellsGlyph) {
    // The first line cell above the snake's head (12, 40) is (5, 40).
    const HeadingCase cases[] = {
        {BoxH, {5, 41}, {5, 40}},  {BoxUR, {5, 41}, {5, 40}}, {BoxUH, {5, 41}, {5, 40}},
        {BoxUL, {4, 40}, {5, 40}}, {BoxDH, {5, 40}, {6, 40}}, {BoxV, {5, 40}, {6, 40}},
    };
    for (const HeadingCase& c : cases) {
        SCOPED_TRACE("glyph " + std::to_string(c.glyph));
        StartGame();
        game.playfield.At(5, 40) = Cell{c.glyph, Line};
        Position pos = MakePosition(24, 60);
        Position prev = MakePosition(24, 61);
        RelocateZombie(pos, prev);
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(prev, c.prev);
    }
}

struct OpenTrailCase {
    const char* name;
    std::vector<Position> trail;
    const WhichZombie& zombie;
    Position pos;
    Position prev;
    bool hit;
};

TEST_F(ZombieRelocation, OnAnOpenTrailTheZombieRunsAlongItUntilItLeavesIt) {
    // Each trail passes (5, 40) or ends at (10, 40), above the snake's head (12, 40).
    const OpenTrailCase cases[] = {
        // Toward the player's end: zombie 1 lands on the player, zombie 2 turns
        // round onto the last trail cell.
        {"zombie 1 to the player", TrailPath({{1, 30}, {5, 30}, {5, 46}}), kZombie1, {5, 46}, {5, 45}, true},
        {"zombie 2 to the player", TrailPath({{1, 30}, {5, 30}, {5, 46}}), kZombie2, {5, 45}, {5, 46}, false},
        // Toward the trail's start: out onto the line beyond it.
        {"zombie 1 to the line", TrailPath({{1, 50}, {5, 50}, {5, 34}}), kZombie1, {1, 51}, {1, 50}, false},
        {"zombie 2 to the line", TrailPath({{1, 50}, {5, 50}, {5, 34}}), kZombie2, {1, 50}, {1, 51}, false},
        // The scan passes the player's cell and finds the trail's last cell,
        // whose arm points down at the player: the walk sets off upward, as
        // if coming from the player, and leaves the trail at its start.
        {"zombie 1 from the trail's end", TrailPath({{1, 40}, {10, 40}}), kZombie1, {1, 41}, {1, 40}, false},
        {"zombie 2 from the trail's end", TrailPath({{1, 40}, {10, 40}}), kZombie2, {1, 40}, {1, 41}, false},
    };
    for (const OpenTrailCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartGame();
        LayOpenTrail(c.trail);
        DueForRelocation(c.zombie, MakePosition(24, 60), MakePosition(24, 61));

        MoveZombies();
        EXPECT_EQ(Pos(c.zombie), c.pos);
        EXPECT_EQ(Prev(c.zombie), c.prev);
        EXPECT_EQ(game.playerHit, c.hit);
        EXPECT_EQ(ScreenGlyph(c.pos.row, c.pos.column), '*');
    }
}

// A column with no line or trail between the snake and the top: the top
// border cell above the snake is retired.
void NoLineAboveTheSnake() { game.playfield.At(1, 40).state = Claimed; }

// The trail above the snake ends at (5, 40) beside a trail cell that does not
// join it, so the walk along the trail would stall there.
void TrailWalkThatStalls() {
    game.playfield.At(5, 40) = Cell{BoxH, Trail};
    game.playfield.At(5, 41) = Cell{BoxV, Trail};
}

// A ring of trail cells above the snake, around which the walk would never end.
void TrailRing() {
    LayCircuit({5, 38, 8, 45});
    for (int row = 5; row <= 8; ++row) {
        for (int column = 38; column <= 45; ++column) {
            Cell& cell = game.playfield.At(row, column);
            if (cell.state == Line) cell.state = Trail;
        }
    }
}

struct NoPlaceCase {
    const char* name;
    void (*layGrid)();
};

struct ZombieOnBottomBorder {
    const WhichZombie& zombie;
    Position prev;
    Position next;  // its ordinary step from (24, 60)
};

TEST_F(ZombieRelocation, WhereNoPlaceAboveTheSnakeIsFoundTheZombieStandsAndThenWalksOnAsBefore) {
    const NoPlaceCase grids[] = {
        {"no line above the snake", NoLineAboveTheSnake},
        {"a trail walk that stalls", TrailWalkThatStalls},
        {"a trail walk that never ends", TrailRing},
    };
    const ZombieOnBottomBorder zombies[] = {
        {kZombie1, {24, 61}, {24, 59}},
        {kZombie2, {24, 59}, {24, 61}},
    };
    for (const NoPlaceCase& grid : grids) {
        for (const ZombieOnBottomBorder& z : zombies) {
            SCOPED_TRACE(std::string(grid.name) + ", " + z.zombie.name);
            StartGame();
            grid.layGrid();
            const Position cell = MakePosition(24, 60);
            DueForRelocation(z.zombie, cell, z.prev);

            MoveZombies();
            EXPECT_EQ(Pos(z.zombie), cell);
            EXPECT_EQ(Prev(z.zombie), z.prev);
            EXPECT_FALSE(LoopCheck(z.zombie));
            EXPECT_EQ(ScreenGlyph(24, 60), '*');

            MoveZombies();
            EXPECT_EQ(Pos(z.zombie), z.next);
        }
    }
}

// A body cell below (5, 43) points up at the trail, so the trail cell there is
// joined down toward it and the right-hand rule turns into the body. The walk
// keeps to the trail and ends where it ends on the same trail without the join.
TEST_F(ZombieRelocation, TheWalkAlongTheOpenTrailKeepsToItPastAnArmIntoTheSnakesBody) {
    const OpenTrailCase cases[] = {
        {"zombie 1 to the player", TrailPath({{1, 30}, {5, 30}, {5, 46}}), kZombie1, {5, 46}, {5, 45}, true},
        {"zombie 2 to the player", TrailPath({{1, 30}, {5, 30}, {5, 46}}), kZombie2, {5, 45}, {5, 46}, false},
        {"zombie 1 to the line", TrailPath({{1, 50}, {5, 50}, {5, 34}}), kZombie1, {1, 51}, {1, 50}, false},
        {"zombie 2 to the line", TrailPath({{1, 50}, {5, 50}, {5, 34}}), kZombie2, {1, 50}, {1, 51}, false},
    };
    for (const bool joined : {false, true}) {
        for (const OpenTrailCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (joined ? ", joined to the body" : ", without the join"));
            StartGame();
            PlaceSnakeHead(MakePosition(12, 40));
            if (joined) game.playfield.At(6, 43) = Cell{BoxV, SnakeBody};
            LayOpenTrail(c.trail);
            ASSERT_EQ(game.playfield.At(5, 43).glyph, joined ? BoxDH : BoxH);
            DueForRelocation(c.zombie, MakePosition(24, 60), MakePosition(24, 61));
            const CountsByState keptBefore = mendCounts.relocationTrailWalkKept;

            MoveZombies();
            EXPECT_EQ(Pos(c.zombie), c.pos);
            EXPECT_EQ(Prev(c.zombie), c.prev);
            EXPECT_EQ(game.playerHit, c.hit);
            EXPECT_EQ(mendCounts.relocationTrailWalkKept.Total() - keptBefore.Total(), joined ? 1u : 0u);
            EXPECT_EQ(mendCounts.relocationTrailWalkKept.counts[SnakeBody] - keptBefore.counts[SnakeBody],
                      joined ? 1u : 0u);
        }
    }
}

}  // namespace
}  // namespace nuv::testing
