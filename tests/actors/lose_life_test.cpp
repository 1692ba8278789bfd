// Losing a life: the tone, the count, the open trail wiped out and the player
// back where the trail left the line, the redraws and the zombies' four steps.
#include "actors/lose_life.h"

#include <gtest/gtest.h>

#include <string>

#include "actors/player.h"
#include "console/core/console.h"
#include "playfield/actor_style.h"
#include "playfield/game_state.h"
#include "playfield/glyphs.h"
#include "playfield/level_setup.h"
#include "support/game_fixture.h"
#include "support/grid_text.h"
#include "support/invariants.h"
#include "support/position_printing.h"
#include "playfield/mend_counts.h"
#include "support/trail_builder.h"

namespace nuv::testing {
namespace {

class LosingALife : public GameFixture {
protected:
    LosingALife() { StartGame(); }

    static std::string GridSnapshot() { return GridGlyphText(kField) + "\n" + GridStateText(kField); }
    std::string ScreenSnapshot() const {
        std::string text;
        for (int row = 1; row <= 25; ++row) text += ScreenRow(row) + "\n";
        return text;
    }
    void Hit() {
        game.playerHit = true;
        LoseLife();
    }
    // Sets a cell and draws it, as the game would have.
    static void PutCell(int row, int column, const Cell& cell) {
        game.playfield.At(row, column) = cell;
        WriteGlyphAt(MakePosition(row, column), cell.glyph, kCellColour);
    }
    static void MovePlayerMarker(const Position& at, const Position& prev) {
        WriteGlyphAt(game.player, game.playfield[game.player].glyph, kCellColour);
        game.player = at;
        game.playerPrev = prev;
        WriteGlyphAt(at, PlayerStyle.glyph, PlayerStyle.colour);
    }
    // The snake's head at (3, 12), with its short tail at (3, 11) pointing at
    // column 10 when `withTail`; then the trail from (1, 10) down to (4, 10)
    // and on to the player at (4, 12), past the tail. Returns the grid as it
    // was before the trail.
    static std::string LayTrailPastTheTail(bool withTail) {
        PlaceSnakeHead(MakePosition(3, 12));
        if (withTail) {
            PutCell(3, 11, Cell{BoxH, SnakeBody});
            game.snakeTail = MakePosition(3, 11);
            game.snakeLength = 2;
        }
        const std::string before = GridSnapshot();
        MovePlayerMarker(MakePosition(1, 10), MakePosition(1, 9));
        LayOpenTrail(TrailPath({{1, 10}, {4, 10}, {4, 12}}), MakePosition(1, 9));
        return before;
    }
    // A line down the whole field at `column`, joined to both borders.
    static void DrawColumnLine(int column) {
        PutCell(1, column, Cell{BoxDH, Line});
        for (int row = 2; row <= 23; ++row) PutCell(row, column, Cell{BoxV, Line});
        PutCell(24, column, Cell{BoxUH, Line});
    }
};

TEST_F(LosingALife, TheLastLifeSoundsTheToneAndDrawsNothing) {
    LayOpenTrail(TrailPath({{1, 10}, {4, 10}}), MakePosition(1, 9));
    game.lives = 1;
    const std::string screen = ScreenSnapshot();
    const std::string grid = GridSnapshot();
    Hit();
    EXPECT_EQ(console.Tones(), (std::vector<RecordedTone>{{330, 250}}));
    EXPECT_EQ(game.lives, 0);
    EXPECT_FALSE(game.playerHit);
    EXPECT_EQ(ScreenSnapshot(), screen);
    EXPECT_EQ(GridSnapshot(), grid);
    EXPECT_EQ(game.zombie1, MakePosition(24, 40));
}

TEST_F(LosingALife, ALongTrailIsWipedOutAndThePlayerIsBackWhereItLeftTheLine) {
    const std::string before = GridSnapshot();
    game.playerHand = 1;
    MovePlayerMarker(MakePosition(1, 10), MakePosition(1, 9));
    LayOpenTrail(TrailPath({{1, 10}, {5, 10}, {5, 15}, {3, 15}}), MakePosition(1, 9));
    game.playerHand = 0;
    game.trailZombieActive = true;
    game.trailZombie = MakePosition(4, 10);
    game.trailZombiePrev = MakePosition(3, 10);
    game.score = 900;
    Hit();

    EXPECT_EQ(GridSnapshot(), before);
    EXPECT_EQ(game.playfield.At(1, 10).glyph, BoxH);
    EXPECT_EQ(game.player, MakePosition(1, 10));
    EXPECT_EQ(game.playerPrev, MakePosition(1, 9));
    EXPECT_EQ(game.playerHand, 1);
    EXPECT_FALSE(game.drawing);
    EXPECT_FALSE(game.leaveRequested);
    EXPECT_FALSE(game.trailZombieActive);
    EXPECT_EQ(game.lives, 2);
    EXPECT_EQ(game.score, 900);
    EXPECT_EQ(ScreenGlyphText(console.Screen(), {2, 10, 5, 15}), GridGlyphText({2, 10, 5, 15}));
    EXPECT_EQ(ScreenGlyph(1, 10), '#');
    // The zombies were taken off the screen and went on four steps.
    EXPECT_EQ(game.zombie1, MakePosition(24, 36));
    EXPECT_EQ(game.zombie2, MakePosition(8, 80));
    EXPECT_EQ(ScreenGlyph(24, 36), '*');
    EXPECT_EQ(ScreenGlyph(24, 40), BoxH);
    EXPECT_EQ(ScreenGlyph(12, 80), BoxV);
    EXPECT_EQ(ScreenGlyph(12, 40), 'o');
    EXPECT_TRUE(InvariantsHold(console.Screen()));
}

TEST_F(LosingALife, AContactOnTheStepOntoTheSnakesBodyLeavesNothingToErase) {
    PlaceSnakeHead(MakePosition(2, 7));
    PutCell(2, 5, Cell{BoxH, SnakeBody});
    PutCell(2, 6, Cell{BoxH, SnakeBody});
    game.snakeTail = MakePosition(2, 5);
    game.snakeLength = 2;
    const std::string before = GridSnapshot();
    MovePlayerMarker(MakePosition(1, 5), MakePosition(1, 4));
    game.leaveRequested = true;
    game.playerDir = MakePosition(1, 0);
    MovePlayer();
    ASSERT_TRUE(game.playerHit);
    LoseLife();
    EXPECT_EQ(GridSnapshot(), before);
    EXPECT_EQ(game.player, MakePosition(1, 5));
    EXPECT_EQ(game.playerPrev, MakePosition(1, 4));
    EXPECT_EQ(ScreenGlyph(1, 5), '#');
    EXPECT_EQ(ScreenGlyph(2, 5), BoxH);
}

TEST_F(LosingALife, AContactOnTheLineLeavesThePlayerWhereItIs) {
    MovePlayerMarker(MakePosition(1, 40), MakePosition(1, 39));
    game.playerHand = 1;
    game.leaveRequested = true;
    game.covered = 120;
    game.score = 77;
    const std::string before = GridSnapshot();
    Hit();
    EXPECT_EQ(GridSnapshot(), before);
    EXPECT_EQ(game.player, MakePosition(1, 40));
    EXPECT_EQ(game.playerPrev, MakePosition(1, 39));
    EXPECT_EQ(game.playerHand, 1);
    EXPECT_FALSE(game.leaveRequested);
    EXPECT_EQ(game.covered, 120);
    EXPECT_EQ(game.score, 77);
    EXPECT_EQ(game.lives, 2);
    EXPECT_NE(ScreenRow(25).find("Lives # #  "), std::string::npos) << ScreenRow(25);
}

TEST_F(LosingALife, AZombieThatReachesThePlayerDuringItsFourStepsCostsTheNextLife) {
    MovePlayerMarker(MakePosition(24, 37), MakePosition(24, 38));
    Hit();
    EXPECT_EQ(game.lives, 2);
    EXPECT_TRUE(game.playerHit);
}

// A trail cell laid beside the unmasked tail of a short snake carries an arm
// toward the tail, and a walk along the glyphs alone would leave the trail
// there and go on into the snake. Only the trail is erased.
TEST_F(LosingALife, AStrayArmOffTheTrailDoesNotLeadTheErasingIntoTheSnake) {
    const std::string before = LayTrailPastTheTail(true);
    ASSERT_EQ(game.playfield.At(3, 10).glyph, BoxVR);
    Hit();
    EXPECT_EQ(GridSnapshot(), before);
    EXPECT_EQ(game.player, MakePosition(1, 10));
    EXPECT_TRUE(InvariantsHold(console.Screen()));
}

TEST_F(LosingALife, TheTailIsHiddenFromTheRestoredGlyphWheneverItIsNotTheHead) {
    DrawColumnLine(40);
    PlaceSnakeHead(MakePosition(10, 37));
    PutCell(10, 38, Cell{BoxH, SnakeBody});
    PutCell(10, 39, Cell{BoxH, SnakeBody});
    game.snakeTail = MakePosition(10, 39);
    game.snakeLength = 1;
    LayOpenTrail(TrailPath({{10, 40}, {10, 43}}), MakePosition(9, 40));
    ASSERT_EQ(game.playfield.At(10, 40).glyph, BoxVH);
    Hit();
    EXPECT_EQ(game.playfield.At(10, 40).glyph, BoxV);
    EXPECT_EQ(game.playfield.At(10, 40).state, Line);
    EXPECT_EQ(game.playfield.At(10, 39).glyph, BoxH);
}

// The same trail as above, with and without the tail that (3, 10) is joined
// to: the walk back keeps to the trail and reaches trailStart itself,
// so the sweep behind it finds nothing left to erase.
TEST_F(LosingALife, TheErasingWalkKeepsToTheTrailPastAnArmIntoTheSnakesBody) {
    for (const bool joined : {false, true}) {
        SCOPED_TRACE(joined ? "joined to the body" : "without the join");
        StartGame();
        const std::string before = LayTrailPastTheTail(joined);
        ASSERT_EQ(game.playfield.At(3, 10).glyph, joined ? BoxVR : BoxV);
        const MendCounts countsBefore = mendCounts;
        Hit();
        EXPECT_EQ(GridSnapshot(), before);
        EXPECT_EQ(game.player, MakePosition(1, 10));
        EXPECT_EQ(mendCounts.eraseWalkKept.counts[SnakeBody] - countsBefore.eraseWalkKept.counts[SnakeBody],
                  joined ? 1u : 0u);
        EXPECT_EQ(mendCounts.eraseWalkLeftTrail.Total(), countsBefore.eraseWalkLeftTrail.Total());
        EXPECT_EQ(mendCounts.eraseSweptCells.Total(), countsBefore.eraseSweptCells.Total());
        EXPECT_TRUE(InvariantsHold(console.Screen()));
    }
}

}  // namespace
}  // namespace nuv::testing
