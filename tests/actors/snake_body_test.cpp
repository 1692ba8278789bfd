// How the tail follows the body by reading glyph arms, and how a reversal
// picks the new tail: the two tables of the snake's body, cell by cell.
#include <gtest/gtest.h>

#include "console/core/cp437.h"
#include "snake_fixture.h"

namespace nuv::testing {
namespace {

using SnakeTail = SnakeTest;
using SnakeReversal = SnakeTest;

constexpr std::uint8_t kEveryGlyph[] = {BoxV, BoxVL, BoxDL, BoxUR, BoxUH,      BoxDH, BoxVR,
                                        BoxH, BoxVH, BoxUL, BoxDR, kBlankGlyph, '%'};

bool OneOf(std::uint8_t glyph, const std::uint8_t (&glyphs)[3]) {
    return glyph == glyphs[0] || glyph == glyphs[1] || glyph == glyphs[2];
}

constexpr Position kTail{10, 10};

// One trim of a full snake whose tail carries `tailGlyph`, with `probedGlyph`
// on the probed neighbour and body cells everywhere else around the tail.
Position TailAfterTrim(std::uint8_t tailGlyph, const Position& probed, std::uint8_t probedGlyph) {
    PlaceSnakeHead(MakePosition(20, 60));
    for (const Position step : {Position{0, 1}, Position{0, -1}, Position{1, 0}, Position{-1, 0}})
        game.playfield[kTail + step] = Cell{BoxVH, SnakeBody};
    game.playfield[probed] = Cell{probedGlyph, SnakeBody};
    game.playfield[kTail] = Cell{tailGlyph, SnakeBody};
    game.snakeTail = kTail;
    game.snakeLength = 40;
    SnakeStep step;
    AdvanceSnakeTail(step);
    return game.snakeTail;
}

TEST_F(SnakeTail, ProbesOneArmAndTakesTheOtherWhenTheProbedCellDoesNotPointBack) {
    struct Case {
        std::uint8_t tailGlyph;
        Position probe;
        std::uint8_t accepted[3];
        Position otherwise;
    };
    constexpr Case kCases[] = {
        {BoxV, {-1, 0}, {BoxV, BoxDL, BoxDR}, {1, 0}},   {BoxDL, {0, -1}, {BoxUR, BoxH, BoxDR}, {1, 0}},
        {BoxUR, {0, 1}, {BoxDL, BoxH, BoxUL}, {-1, 0}},  {BoxH, {0, -1}, {BoxUR, BoxH, BoxDR}, {0, 1}},
        {BoxUL, {0, -1}, {BoxUR, BoxH, BoxDR}, {-1, 0}}, {BoxDR, {0, 1}, {BoxDL, BoxH, BoxUL}, {1, 0}},
    };
    for (const Case& c : kCases) {
        for (const std::uint8_t probedGlyph : kEveryGlyph) {
            SCOPED_TRACE("tail " + Cp437ToUtf8(c.tailGlyph) + ", probed cell " + Cp437ToUtf8(probedGlyph));
            const Position expected = kTail + (OneOf(probedGlyph, c.accepted) ? c.probe : c.otherwise);
            EXPECT_EQ(TailAfterTrim(c.tailGlyph, kTail + c.probe, probedGlyph), expected);
            EXPECT_EQ(game.snakeLength, 39);
            EXPECT_EQ(game.playfield[kTail].state, Free);
            EXPECT_EQ(game.playfield[kTail].glyph, kBlankGlyph);
            EXPECT_EQ(ScreenGlyph(kTail.row, kTail.column), ' ');
        }
    }
}

TEST_F(SnakeTail, AJunctionTailStaysAndLaterTrimsEraseOnlyThatCell) {
    // A body running up from the tail, whose tail cell became a junction.
    LaySnake(TrailPath({{10, 10}, {3, 10}}));
    game.playfield[kTail].glyph = BoxVR;
    game.snakeLength = 40;
    const std::string beyond = GridGlyphText({4, 10, 9, 10});

    SnakeStep step;
    AdvanceSnakeTail(step);
    EXPECT_EQ(game.snakeTail, kTail);
    EXPECT_EQ(game.snakeLength, 39);
    EXPECT_EQ(game.playfield[kTail].state, Free);

    game.snakeStalled = true;
    for (int trim = 0; trim < 3; ++trim) AdvanceSnakeTail(step);
    EXPECT_EQ(game.snakeTail, kTail);
    EXPECT_EQ(game.snakeLength, 39 - 3);
    // The body beyond the stuck tail is left whole; the head's cell is free.
    EXPECT_EQ(GridStateText({3, 10, 10, 10}), ".\nS\nS\nS\nS\nS\nS\n.");
    EXPECT_EQ(GridGlyphText({4, 10, 9, 10}), beyond);
}

TEST_F(SnakeTail, BelowFullLengthOnlyRedrawsTheTail) {
    LaySnake(TrailPath({{10, 10}, {10, 20}}));
    WriteAt(kTail, "x", 4);
    SnakeStep step;
    AdvanceSnakeTail(step);
    EXPECT_EQ(game.snakeTail, kTail);
    EXPECT_EQ(game.snakeLength, 10);
    EXPECT_EQ(ScreenGlyph(kTail.row, kTail.column), BoxH);
    EXPECT_EQ(ScreenAttribute(kTail.row, kTail.column), 7);
}

TEST_F(SnakeTail, TrimmingTheLastCellBringsTheTailOntoTheHead) {
    LaySnake({{10, 10}, {10, 11}});
    game.snakeStalled = true;
    SnakeStep step;
    AdvanceSnakeTail(step);
    EXPECT_EQ(game.snakeTail, MakePosition(10, 11));
    EXPECT_EQ(game.snakeLength, 0);
    AdvanceSnakeTail(step);  // nothing left to erase: the head stays as it is
    EXPECT_EQ(game.snakeTail, MakePosition(10, 11));
    EXPECT_EQ(game.snakeLength, 0);
    EXPECT_EQ(ScreenGlyph(10, 11), 'o');
}

// The tail goes where the arms lead as long as that is a free cell, a body
// cell or the head's own cell; the probe reads the neighbour's glyph only. A
// cell the field owns (line, trail, claimed area) is never taken: a probed one
// is passed over for the other arm, and a move along the other arm onto one
// leaves the tail where it is. Either way the field's cells stay as they were.
TEST_F(SnakeTail, TakesFreeAndBodyCellsAsTheArmsSayButNoCellOfTheField) {
    constexpr Position kProbed{10, 9};
    constexpr Position kOther{10, 11};
    struct Case {
        const char* name;
        Cell probed;
        Cell other;
        Position expected;
    };
    const Case kCases[] = {
        {"other arm onto a free cell", {kBlankGlyph, Free}, {kBlankGlyph, Free}, kOther},
        {"other arm onto the body", {kBlankGlyph, Free}, {BoxH, SnakeBody}, kOther},
        {"probed glyph points back, state not read", {BoxH, Free}, {BoxH, SnakeBody}, kProbed},
        {"probed line passed over for the body", {BoxH, Line}, {BoxH, SnakeBody}, kOther},
        {"probed trail passed over for a free cell", {BoxDR, Trail}, {kBlankGlyph, Free}, kOther},
        {"probed retired line passed over", {BoxUR, Claimed}, {BoxH, SnakeBody}, kOther},
        {"other arm onto a trail: stays", {kBlankGlyph, Free}, {BoxH, Trail}, kTail},
        {"other arm onto a line: stays", {kBlankGlyph, Free}, {BoxV, Line}, kTail},
        {"other arm onto claimed area: stays", {kBlankGlyph, Free}, {kBlankGlyph, Claimed}, kTail},
        {"both arms onto lines: stays", {BoxH, Line}, {BoxH, Line}, kTail},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PlaceSnakeHead(MakePosition(20, 60));
        game.playfield[kTail] = Cell{BoxH, SnakeBody};
        game.playfield[kProbed] = c.probed;
        game.playfield[kOther] = c.other;
        game.snakeTail = kTail;
        game.snakeLength = 40;
        SnakeStep step;
        AdvanceSnakeTail(step);
        EXPECT_EQ(game.snakeTail, c.expected);
        EXPECT_EQ(game.snakeLength, 39);
        EXPECT_EQ(game.playfield[kTail].state, Free);
        EXPECT_EQ(game.playfield[kProbed].state, c.probed.state);
        EXPECT_EQ(game.playfield[kProbed].glyph, c.probed.glyph);
        EXPECT_EQ(game.playfield[kOther].state, c.other.state);
        EXPECT_EQ(game.playfield[kOther].glyph, c.other.glyph);
    }

    // The other arm onto the head's own cell, even while the head stands on the trail.
    PlaceSnakeHead(kOther);
    game.playfield[kOther] = Cell{BoxH, Trail};
    game.playfield[kProbed] = Cell{kBlankGlyph, Free};
    game.playfield[kTail] = Cell{BoxH, SnakeBody};
    game.snakeTail = kTail;
    game.snakeLength = 40;
    SnakeStep step;
    AdvanceSnakeTail(step);
    EXPECT_EQ(game.snakeTail, kOther);
    EXPECT_EQ(game.playfield[kOther].state, Trail);
}

// The body goes on to the left through a junction, which the tail does not
// follow, so the other arm leads the tail back onto the free cell trimmed
// before. From there the trims go on as on any tail cell, and a reversal
// takes that free cell as the new head.
TEST_F(SnakeTail, ATailLedOntoAFreeCellIsTrimmedAndReversedFromThere) {
    constexpr Position kTrimmedBefore{10, 11};
    LaySnake(TrailPath({{10, 10}, {10, 3}}));
    game.playfield.At(10, 9).glyph = BoxDH;
    game.snakeLength = 40;
    SnakeStep step;
    AdvanceSnakeTail(step);
    EXPECT_EQ(game.snakeTail, kTrimmedBefore);
    EXPECT_EQ(game.snakeLength, 39);
    EXPECT_EQ(GridStateText({10, 8, 10, 12}), "SS...");

    WriteAt(kTrimmedBefore, "x", 4);
    game.snakeStalled = true;
    AdvanceSnakeTail(step);
    EXPECT_EQ(game.snakeTail, kTrimmedBefore);
    EXPECT_EQ(game.snakeLength, 38);
    EXPECT_EQ(ScreenGlyph(10, 11), ' ');
    EXPECT_EQ(GridStateText({10, 8, 10, 12}), "SS...");

    game.snakeStalled = false;
    ReverseSnake(step);
    EXPECT_EQ(game.snakeHead, kTrimmedBefore);
    EXPECT_EQ(game.playfield[kTrimmedBefore].state, SnakeBody);
    EXPECT_EQ(game.playfield[kTrimmedBefore].glyph, kBlankGlyph);
    EXPECT_EQ(ScreenGlyph(10, 11), 'o');
    EXPECT_EQ(game.snakeLength, 37);
}

// A trim erases the tail's cell when it is a body or a free cell; a tail left
// resting on a cell that the player has drawn over or claimed since leaves
// that cell as it is and stays.
TEST_F(SnakeTail, ATrimNeverBlanksACellOfTheField) {
    const Cell kRestingOn[] = {{BoxV, Trail}, {BoxH, Line}, {kBlankGlyph, Claimed}, {BoxUR, Claimed}};
    for (const Cell& resting : kRestingOn) {
        SCOPED_TRACE(static_cast<int>(resting.state));
        PlaceSnakeHead(MakePosition(20, 60));
        game.playfield[kTail] = resting;
        game.playfield.At(10, 9) = Cell{BoxH, SnakeBody};
        game.playfield.At(10, 11) = Cell{BoxH, SnakeBody};
        game.snakeTail = kTail;
        game.snakeLength = 40;
        SnakeStep step;
        AdvanceSnakeTail(step);
        EXPECT_EQ(game.playfield[kTail].state, resting.state);
        EXPECT_EQ(game.playfield[kTail].glyph, resting.glyph);
        EXPECT_EQ(game.snakeTail, kTail);
        EXPECT_EQ(game.snakeLength, 39);
    }
}

constexpr Position kHead{10, 10};
constexpr Position kOldTail{10, 30};

// A reversal of a snake whose head has the given neighbours, the old tail far off.
void ReverseWithNeighbours(std::initializer_list<std::pair<Position, Cell>> neighbours) {
    PlaceSnakeHead(kHead);
    game.playfield[kHead] = Cell{kBlankGlyph, Free};
    game.playfield[kOldTail] = Cell{BoxH, SnakeBody};
    for (const auto& [step, cell] : neighbours) game.playfield[kHead + step] = cell;
    game.snakeTail = kOldTail;
    game.snakeLength = 20;
    SnakeStep step;
    ReverseSnake(step);
    EXPECT_TRUE(step.reversedThisStep);
}

TEST_F(SnakeReversal, NewTailIsTheFirstNeighbourPointingBackInTheOrderRightLeftBelowAbove) {
    struct Case {
        Position step;
        std::uint8_t accepted[3];
    };
    constexpr Case kCases[] = {
        {{0, 1}, {BoxDL, BoxH, BoxUL}},
        {{0, -1}, {BoxUR, BoxH, BoxDR}},
        {{1, 0}, {BoxV, BoxUR, BoxUL}},
        {{-1, 0}, {BoxV, BoxDL, BoxDR}},
    };
    for (const Case& c : kCases) {
        for (const std::uint8_t glyph : kEveryGlyph) {
            SCOPED_TRACE(::testing::Message()
                         << "neighbour " << c.step.row << "," << c.step.column << " " << Cp437ToUtf8(glyph));
            ReverseWithNeighbours({{c.step, Cell{glyph, SnakeBody}}});
            EXPECT_EQ(game.snakeTail, OneOf(glyph, c.accepted) ? kHead + c.step : kOldTail);
        }
    }

    struct OrderCase {
        const char* name;
        std::initializer_list<std::pair<Position, Cell>> neighbours;
        Position tail;
    };
    const OrderCase kOrder[] = {
        {"all four point back: right",
         {{{0, 1}, {BoxH, SnakeBody}},
          {{0, -1}, {BoxH, SnakeBody}},
          {{1, 0}, {BoxV, SnakeBody}},
          {{-1, 0}, {BoxV, SnakeBody}}},
         {10, 11}},
        {"left before below",
         {{{0, -1}, {BoxDR, SnakeBody}}, {{1, 0}, {BoxV, SnakeBody}}, {{-1, 0}, {BoxV, SnakeBody}}},
         {10, 9}},
        {"below before above", {{{1, 0}, {BoxUL, SnakeBody}}, {{-1, 0}, {BoxDL, SnakeBody}}}, {11, 10}},
        {"a line cell pointing back is no body", {{{0, 1}, {BoxH, Line}}, {{-1, 0}, {BoxDR, SnakeBody}}}, {9, 10}},
    };
    for (const OrderCase& c : kOrder) {
        SCOPED_TRACE(c.name);
        ReverseWithNeighbours(c.neighbours);
        EXPECT_EQ(game.snakeTail, c.tail);
    }
}

TEST_F(SnakeReversal, SwapsTheEndsWithoutTouchingTheBody) {
    LaySnake(TrailPath({{10, 30}, {10, 20}, {14, 20}}));
    game.snakeDir = MakePosition(1, 0);
    game.snakeTarget = MakePosition(23, 20);
    game.snakeRunLength = 30;
    game.snakeStalled = true;
    const std::string body = GridGlyphText({10, 20, 13, 30});

    SnakeStep step;
    ReverseSnake(step);
    EXPECT_EQ(game.snakeHead, MakePosition(10, 30));
    EXPECT_EQ(game.snakeTail, MakePosition(13, 20));
    EXPECT_EQ(game.snakeLength, 13);
    EXPECT_EQ(game.snakeRunLength, 0);
    EXPECT_FALSE(game.snakeStalled);
    EXPECT_EQ(game.snakeDir, MakePosition(1, 0));
    EXPECT_EQ(game.snakeTarget, MakePosition(23, 20));

    const Cell oldHead = game.playfield.At(14, 20);
    EXPECT_EQ(oldHead.state, Free);
    EXPECT_EQ(ScreenGlyph(14, 20), ' ');
    const Cell newHead = game.playfield.At(10, 30);
    EXPECT_EQ(newHead.state, SnakeBody);
    EXPECT_EQ(newHead.glyph, kBlankGlyph);
    EXPECT_EQ(ScreenGlyph(10, 30), 'o');
    EXPECT_EQ(ScreenAttribute(10, 30), 4);
    // Every other body glyph is as it was.
    game.playfield.At(10, 30).glyph = BoxH;
    EXPECT_EQ(GridGlyphText({10, 20, 13, 30}), body);
}

}  // namespace
}  // namespace nuv::testing
