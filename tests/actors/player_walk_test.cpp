// The player on the lines: steps checked against the walking rule of its hand,
// reversals, and the refusals that keep it on the lines.
#include <gtest/gtest.h>

#include "actors/player.h"
#include "playfield/game_state.h"
#include "playfield/glyphs.h"
#include "playfield/level_setup.h"
#include "support/game_fixture.h"
#include "support/invariants.h"
#include "support/position_printing.h"

namespace nuv::testing {
namespace {

class PlayerOnLines : public GameFixture {
protected:
    PlayerOnLines() { StartGame(); }

    void Step(const Position& direction) {
        game.playerDir = direction;
        MovePlayer();
    }
    void StandAt(const Position& at, const Position& prev, int hand) {
        game.player = at;
        game.playerPrev = prev;
        game.playerHand = hand;
    }
    // A line down the whole field at `column`, joined to both borders.
    void DrawColumnLine(int column) {
        game.playfield.At(1, column) = Cell{BoxDH, Line};
        for (int row = 2; row <= 23; ++row) game.playfield.At(row, column) = Cell{BoxV, Line};
        game.playfield.At(24, column) = Cell{BoxUH, Line};
    }
};

TEST_F(PlayerOnLines, TheFirstStepRightIsAllowedAndRedrawsBothCells) {
    Step(kRight);
    EXPECT_EQ(game.player, MakePosition(1, 2));
    EXPECT_EQ(game.playerPrev, MakePosition(1, 1));
    EXPECT_EQ(game.playerHand, 0);
    EXPECT_EQ(ScreenGlyph(1, 1), BoxDR);
    EXPECT_EQ(ScreenAttribute(1, 1), 7);
    EXPECT_EQ(ScreenGlyph(1, 2), '#');
    EXPECT_EQ(ScreenAttribute(1, 2), 2);
    EXPECT_TRUE(InvariantsHold(console.Screen()));
}

TEST_F(PlayerOnLines, DownFirstIsAReversalThatSwapsTheHandAndTheHandThenLeadsOn) {
    Step(kDown);
    EXPECT_EQ(game.player, MakePosition(2, 1));
    EXPECT_EQ(game.playerPrev, MakePosition(1, 1));
    EXPECT_EQ(game.playerHand, 1);

    Step(kDown);  // the left hand follows the border down
    EXPECT_EQ(game.player, MakePosition(3, 1));
    EXPECT_EQ(game.playerHand, 1);

    Step(kUp);  // straight back again: the right hand
    EXPECT_EQ(game.player, MakePosition(2, 1));
    EXPECT_EQ(game.playerHand, 0);
}

TEST_F(PlayerOnLines, AtTheTopRightCornerTheMarginRefusesEveryTickUntilTheKeyChanges) {
    for (int i = 0; i < 79; ++i) Step(kRight);
    ASSERT_EQ(game.player, MakePosition(1, 80));
    for (int tick = 0; tick < 3; ++tick) {
        Step(kRight);
        EXPECT_EQ(game.player, MakePosition(1, 80));
        EXPECT_EQ(game.playerPrev, MakePosition(1, 79));
    }
    EXPECT_EQ(ScreenGlyph(1, 80), '#');
    Step(kDown);
    EXPECT_EQ(game.player, MakePosition(2, 80));
    EXPECT_TRUE(InvariantsHold(console.Screen()));
}

TEST_F(PlayerOnLines, AtAJunctionTheHandDecidesWhichBranchMayBeTaken) {
    DrawColumnLine(40);
    struct Case {
        const char* name;
        int hand;
        Position direction;
        bool allowed;
    };
    // Coming along the top border from the left onto the BoxDH at (1, 40).
    constexpr Case kCases[] = {
        {"right hand turns down", 0, kDown, true},           {"right hand may not go straight on", 0, kRight, false},
        {"left hand goes straight on", 1, kRight, true},     {"left hand may not turn down", 1, kDown, false},
        {"up is the margin for either hand", 0, kUp, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        StandAt(MakePosition(1, 40), MakePosition(1, 39), c.hand);
        Step(c.direction);
        const Position expected = c.allowed ? MakePosition(1, 40) + c.direction : MakePosition(1, 40);
        EXPECT_EQ(game.player, expected);
        EXPECT_EQ(game.playerPrev, c.allowed ? MakePosition(1, 40) : MakePosition(1, 39));
        EXPECT_EQ(game.playerHand, c.hand);
    }
}

TEST_F(PlayerOnLines, ASideStepOntoAParallelLineThatIsNotJoinedIsRefused) {
    DrawColumnLine(40);
    DrawColumnLine(41);
    for (int hand : {0, 1}) {
        SCOPED_TRACE(hand);
        StandAt(MakePosition(5, 40), MakePosition(4, 40), hand);
        Step(kRight);
        EXPECT_EQ(game.player, MakePosition(5, 40));
        Step(kDown);
        EXPECT_EQ(game.player, MakePosition(6, 40));
    }
}

TEST_F(PlayerOnLines, WithoutALeaveRequestTheFreeInteriorAndTheSnakeAreWalls) {
    game.playfield.At(2, 5) = Cell{BoxH, SnakeBody};
    struct Case {
        const char* name;
        Position at;
        Position prev;
    };
    constexpr Case kCases[] = {
        {"free cell below the top border", {1, 10}, {1, 9}},
        {"snake's body below the top border", {1, 5}, {1, 4}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        StandAt(c.at, c.prev, 0);
        Step(kDown);
        EXPECT_EQ(game.player, c.at);
        EXPECT_FALSE(game.drawing);
        EXPECT_FALSE(game.playerHit);
        EXPECT_EQ(game.playfield[c.at].state, Line);
    }
}

}  // namespace
}  // namespace nuv::testing
