// The player off the line: leaving it, laying the trail, running into the
// trail, the snake's body, and the contacts its own step makes.
#include <gtest/gtest.h>

#include "actors/player.h"
#include "console/core/console.h"
#include "playfield/actor_style.h"
#include "playfield/game_state.h"
#include "playfield/glyphs.h"
#include "playfield/level_setup.h"
#include "support/game_fixture.h"
#include "support/invariants.h"
#include "support/position_printing.h"
#include "support/trail_builder.h"

namespace nuv::testing {
namespace {

class PlayerDrawing : public GameFixture {
protected:
    PlayerDrawing() { StartGame(); }

    void Step(const Position& direction) {
        game.playerDir = direction;
        MovePlayer();
    }
    void StandAt(const Position& at, const Position& prev) {
        WriteGlyphAt(game.player, game.playfield[game.player].glyph, kCellColour);
        game.player = at;
        game.playerPrev = prev;
        WriteGlyphAt(at, PlayerStyle.glyph, PlayerStyle.colour);
    }
};

TEST_F(PlayerDrawing, ALeaveRequestSurvivesWalkingAndLetsThePlayerStepOff) {
    Step(kRight);
    Step(kDown);
    EXPECT_EQ(game.player, MakePosition(1, 2));

    game.leaveRequested = true;
    for (int i = 0; i < 3; ++i) Step(kRight);
    EXPECT_EQ(game.player, MakePosition(1, 5));
    EXPECT_TRUE(game.leaveRequested);
    EXPECT_FALSE(game.drawing);

    Step(kDown);
    EXPECT_EQ(game.player, MakePosition(2, 5));
    EXPECT_EQ(game.playerPrev, MakePosition(1, 5));
    EXPECT_TRUE(game.drawing);
    EXPECT_EQ(game.trailStart, MakePosition(1, 5));
    EXPECT_EQ(game.trailStartPrev, MakePosition(1, 4));
    EXPECT_EQ(game.trailStartHand, 0);
    EXPECT_EQ(game.snakeTarget, MakePosition(9999, 9999));
    EXPECT_EQ(game.snakeRunLength, 999);
    EXPECT_EQ(game.playfield.At(1, 5).state, Trail);
    EXPECT_EQ(game.playfield.At(1, 5).glyph, BoxDH);
    EXPECT_EQ(game.playfield.At(2, 5).state, Free);
    EXPECT_TRUE(InvariantsHold(console.Screen()));
}

TEST_F(PlayerDrawing, LeavingTheBottomBorderUpwardGivesBoxUHAndDrawsItAtOnce) {
    StandAt(MakePosition(24, 30), MakePosition(24, 31));
    game.leaveRequested = true;
    Step(kUp);
    EXPECT_EQ(game.player, MakePosition(23, 30));
    EXPECT_EQ(game.playfield.At(24, 30).glyph, BoxUH);
    EXPECT_EQ(game.playfield.At(24, 30).state, Trail);
    EXPECT_EQ(game.playfield.At(23, 30).state, Free);
    EXPECT_EQ(ScreenGlyph(24, 30), BoxUH);
    EXPECT_EQ(ScreenGlyph(23, 30), '#');
}

TEST_F(PlayerDrawing, EachTrailCellIsJoinedTowardTheNextAsThePlayerMoves) {
    StandAt(MakePosition(1, 10), MakePosition(1, 9));
    game.leaveRequested = true;
    Step(kDown);
    Step(kDown);
    Step(kRight);
    Step(kRight);
    Step(kUp);
    EXPECT_EQ(game.player, MakePosition(2, 12));
    // Row 1 is the border; the trail runs down from (1, 10) and up to (2, 12).
    const std::uint8_t expected[][3] = {
        {BoxDH, BoxH, BoxH},
        {BoxV, kBlankGlyph, kBlankGlyph},
        {BoxUR, BoxH, BoxUL},
    };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            SCOPED_TRACE(::testing::Message() << "cell (" << row + 1 << ", " << column + 10 << ")");
            EXPECT_EQ(game.playfield.At(row + 1, column + 10).glyph, expected[row][column]);
        }
    }
    // The screen shows every trail cell as the grid holds it.
    EXPECT_TRUE(InvariantsHold(console.Screen()));
}

