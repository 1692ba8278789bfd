// The two zombies' walk along the lines: their courses, the crossing rule that
// keeps them on course over trails and off retired lines, the drawing of each
// step and the contacts it finds.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "actors/zombie_fixture.h"
#include "actors/zombies.h"
#include "playfield/level_setup.h"
#include "support/trail_builder.h"

namespace nuv::testing {
namespace {

using ZombieWalk = ZombieFixture;

TEST_F(ZombieWalk, FirstCallOfALevelTakesEachZombieOneCellAlongTheBorderAndDrawsItThere) {
    StartGame();
    // The level's set-up draws the field but no zombie: the first step is the
    // first time either shows.
    ASSERT_EQ(ScreenGlyph(24, 40), BoxH) << "zombie 1 drawn before its first step";
    ASSERT_EQ(ScreenGlyph(12, 80), BoxV) << "zombie 2 drawn before its first step";

    MoveZombies();

    EXPECT_EQ(game.zombie1, MakePosition(24, 39));
    EXPECT_EQ(game.zombie1Prev, MakePosition(24, 40));
    EXPECT_EQ(game.zombie2, MakePosition(11, 80));
    EXPECT_EQ(game.zombie2Prev, MakePosition(12, 80));
    EXPECT_EQ(ScreenGlyph(24, 39), '*');
    EXPECT_EQ(ScreenAttribute(24, 39), 4);
    EXPECT_EQ(ScreenGlyph(11, 80), '*');
    EXPECT_EQ(ScreenAttribute(11, 80), 4);
    EXPECT_EQ(ScreenGlyph(24, 40), BoxH);
    EXPECT_EQ(ScreenAttribute(24, 40), 7);
    EXPECT_EQ(ScreenGlyph(12, 80), BoxV);
    EXPECT_EQ(ScreenAttribute(12, 80), 7);
    EXPECT_FALSE(game.playerHit);
}

TEST_F(ZombieWalk, OnTheEmptyFieldTheZombiesCircleTheBorderInOppositeDirectionsIn204Calls) {
    StartGame();
    // Where each zombie turns a corner: zombie 1 clockwise, zombie 2 anticlockwise.
    const std::map<int, Position> zombie1Corners = {
        {39, {24, 1}}, {62, {1, 1}}, {141, {1, 80}}, {164, {24, 80}}, {204, {24, 40}}};
    const std::map<int, Position> zombie2Corners = {
        {11, {1, 80}}, {90, {1, 1}}, {113, {24, 1}}, {192, {24, 80}}, {204, {12, 80}}};

    for (int call = 1; call <= 204; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        MoveZombies();
        if (zombie1Corners.count(call)) {
            EXPECT_EQ(game.zombie1, zombie1Corners.at(call));
        }
        if (zombie2Corners.count(call)) {
            EXPECT_EQ(game.zombie2, zombie2Corners.at(call));
        }
        if (call < 204) {
            EXPECT_NE(game.zombie1, MakePosition(24, 40));
            EXPECT_NE(game.zombie2, MakePosition(12, 80));
        }
    }
    EXPECT_EQ(game.zombie1Prev, MakePosition(24, 41));
    EXPECT_EQ(game.zombie2Prev, MakePosition(13, 80));

    // Every border cell a zombie left was drawn back: only the two zombies show.
    int zombiesShown = 0;
    for (int row = 1; row <= 24; ++row) {
        for (char glyph : ScreenRow(row)) zombiesShown += glyph == '*';
    }
    EXPECT_EQ(zombiesShown, 2);
    EXPECT_EQ(ScreenRow(24), "\xC0" + std::string(38, '\xC4') + "*" + std::string(39, '\xC4') + "\xD9");
    EXPECT_EQ(ScreenGlyph(12, 80), '*');
}

// The field after the capture of everything right of a trail from (1, 40) down
// to (24, 40): column 40 is line, and the border right of it is retired.
void CaptureRightOfColumn40() {
    PlaceSnakeHead(MakePosition(12, 20));
    LayClosedTrail(TrailPath({{1, 40}, {24, 40}}));
    for (int row = 1; row <= 24; ++row) {
        for (int column = 40; column <= 80; ++column) {
            Cell& cell = game.playfield.At(row, column);
            if (column == 40) {
                cell.state = Line;
            } else if (cell.state == Line || cell.state == Free) {
                cell.state = Claimed;
            }
        }
    }
    game.drawing = false;
}

// An open trail that left the bottom border upward at (24, 30).
void OpenTrailFromBottomBorder() {
    PlaceSnakeHead(MakePosition(12, 60));
    LayOpenTrail(TrailPath({{24, 30}, {20, 30}}));
}

// A trail that left a line at a junction whose fourth arm points at a retired
// line cell, so its first cell is a crossing: (12, 40) with a line running down
// column 40 and a retired line going off to the right.
void TrailCrossingALine() {
    CaptureRightOfColumn40();
    game.playfield.At(12, 40).glyph = BoxVR;
    game.playfield.At(12, 41).glyph = BoxH;
    LayOpenTrail(TrailPath({{12, 40}, {12, 35}}), MakePosition(11, 40));
}

struct CrossingCase {
    const char* name;
    void (*layGrid)();
    const WhichZombie& zombie;
    Position start;
    Position startPrev;
    Position onCrossing;  // after the first call
    Position beyond;      // after the second call
    bool checkAfter;      // whether the loop check (on before) is still on
};

const CrossingCase kCrossingCases[] = {
    // By its ordinary rule zombie 1 would turn up into the trail, zombie 2 too.
    {"zombie 1 over a trail leaving the bottom border",
     OpenTrailFromBottomBorder,
     kZombie1,
     {24, 31},
     {24, 32},
     {24, 30},
     {24, 29},
     true},
    {"zombie 2 over a trail leaving the bottom border",
     OpenTrailFromBottomBorder,
     kZombie2,
     {24, 29},
     {24, 28},
     {24, 30},
     {24, 31},
     true},
    // Straight across: the plain rules would turn onto the trail or the retired line.
    {"zombie 1 straight across a trail crossing",
     TrailCrossingALine,
     kZombie1,
     {10, 40},
     {9, 40},
     {11, 40},
     {12, 40},
     true},
    {"zombie 2 straight across a trail crossing",
     TrailCrossingALine,
     kZombie2,
     {14, 40},
     {15, 40},
     {13, 40},
     {12, 40},
     true},
    // Coming off a retired line onto a line: on along the border, not into column 40.
    {"zombie 1 off the retired bottom border",
     CaptureRightOfColumn40,
     kZombie1,
     {24, 41},
     {24, 42},
     {24, 40},
     {24, 39},
     false},
    {"zombie 2 off the retired top border",
     CaptureRightOfColumn40,
     kZombie2,
     {1, 41},
     {1, 42},
     {1, 40},
     {1, 39},
     false},
};

TEST_F(ZombieWalk, CrossingRuleKeepsAZombieOnCourseOverTrailsAndOffRetiredLines) {
    for (const CrossingCase& c : kCrossingCases) {
        SCOPED_TRACE(c.name);
        StartGame();
        c.layGrid();
        Place(c.zombie, c.start, c.startPrev);
        LoopCheck(c.zombie) = true;
        LoopMark(c.zombie) = MakePosition(5, 5);
        LoopSteps(c.zombie) = 3;

        MoveZombies();
        EXPECT_EQ(Pos(c.zombie), c.onCrossing);
        MoveZombies();
        EXPECT_EQ(Pos(c.zombie), c.beyond);
        EXPECT_EQ(Prev(c.zombie), c.onCrossing);
        EXPECT_EQ(LoopCheck(c.zombie), c.checkAfter);
    }
}

// Over the trail's first cell the count stands still, and the line cell beyond
// it, reached from a trail cell rather than a retired one, counts again.
TEST_F(ZombieWalk, StepsFromATrailCellAreNotCounted) {
    StartGame();
    OpenTrailFromBottomBorder();
    Place(kZombie1, MakePosition(24, 31), MakePosition(24, 32));
    StartLoopCheck(kZombie1);

    MoveZombies();  // from (24, 31), a line cell: counted
    MoveZombies();  // from (24, 30), the trail's first cell: not counted
    EXPECT_EQ(game.zombie1LoopSteps, 1);
    MoveZombies();  // from (24, 29), a line cell reached from a trail cell
    EXPECT_EQ(game.zombie1, MakePosition(24, 28));
    EXPECT_EQ(game.zombie1LoopSteps, 2);
    EXPECT_TRUE(game.zombie1LoopCheck);
}

struct ContactCase {
    const char* name;
    Position player;
    bool hit;
};

TEST_F(ZombieWalk, AContactIsFoundOnlyWhereAZombieEndsItsStep) {
    // Zombie 1 steps from (24, 40) to (24, 39), zombie 2 from (12, 80) to (11, 80).
    const ContactCase cases[] = {
        {"on the cell zombie 1 leaves", {24, 40}, false}, {"on the cell zombie 1 reaches", {24, 39}, true},
        {"two cells ahead of zombie 1", {24, 38}, false}, {"on the cell zombie 2 leaves", {12, 80}, false},
        {"on the cell zombie 2 reaches", {11, 80}, true},
    };
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartGame();
        game.player = c.player;
        MoveZombies();
        EXPECT_EQ(game.playerHit, c.hit);
    }
}

TEST_F(ZombieWalk, ACallWithoutContactLeavesAnEarlierHitStanding) {
    StartGame();
    game.playerHit = true;
    MoveZombies();
    EXPECT_TRUE(game.playerHit);
}

TEST_F(ZombieWalk, ZombieTwoLeavingTheCellZombieOneJustReachedDrawsTheCellBackOverIt) {
    // Zombie 1 moves first, so the cell it shares with zombie 2 is drawn back
    // by zombie 2's step: on screen zombie 1 is gone until its next step.
    StartGame();
    Place(kZombie1, MakePosition(24, 41), MakePosition(24, 42));
    Place(kZombie2, MakePosition(24, 40), MakePosition(24, 39));
    MoveZombies();
    EXPECT_EQ(game.zombie1, MakePosition(24, 40));
    EXPECT_EQ(game.zombie2, MakePosition(24, 41));
    EXPECT_EQ(ScreenGlyph(24, 40), BoxH);
    EXPECT_EQ(ScreenGlyph(24, 41), '*');
}

}  // namespace
}  // namespace nuv::testing
