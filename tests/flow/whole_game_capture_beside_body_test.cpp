// A long random game at difficulty 3 in which the player, on level 1 with 519
// cells covered, closes a trail around the pocket that holds the snake's head
// while a cell of that trail carries an arm joined toward the snake's body.
// The walk around the captured side keeps to the trail past that arm, so the
// capture claims the side without the snake, counts the trail, and the level
// is complete within the closing tick.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "console/script/key_script.h"
#include "headless/headless_run.h"
#include "playfield/game_state.h"
#include "playfield/mend_counts.h"
#include "support/file_text.h"
#include "support/grid_text.h"
#include "support/position_printing.h"

namespace nuv::testing {
namespace {

constexpr std::uint32_t kSeed = 1944238597;
constexpr std::int64_t kClosingTick = 7699;

std::vector<ScriptedKey> FixtureKeys() {
    const std::string text = ReadFileText(std::string(NUV_SOURCE_DIR) + "/tests/flow/fixtures/capture-beside-the-body.keys");
    EXPECT_FALSE(text.empty());
    auto script = ReadKeyScript(text);
    EXPECT_TRUE(std::holds_alternative<std::vector<ScriptedKey>>(script));
    return std::get<std::vector<ScriptedKey>>(script);
}

struct Snapshot {
    std::int32_t level = 0;
    std::int32_t score = 0;
    std::int32_t covered = 0;
    bool drawing = false;
    Position player;
    Position snakeHead;
    int trailCells = 0;
    std::string pocket;  // states around the trail before it closes
    std::uint64_t trailWalksKept = 0;
    std::uint64_t trailWalksKeptOffBody = 0;
    std::uint64_t closedWithoutClaim = 0;
};

Snapshot Take() {
    Snapshot shot;
    shot.level = game.level;
    shot.score = game.score;
    shot.covered = game.covered;
    shot.drawing = game.drawing;
    shot.player = game.player;
    shot.snakeHead = game.snakeHead;
    shot.trailCells = CountCells(kField, Trail);
    shot.pocket = GridStateText({12, 63, 17, 71});
    shot.trailWalksKept = mendCounts.captureRimTrailKept.Total();
    shot.trailWalksKeptOffBody = mendCounts.captureRimTrailKept.counts[SnakeBody];
    shot.closedWithoutClaim = mendCounts.captureClosedWithoutClaim.Total();
    return shot;
}

TEST(WholeGameCaptureBesideTheBody, ClaimsTheSideWithoutTheSnakeAndCompletesTheLevel) {
    headless::RunOptions options;
    options.seed = kSeed;
    std::ostringstream out;
    std::int64_t tick = 0;
    Snapshot before;
    Snapshot after;
    headless::RunHeadless(options, FixtureKeys(), out, [&] {
        ++tick;
        if (tick == kClosingTick - 1) before = Take();
        if (tick == kClosingTick) after = Take();
    });

    // The trail of seven cells from (16, 65) up to (13, 65) and along row 13
    // to (13, 68), the player on (13, 69) one step short of the line, the
    // snake's head in the pocket east of the trail and its body beside the
    // trail at (15, 64).
    EXPECT_EQ(before.level, 1);
    EXPECT_EQ(before.covered, 519);
    EXPECT_TRUE(before.drawing);
    EXPECT_EQ(before.player, MakePosition(13, 69));
    EXPECT_EQ(before.trailCells, 7);
    EXPECT_EQ(before.snakeHead, MakePosition(15, 68));
    // Rows 12..17 by columns 63..71: the head's own cell is drawn, not stored.
    EXPECT_EQ(before.pocket,
              ".......LC\n"
              "SSTTTT.LL\n"
              "LST.SSSSL\n"
              "LST.S.SSL\n"
              "LLTLLLLLL\n"
              "CCCCCCCCC");

    // The level is complete inside the closing tick: the score is the level's
    // `covered` and its excess over 1287, so `covered` reached 1640: the 519
    // before, the trail's seven new cells and 1114 claimed cells.
    EXPECT_EQ(after.level, 2);
    EXPECT_EQ(after.score, 1993);
    EXPECT_EQ(after.score, 1640 + (1640 - 1287));
    // The closing step adds the player's cell and the landing cell to the
    // trail, and its two ends were line cells already.
    EXPECT_EQ(1640 - 519 - (before.trailCells + 2 - 2), 1114);
    EXPECT_EQ(after.covered, 0);

    // The walk along the captured side's trail kept to it, once, where the
    // right-hand rule led into the snake's body; nothing was closed unclaimed.
    EXPECT_EQ(after.trailWalksKept - before.trailWalksKept, 1u);
    EXPECT_EQ(after.trailWalksKeptOffBody - before.trailWalksKeptOffBody, 1u);
    EXPECT_EQ(after.closedWithoutClaim, before.closedWithoutClaim);
}

}  // namespace
}  // namespace nuv::testing
