// The player bringing its trail back to a line: the capture, the status line,
// the hand that keeps it on the rim, and the level that is complete once the
// quota is covered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/player.h"
#include "console/core/console.h"
#include "console/core/us_keyboard.h"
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

// A straight trail from the top border at column 40 that has reached row 23;
// the next step down lands on the bottom border. With the snake's head at
// (12, 20) the right side is claimed: 858 cells and the trail's own 22.
constexpr int kStraightTrailGain = 880;

class PlayerClosing : public GameFixture {
protected:
    PlayerClosing() {
        StartGame();
        PlaceSnakeHead(MakePosition(12, 20));
    }

    void Step(const Position& direction) {
        game.playerDir = direction;
        MovePlayer();
    }
    static void OpenStraightTrail() {
        WriteGlyphAt(game.player, game.playfield[game.player].glyph, kCellColour);
        LayOpenTrail(TrailPath({{1, 40}, {23, 40}}), MakePosition(1, 39));
    }
    static void MoveZombieOneAway() {
        game.zombie1 = MakePosition(24, 20);
        game.zombie1Prev = MakePosition(24, 21);
    }
    static int CellsIn(CellState state) {
        int count = 0;
        for (const auto& row : game.playfield.cells) {
            for (const Cell& cell : row) count += cell.state == state;
        }
        return count;
    }
};

TEST_F(PlayerClosing, TheClosingStepCapturesRedrawsAndLeavesThePlayerOnTheLine) {
    MoveZombieOneAway();
    OpenStraightTrail();
    game.trailZombieActive = true;
    game.trailZombie = MakePosition(5, 40);
    game.trailZombiePrev = MakePosition(4, 40);
    WriteGlyphAt(game.trailZombie, ZombieStyle.glyph, ZombieStyle.colour);

    Step(kDown);
    EXPECT_EQ(game.player, MakePosition(24, 40));
    EXPECT_EQ(game.playerPrev, MakePosition(23, 40));
    EXPECT_EQ(game.playerHand, 0);
    EXPECT_FALSE(game.drawing);
    EXPECT_FALSE(game.leaveRequested);
    EXPECT_FALSE(game.playerHit);
    EXPECT_EQ(game.covered, kStraightTrailGain);
    EXPECT_EQ(CellsIn(Trail), 0);
    EXPECT_EQ(game.playfield.At(23, 40).state, Line);
    EXPECT_EQ(game.playfield.At(24, 40).glyph, BoxUH);
    // The trail zombie is gone with the trail it ran on.
    EXPECT_FALSE(game.trailZombieActive);
    EXPECT_EQ(ScreenGlyph(5, 40), BoxV);
    EXPECT_EQ(ScreenGlyph(24, 40), '#');
    EXPECT_EQ(ScreenGlyph(12, 60), FillStyle.glyph);
    EXPECT_EQ(ScreenRow(25).substr(1, 33), "Covered 51.28  Score     0  Lives");
    EXPECT_TRUE(InvariantsHold(console.Screen()));

    // Walking on, the hand leads along the rim of the snake's side only.
    Step(kRight);
    EXPECT_EQ(game.player, MakePosition(24, 40));
    Step(kLeft);
    EXPECT_EQ(game.player, MakePosition(24, 39));
}

TEST_F(PlayerClosing, AlongTheTopBorderTheRetiredLineIsNeverTakenAfterTheCapture) {
    MoveZombieOneAway();
    OpenStraightTrail();
    Step(kDown);
    ASSERT_EQ(game.covered, kStraightTrailGain);
    // Back on the top border coming from the left, with the right hand.
    WriteGlyphAt(game.player, game.playfield[game.player].glyph, kCellColour);
    game.player = MakePosition(1, 39);
    game.playerPrev = MakePosition(1, 38);
    game.playerHand = 0;
    Step(kRight);
    ASSERT_EQ(game.player, MakePosition(1, 40));
    Step(kRight);
    EXPECT_EQ(game.player, MakePosition(1, 40));
    Step(kDown);
    EXPECT_EQ(game.player, MakePosition(2, 40));
    EXPECT_EQ(game.playerHand, 0);
}

TEST_F(PlayerClosing, CoveringTheQuotaCompletesTheLevelWithinTheClosingStep) {
    struct Case {
        int coveredBefore;
        bool completes;
        int scoreAfter;  // from 100
    };
    // Zombie 1 stands on the landing cell (24, 40), where it starts a level:
    // it costs a life when the level goes on, and nothing when the closing
    // step has already set up the next level.
    constexpr Case kCases[] = {
        {1286 - kStraightTrailGain, false, 100},
        {1287 - kStraightTrailGain, true, 100 + 1287},
        {1300 - kStraightTrailGain, true, 100 + 1300 + 13},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.coveredBefore + kStraightTrailGain);
        StartGame();
        PlaceSnakeHead(MakePosition(12, 20));
        game.covered = c.coveredBefore;
        game.score = 100;
        game.lives = 1;
        OpenStraightTrail();
        // Keys pressed while the jingle and the pause run are dropped; the new
        // level waits for the next one and leaves it to the first tick.
        const std::int64_t start = console.Clock();
        const std::size_t tonesBefore = console.Tones().size();
        console.QueueKey(start + 3499, *UsKeyEvent("a"));
        console.QueueKey(start + 3600, *UsKeyEvent("a"));

        Step(kDown);
        const std::vector<RecordedTone> tones(console.Tones().begin() + static_cast<std::ptrdiff_t>(tonesBefore),
                                              console.Tones().end());
        EXPECT_EQ(game.score, c.scoreAfter);
        if (!c.completes) {
            EXPECT_EQ(game.covered, 1286);
            EXPECT_EQ(game.level, 1);
            EXPECT_EQ(game.lives, 1);
            EXPECT_TRUE(game.playerHit);
            EXPECT_TRUE(tones.empty());
            EXPECT_EQ(console.Clock(), start);
            // Leave the queued keys behind for the next case.
            WaitKey();
            WaitKey();
            continue;
        }
        EXPECT_EQ(game.level, 2);
        EXPECT_EQ(game.lives, 3);
        EXPECT_EQ(game.covered, 0);
        EXPECT_FALSE(game.playerHit);
        EXPECT_FALSE(game.drawing);
        EXPECT_FALSE(game.leaveRequested);
        EXPECT_EQ(game.snakeLength, 0);
        EXPECT_EQ(game.player, MakePosition(1, 1));
        EXPECT_EQ(game.playerPrev, MakePosition(2, 1));
        EXPECT_EQ(tones, (std::vector<RecordedTone>{{55, 500}, {110, 500}, {220, 500}, {440, 500}}));
        EXPECT_EQ(console.Clock(), start + 3600);
        EXPECT_EQ(console.QueuedEventCount(), 2u);
        // A cleared screen with the new level drawn on it: no fill is left.
        EXPECT_EQ(ScreenGlyph(12, 60), kBlankGlyph);
        EXPECT_EQ(ScreenRow(25).substr(1, 39),
                  "Covered  0.00  Score  " + std::to_string(c.scoreAfter) + "  Lives # # #");
        EXPECT_EQ(ScreenGlyph(1, 1), '#');
        EXPECT_TRUE(InvariantsHold(console.Screen()));
        PollKey();  // the key the new level waited for
    }
}

}  // namespace
}  // namespace nuv::testing
