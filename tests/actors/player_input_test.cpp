// The player's keys, read through the real console layer from scripted key
// events.
#include <gtest/gtest.h>

#include "actors/player.h"
#include "console/core/us_keyboard.h"
#include "playfield/level_setup.h"
#include "support/game_fixture.h"
#include "support/position_printing.h"

namespace nuv::testing {
namespace {

class PlayerKeys : public GameFixture {
protected:
    PlayerKeys() { StartGame(); }

    void Press(const char* name) { console.QueueKey(console.Clock(), *UsKeyEvent(name)); }
};

TEST_F(PlayerKeys, EachSteeringKeySetsItsDirection) {
    struct Case {
        const char* key;
        Position direction;
    };
    // "H" "K" "M" "P" give the same codes as the cursor keys' scan codes.
    constexpr Case kCases[] = {
        {"Up", {-1, 0}},   {"8", {-1, 0}}, {"H", {-1, 0}}, {"Down", {1, 0}},  {"2", {1, 0}}, {"P", {1, 0}},
        {"Left", {0, -1}}, {"4", {0, -1}}, {"K", {0, -1}}, {"Right", {0, 1}}, {"6", {0, 1}}, {"M", {0, 1}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.key);
        game.playerDir = MakePosition(7, 7);
        Press(c.key);
        EXPECT_FALSE(HandleInput());
        EXPECT_EQ(game.playerDir, c.direction);
        EXPECT_FALSE(game.leaveRequested);
    }
}

TEST_F(PlayerKeys, SpaceAndEnterAskToLeaveTheLineAndKeepTheDirection) {
    for (const char* key : {"Space", "Enter"}) {
        SCOPED_TRACE(key);
        game.leaveRequested = false;
        Press(key);
        EXPECT_FALSE(HandleInput());
        EXPECT_TRUE(game.leaveRequested);
        EXPECT_EQ(game.playerDir, MakePosition(0, 1));
    }
}

TEST_F(PlayerKeys, OtherKeysAndNoKeyChangeNothing) {
    EXPECT_FALSE(HandleInput());  // nothing queued
    for (const char* key : {"a", "9", "5", "h", "Tab"}) {
        SCOPED_TRACE(key);
        Press(key);
        EXPECT_FALSE(HandleInput());
    }
    EXPECT_EQ(game.playerDir, MakePosition(0, 1));
    EXPECT_FALSE(game.leaveRequested);
    EXPECT_EQ(console.QueuedEventCount(), 0u);
}

TEST_F(PlayerKeys, OneKeyIsTakenPerCallAndTheRestWait) {
    Press("Down");
    Press("Left");
    EXPECT_FALSE(HandleInput());
    EXPECT_EQ(game.playerDir, MakePosition(1, 0));
    EXPECT_FALSE(HandleInput());
    EXPECT_EQ(game.playerDir, MakePosition(0, -1));
}

// Ending the program is the flow's part (the game flow's tests end a game with ESC).
TEST_F(PlayerKeys, EscapeAsksToEndTheProgramAndChangesNothingElse) {
    Press("Esc");
    EXPECT_TRUE(HandleInput());
    EXPECT_EQ(game.playerDir, MakePosition(0, 1));
    EXPECT_FALSE(game.leaveRequested);
    EXPECT_EQ(console.QueuedEventCount(), 0u);
}

}  // namespace
}  // namespace nuv::testing
