// The trail zombie: put on the start of the open trail, it runs along the trail
// at two cells per call by the hand the player had when the trail began.
#include <gtest/gtest.h>

#include <string>

#include "actors/zombie_fixture.h"
#include "actors/zombies.h"
#include "playfield/level_setup.h"
#include "playfield/mend_counts.h"
#include "support/trail_builder.h"

namespace nuv::testing {
namespace {

class TrailZombie : public ZombieFixture {
protected:
    // A trail up from the bottom border at (24, 30) to the player at (18, 30),
    // begun with `hand` coming from `comingFrom`, and the trail zombie put on
    // its start as the player's bump against the trail puts it.
    void LayTrailWithTrailZombie(int hand, const Position& comingFrom) {
        StartGame();
        PlaceSnakeHead(MakePosition(12, 60));
        game.playerHand = hand;
        LayOpenTrail(TrailPath({{24, 30}, {18, 30}}), comingFrom);
        game.trailZombieActive = true;
        game.trailZombie = game.trailStart;
        game.trailZombiePrev = game.trailStartPrev;
    }
};

struct HandCase {
    const char* name;
    int hand;
    Position comingFrom;
};

TEST_F(TrailZombie, RunsTwoCellsAlongTheTrailPerCallByTheHandTheTrailBeganWith) {
    // Either way the player came along the border, its hand turned it up into
    // the trail; the other hand would have led the trail zombie along the border.
    const HandCase cases[] = {
        {"right hand, coming leftward", 0, {24, 31}},
        {"left hand, coming rightward", 1, {24, 29}},
    };
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.name);
        LayTrailWithTrailZombie(c.hand, c.comingFrom);

        MoveZombies();
        EXPECT_EQ(game.trailZombie, MakePosition(22, 30));
        EXPECT_EQ(game.trailZombiePrev, MakePosition(23, 30));
        EXPECT_EQ(ScreenGlyph(22, 30), '*');
        EXPECT_EQ(ScreenGlyph(23, 30), BoxV);
        EXPECT_EQ(ScreenAttribute(23, 30), 7);
        EXPECT_EQ(ScreenGlyph(24, 30), BoxUH);
        EXPECT_FALSE(game.playerHit);

        MoveZombies();
        EXPECT_EQ(game.trailZombie, MakePosition(20, 30));
        MoveZombies();
        EXPECT_EQ(game.trailZombie, MakePosition(18, 30));
        EXPECT_TRUE(game.playerHit);
    }
}

struct ContactCase {
    const char* name;
    Position player;
    Position trailZombieAfter;
    bool hit;
};

TEST_F(TrailZombie, AContactAtTheEndOfEitherStepSetsTheHitAndTheFirstEndsTheCall) {
    // The trail zombie's first call takes it from (24, 30) to (23, 30) and (22, 30).
    const ContactCase cases[] = {
        {"player on its first cell", {23, 30}, {23, 30}, true},
        {"player on its second cell", {22, 30}, {22, 30}, true},
        {"player on the cell it starts from", {24, 30}, {22, 30}, false},
        {"player a cell beyond its reach", {21, 30}, {22, 30}, false},
    };
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        LayTrailWithTrailZombie(0, MakePosition(24, 31));
        game.player = c.player;

        MoveZombies();
        EXPECT_EQ(game.trailZombie, c.trailZombieAfter);
        EXPECT_EQ(game.playerHit, c.hit);
    }
}

TEST_F(TrailZombie, StaysWhereItIsAndUndrawnWhileNotOnTheField) {
    LayTrailWithTrailZombie(0, MakePosition(24, 31));
    game.trailZombieActive = false;
    MoveZombies();
    EXPECT_EQ(game.trailZombie, MakePosition(24, 30));
    for (int row = 18; row <= 24; ++row) EXPECT_NE(ScreenGlyph(row, 30), '*') << "row " << row;
}

// A body cell beside (21, 30), on the side the hand's rule turns to, points at
// the trail, so that trail cell is joined toward it. The trail zombie keeps to
// the trail and runs on to the player as on the same trail without the join.
TEST_F(TrailZombie, KeepsToTheTrailPastAnArmIntoTheSnakesBody) {
    struct Case {
        const char* name;
        int hand;
        Position comingFrom;
        Position body;
    };
    const Case cases[] = {
        {"right hand", 0, {24, 31}, {21, 31}},
        {"left hand", 1, {24, 29}, {21, 29}},
    };
    for (const bool joined : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (joined ? ", joined to the body" : ", without the join"));
            StartGame();
            PlaceSnakeHead(MakePosition(12, 60));
            if (joined) game.playfield[c.body] = Cell{BoxH, SnakeBody};
            game.playerHand = c.hand;
            LayOpenTrail(TrailPath({{24, 30}, {18, 30}}), c.comingFrom);
            ASSERT_EQ(game.playfield.At(21, 30).glyph, !joined ? BoxV : c.hand == 0 ? BoxVR : BoxVL);
            game.trailZombieActive = true;
            game.trailZombie = game.trailStart;
            game.trailZombiePrev = game.trailStartPrev;
            const std::uint64_t keptBefore = mendCounts.trailZombieKept.counts[SnakeBody];

            MoveZombies();
            MoveZombies();
            EXPECT_EQ(game.trailZombie, MakePosition(20, 30));
            EXPECT_EQ(game.trailZombiePrev, MakePosition(21, 30));
            EXPECT_FALSE(game.playerHit);
            MoveZombies();
            EXPECT_EQ(game.trailZombie, MakePosition(18, 30));
            EXPECT_TRUE(game.playerHit);
            EXPECT_EQ(mendCounts.trailZombieKept.counts[SnakeBody] - keptBefore, joined ? 1u : 0u);
        }
    }
}

}  // namespace
}  // namespace nuv::testing
