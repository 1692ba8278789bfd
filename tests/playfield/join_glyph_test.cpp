// JoinGlyph: which neighbours count, the arm toward the cell the line goes on
// into, and the glyph for every arm mask.
#include "playfield/join_glyph.h"

#include <gtest/gtest.h>

#include <vector>

#include "playfield/game_state.h"
#include "playfield/glyphs.h"
#include "playfield/level_setup.h"
#include "support/game_fixture.h"
#include "support/trail_builder.h"

namespace nuv::testing {
namespace {

constexpr Position kCell{12, 40};
constexpr Position kAbove{11, 40};
constexpr Position kLeft{12, 39};
constexpr Position kRight{12, 41};
constexpr Position kBelow{13, 40};

using JoinGlyphRule = GameFixture;

TEST_F(JoinGlyphRule, EveryMaskGivesItsGlyph) {
    // Arms built from neighbours that point back: BoxV above and below, BoxH beside.
    constexpr std::uint8_t kGlyphForMask[16] = {
        0, BoxV, BoxH, BoxUL, BoxH, BoxUR, BoxH, BoxUH, BoxV, BoxV, BoxDL, BoxVL, BoxDR, BoxVR, BoxDH, BoxVH,
    };
    for (int mask = 0; mask < 16; ++mask) {
        SCOPED_TRACE(::testing::Message() << "mask " << mask);
        ResetGameState();
        game.playfield[kAbove].glyph = (mask & 1) ? BoxV : kBlankGlyph;
        game.playfield[kLeft].glyph = (mask & 2) ? BoxH : kBlankGlyph;
        game.playfield[kRight].glyph = (mask & 4) ? BoxH : kBlankGlyph;
        game.playfield[kBelow].glyph = (mask & 8) ? BoxV : kBlankGlyph;
        EXPECT_EQ(JoinGlyph(kCell, kCell), kGlyphForMask[mask]);
    }
}

TEST_F(JoinGlyphRule, ANeighbourCountsOnlyWithAnArmBackTowardTheCell) {
    struct Side {
        Position neighbour;
        std::uint8_t singleArmGlyph;
        std::vector<std::uint8_t> joining;
    };
    const Side kSides[] = {
        {kAbove, BoxV, {BoxV, BoxVL, BoxDL, BoxDH, BoxVR, BoxVH, BoxDR}},
        {kLeft, BoxH, {BoxUR, BoxUH, BoxDH, BoxVR, BoxH, BoxVH, BoxDR}},
        {kRight, BoxH, {BoxVL, BoxDL, BoxUH, BoxDH, BoxH, BoxVH, BoxUL}},
        {kBelow, BoxV, {BoxV, BoxVL, BoxUR, BoxUH, BoxVR, BoxVH, BoxUL}},
    };
    constexpr std::uint8_t kCandidates[] = {BoxV,  BoxVL, BoxDL, BoxUR, BoxUH, BoxDH, BoxVR, BoxH, BoxVH,
                                            BoxUL, BoxDR, ' ',   '.',   'o',   '%',   176,   0};
    for (const Side& side : kSides) {
        for (std::uint8_t glyph : kCandidates) {
            SCOPED_TRACE(::testing::Message() << "neighbour (" << side.neighbour.row << ", " << side.neighbour.column
                                              << ") glyph " << int{glyph});
            ResetGameState();
            game.playfield[side.neighbour].glyph = glyph;
            bool joins = false;
            for (std::uint8_t joining : side.joining) joins = joins || joining == glyph;
            EXPECT_EQ(JoinGlyph(kCell, kCell), joins ? side.singleArmGlyph : 0);
        }
    }
}

TEST_F(JoinGlyphRule, TowardAddsItsArmWhateverTheNeighboursGlyph) {
    struct Case {
        Position toward;
        std::uint8_t expected;
    };
    // A BoxH above and a BoxV beside point elsewhere; only `toward` sets the arm.
    constexpr Case kCases[] = {{kAbove, BoxV}, {kLeft, BoxH}, {kRight, BoxH}, {kBelow, BoxV}};
    for (const Case& c : kCases) {
        ResetGameState();
        game.playfield[kAbove].glyph = BoxH;
        game.playfield[kBelow].glyph = BoxH;
        game.playfield[kLeft].glyph = BoxV;
        game.playfield[kRight].glyph = BoxV;
        EXPECT_EQ(JoinGlyph(kCell, c.toward), c.expected);
    }
}

TEST_F(JoinGlyphRule, TowardItselfOrAFarCellAddsNothing) {
    for (const Position& toward : {kCell, MakePosition(10, 40), MakePosition(11, 41), MakePosition(12, 42)}) {
        EXPECT_EQ(JoinGlyph(kCell, toward), 0);
    }
}

TEST_F(JoinGlyphRule, NeighboursCountByGlyphNotByStateAndTheOwnGlyphPlaysNoPart) {
    game.playfield[kCell] = Cell{BoxVH, Line};
    game.playfield[kAbove] = Cell{BoxV, SnakeBody};
    game.playfield[kLeft] = Cell{BoxH, Claimed};
    game.playfield[kRight] = Cell{BoxH, Free};
    EXPECT_EQ(JoinGlyph(kCell, kCell), BoxUH);
}

TEST_F(JoinGlyphRule, TrailsJoinTheBorderAsTheyLeaveTurnAndLand) {
    StartGame();
    EXPECT_EQ(JoinGlyph({24, 30}, {23, 30}), BoxUH);  // leaving the bottom border upward
    EXPECT_EQ(JoinGlyph({1, 30}, {1, 30}), BoxH);     // a border cell on its own: left and right

    // A trail down from the top border that turns right and then down again.
    LayOpenTrail(TrailPath({{1, 30}, {3, 30}, {3, 33}, {5, 33}}));
    EXPECT_EQ(game.playfield.At(1, 30).glyph, BoxDH);  // the border cell left downward
    EXPECT_EQ(game.playfield.At(3, 30).glyph, BoxUR);
    EXPECT_EQ(game.playfield.At(3, 33).glyph, BoxDL);  // came in from the left, goes down

    // Leaving a BoxVR junction through its open left side.
    game.playfield.At(8, 60) = Cell{BoxV, Line};
    game.playfield.At(9, 60) = Cell{BoxVR, Line};
    game.playfield.At(10, 60) = Cell{BoxV, Line};
    game.playfield.At(9, 61) = Cell{BoxH, Line};
    EXPECT_EQ(JoinGlyph({9, 60}, {9, 59}), BoxVH);
    // A BoxH line right above adds no arm.
    game.playfield.At(19, 50) = Cell{BoxH, Line};
    EXPECT_EQ(JoinGlyph({20, 50}, {21, 50}), BoxV);
}

TEST_F(JoinGlyphRule, ALandingCellOnTheTopBorderJoinsLeftRightAndDown) {
    StartGame();
    LayClosedTrail(TrailPath({{1, 20}, {4, 20}, {4, 25}, {1, 25}}));
    EXPECT_EQ(game.playfield.At(1, 25).glyph, BoxDH);
    EXPECT_EQ(game.playfield.At(4, 20).glyph, BoxUR);
    EXPECT_EQ(game.playfield.At(4, 25).glyph, BoxUL);
}

}  // namespace
}  // namespace nuv::testing
