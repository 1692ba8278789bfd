#include <gtest/gtest.h>

#include "support/game_fixture.h"
#include "playfield/level_setup.h"

namespace nuv::testing {
namespace {

using FreshGame = GameFixture;

TEST_F(FreshGame, StartGameDrawsTheBorderCorners) {
    StartGame();
    EXPECT_EQ(ScreenGlyph(1, 1), '#');
    EXPECT_EQ(ScreenGlyph(1, 80), 191);
}

}  // namespace
}  // namespace nuv::testing