TEST_F(PlayerDrawing, RunningIntoTheTrailLetsTheTrailZombieLooseOnceAndIsRefused) {
    LayOpenTrail(TrailPath({{1, 10}, {4, 10}, {4, 12}}), MakePosition(1, 9));
    Step(kLeft);
    EXPECT_EQ(game.player, MakePosition(4, 12));
    EXPECT_EQ(game.playerPrev, MakePosition(4, 11));
    EXPECT_TRUE(game.trailZombieActive);
    EXPECT_EQ(game.trailZombie, MakePosition(1, 10));
    EXPECT_EQ(game.trailZombiePrev, MakePosition(1, 9));
    EXPECT_EQ(ScreenGlyph(1, 10), '*');
    EXPECT_EQ(ScreenAttribute(1, 10), 4);
    EXPECT_EQ(ScreenGlyph(4, 12), '#');
    EXPECT_TRUE(game.drawing);

    // While it is on the field, a further bump leaves it where it has walked to.
    game.trailZombie = MakePosition(3, 10);
    game.trailZombiePrev = MakePosition(2, 10);
    Step(kLeft);
    EXPECT_EQ(game.trailZombie, MakePosition(3, 10));
    EXPECT_EQ(game.trailZombiePrev, MakePosition(2, 10));
    EXPECT_EQ(game.player, MakePosition(4, 12));
}

TEST_F(PlayerDrawing, AClaimedCellIsRefusedAndThePlayerDrawsOn) {
    LayOpenTrail(TrailPath({{1, 10}, {3, 10}}), MakePosition(1, 9));
    game.playfield.At(4, 10).state = Claimed;
    Step(kDown);
    EXPECT_EQ(game.player, MakePosition(3, 10));
    EXPECT_TRUE(game.drawing);
    EXPECT_EQ(game.playfield.At(3, 10).state, Free);
    Step(kRight);
    EXPECT_EQ(game.player, MakePosition(3, 11));
    EXPECT_EQ(game.playfield.At(3, 10).state, Trail);
    EXPECT_EQ(game.playfield.At(3, 10).glyph, BoxUR);
}

TEST_F(PlayerDrawing, LeavingStraightOntoTheSnakesBodyIsMadeAndCostsALife) {
    PlaceSnakeHead(MakePosition(2, 7));
    game.playfield.At(2, 5) = Cell{BoxH, SnakeBody};
    game.playfield.At(2, 6) = Cell{BoxH, SnakeBody};
    game.snakeTail = MakePosition(2, 5);
    game.snakeLength = 2;
    game.snakeRunLength = 5;
    StandAt(MakePosition(1, 5), MakePosition(1, 4));
    game.leaveRequested = true;
    Step(kDown);
    EXPECT_EQ(game.player, MakePosition(2, 5));
    EXPECT_TRUE(game.playerHit);
    EXPECT_TRUE(game.drawing);
    EXPECT_EQ(game.trailStart, MakePosition(1, 5));
    EXPECT_EQ(game.playfield.At(1, 5).state, Trail);
    EXPECT_EQ(game.playfield.At(1, 5).glyph, BoxDH);
    EXPECT_EQ(game.snakeRunLength, 5);
    EXPECT_EQ(game.snakeTarget, MakePosition(9999, 9999));
}

TEST_F(PlayerDrawing, TheContactTestFollowsEveryStepMadeOrRefused) {
    // From (1, 40), coming from (1, 39); up is the margin.
    const struct {
        const char* name;
        Position* enemy;
        Position direction;
        bool hit;
    } kCases[] = {
        {"zombie 1 ahead, step made", &game.zombie1, kRight, true},
        {"zombie 2 ahead, step made", &game.zombie2, kRight, true},
        {"snake head on the player, step refused", &game.snakeHead, kUp, true},
        {"zombie 1 on the player, step refused", &game.zombie1, kUp, true},
        {"trail zombie ahead is not this step's business", &game.trailZombie, kRight, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        StartGame();
        StandAt(MakePosition(1, 40), MakePosition(1, 39));
        game.trailZombieActive = c.enemy == &game.trailZombie;
        const Position target = MakePosition(1, 40) + c.direction;
        *c.enemy = game.playfield[target].state == Line ? target : MakePosition(1, 40);
        Step(c.direction);
        EXPECT_EQ(game.playerHit, c.hit);
    }
}

TEST_F(PlayerDrawing, OnlyALongSnakesTailIsHiddenFromTheTrailsJoins) {
    struct Case {
        int snakeLength;
        std::uint8_t glyph;  // of the trail cell laid beside the tail
    };
    // The tail at (3, 10) still points up at the cell it last left, (2, 10).
    constexpr Case kCases[] = {{2, BoxVR}, {3, BoxUR}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.snakeLength);
        StartGame();
        PlaceSnakeHead(MakePosition(4, 10));
        game.playfield.At(3, 10) = Cell{BoxV, SnakeBody};
        game.snakeTail = MakePosition(3, 10);
        game.snakeLength = c.snakeLength;
        LayOpenTrail(TrailPath({{1, 10}, {2, 10}}), MakePosition(1, 9));
        Step(kRight);
        EXPECT_EQ(game.playfield.At(2, 10).glyph, c.glyph);
        EXPECT_EQ(game.playfield.At(3, 10).glyph, BoxV);
    }
}

}  // namespace
}  // namespace nuv::testing
